#pragma once

#include <QString>

#include <optional>
#include <utility>

namespace Tillbook {

// A value, or the message saying why there is none. For local operations whose failure the
// caller must see (a closed box, an unreadable preference).
template<typename T>
class Expected
{
public:
    Expected(T value)
        : m_value(std::move(value))
    { }
    // Empty until assigned (containers of results need it): holds neither value nor message.
    Expected() = default;
    static Expected failure(QString message)
    {
        Expected result;
        result.m_error = std::move(message);
        return result;
    }

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    const QString &error() const { return m_error; }

    T &operator*() { return *m_value; }
    const T &operator*() const { return *m_value; }
    T *operator->() { return &*m_value; }
    const T *operator->() const { return &*m_value; }
    T value() const { return *m_value; }

private:
    std::optional<T> m_value;
    QString m_error;
};

} // namespace Tillbook
