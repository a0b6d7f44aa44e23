#pragma once

#include <QList>
#include <QObject>

#include <utility>

namespace Tillbook {

// Signals of a Notifier live here: moc cannot handle a class template.
class NotifierSignals : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

Q_SIGNALS:
    // Emitted synchronously whenever a different value is assigned.
    void changed();
};

// Whether a Notifier compares a new value with the one it holds. Lists are always taken as
// new: a list of products whose ids are unchanged may still hold edited products.
template<typename T>
constexpr bool notifierComparesValues = true;
template<typename T>
constexpr bool notifierComparesValues<QList<T>> = false;

// A value holder that tells its listeners when a different value is assigned; assigning an
// equal value notifies nobody.
template<typename T>
class Notifier : public NotifierSignals
{
public:
    explicit Notifier(T initial = T {}, QObject *parent = nullptr)
        : NotifierSignals(parent)
        , m_value(std::move(initial))
    { }

    const T &value() const { return m_value; }

    void setValue(T value)
    {
        if constexpr (notifierComparesValues<T>) {
            if (value == m_value)
                return;
        }
        m_value = std::move(value);
        Q_EMIT changed();
    }

private:
    T m_value;
};

// A counter whose pulse asks listening screens to reload: it assigns the value plus one and
// then the old value back, so listeners hear twice and the value stays as it was.
class PulseNotifier : public Notifier<int>
{
public:
    using Notifier<int>::Notifier;

    void pulse()
    {
        const int old = value();
        setValue(old + 1);
        setValue(old);
    }
};

} // namespace Tillbook
