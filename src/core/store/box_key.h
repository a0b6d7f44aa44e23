#pragma once

#include <QHashFunctions>
#include <QString>

#include <variant>

namespace Tillbook {

// A key of a box: an unsigned 32-bit integer or a text of at most 255 UTF-8 bytes. Boxes list
// integer keys first, then text keys by their UTF-16 code units.
class BoxKey
{
public:
    BoxKey(quint32 integer)
        : m_key(integer)
    { }
    BoxKey(QString text)
        : m_key(std::move(text))
    { }

    bool isText() const { return std::holds_alternative<QString>(m_key); }
    QString text() const { return isText() ? std::get<QString>(m_key) : QString(); }
    // The text of a text key, or null; no copy.
    const QString *textIf() const { return std::get_if<QString>(&m_key); }
    quint32 integer() const { return isText() ? 0 : std::get<quint32>(m_key); }
    // The key as a text for messages: the text itself, or the number.
    QString toString() const { return isText() ? text() : QString::number(integer()); }

    friend bool operator==(const BoxKey &left, const BoxKey &right) = default;
    friend bool operator<(const BoxKey &left, const BoxKey &right)
    {
        if (left.isText() != right.isText())
            return !left.isText();
        if (!left.isText())
            return left.integer() < right.integer();
        // QString orders by UTF-16 code units.
        return std::get<QString>(left.m_key) < std::get<QString>(right.m_key);
    }
    friend size_t qHash(const BoxKey &key, size_t seed = 0) noexcept
    {
        return key.isText() ? ::qHash(std::get<QString>(key.m_key), seed)
                            : ::qHash(std::get<quint32>(key.m_key), seed ^ 0x9e3779b9u);
    }

private:
    std::variant<quint32, QString> m_key;
};

} // namespace Tillbook
