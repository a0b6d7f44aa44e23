/*
 * Loads the JSON preferences file once, at construction, into an in-memory hash of typed values;
 * every read is served from that hash, and every change rewrites the whole file from it. Setters
 * go through set(), which skips unchanged values and calls persist(). persist() serialises every
 * entry with valueToJson and passes the bytes to writeFileAtomically. Inside a Batch, a depth
 * counter makes persist() only mark the store dirty, and the outermost Batch's commit() does the
 * single write. A failed read blocks every write, and m_unsaved records that memory holds changes
 * the file does not.
 */
#include "preferences_store.h"

#include "io/durable_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <cmath>

namespace Tillbook {

namespace {

// Maps a JSON value onto the variant, or nothing when it has no place there: null, objects,
// non-whole numbers and arrays with any non-text element are refused, and load() drops such keys
// with a warning.
std::optional<PreferencesStore::Value> valueFromJson(const QJsonValue &json)
{
    switch (json.type()) {
    case QJsonValue::Bool:
        return json.toBool();
    case QJsonValue::Double: {
        // Integers are written as JSON integers; a whole number written otherwise still reads.
        const QVariant number = json.toVariant();
        // toVariant gives an integer type when the number was parsed as an integer; any other
        // number falls through to the double check.
        if (number.typeId() == QMetaType::LongLong || number.typeId() == QMetaType::Int)
            return number.toLongLong();
        const double real = json.toDouble();
        // The bound keeps the cast within qint64: 3.0 reads as 3, while 3.5, infinity and 1e19 all
        // give nothing.
        if (std::isfinite(real) && real == std::trunc(real) && std::fabs(real) < 9.2e18)
            return qint64(real);
        return std::nullopt;
    }
    case QJsonValue::String:
        return json.toString();
    case QJsonValue::Array: {
        QStringList list;
        for (const QJsonValue &element : json.toArray()) {
            if (!element.isString())
                return std::nullopt;
            list.append(element.toString());
        }
        return list;
    }
    default:
        return std::nullopt;
    }
}

// Inverse of valueFromJson: a list becomes an array of strings, and bool, qint64 and QString go
// through QJsonValue's own constructors.
QJsonValue valueToJson(const PreferencesStore::Value &value)
{
    return std::visit(
        [](const auto &held) -> QJsonValue {
            using Held = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<Held, QStringList>)
                return QJsonArray::fromStringList(held);
            else
                return QJsonValue(held);
        },
        value);
}

// Typed lookup shared by the four getters. An absent key gives nothing silently; a key holding
// another alternative gives nothing with a warning, so getInt on a key written by setString reads
// as unset.
template<typename T>
std::optional<T> held(const QHash<QString, PreferencesStore::Value> &values, const QString &key)
{
    const auto found = values.constFind(key);
    if (found == values.constEnd())
        return std::nullopt;
    if (const T *value = std::get_if<T>(&*found))
        return *value;
    qWarning("Tillbook: preference \"%s\" holds a value of another type; it is ignored",
             qUtf8Printable(key));
    return std::nullopt;
}

} // namespace

PreferencesStore::PreferencesStore(QString filePath)
    : m_filePath(std::move(filePath))
{
    load();
}

QString PreferencesStore::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
        + QStringLiteral("/preferences.json");
}

void PreferencesStore::load()
{
    QFile file(m_filePath);
    if (!file.exists())
        return;
    QByteArray content;
    if (file.open(QIODevice::ReadOnly))
        content = file.readAll();
    // error() covers both a failed open and a failed readAll; a recorded m_readError makes
    // readFailed() true for the store's whole life.
    if (file.error() != QFileDevice::NoError) {
        m_readError = file.errorString();
        qWarning("Tillbook: cannot read the preferences file %s (%s); the defaults are used and "
                 "the file is left as it is",
                 qUtf8Printable(m_filePath), qUtf8Printable(m_readError));
        return;
    }
    file.close();

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(content, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        // Keep the broken file for whoever wants to look at it; start afresh.
        const QString reason = parseError.error != QJsonParseError::NoError
            ? parseError.errorString()
            : QStringLiteral("not a JSON object");
        // The millisecond timestamp keeps two moved-aside copies apart. If the rename fails,
        // m_movedAsidePath stays empty and the broken file stays in place, so the next successful
        // persist replaces it.
        const QString aside = m_filePath + QStringLiteral(".broken-")
            + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
        if (QFile::rename(m_filePath, aside)) {
            m_movedAsidePath = aside;
            qWarning("Tillbook: the preferences file %s is not valid JSON (%s); it was moved "
                     "to %s and the defaults are used",
                     qUtf8Printable(m_filePath), qUtf8Printable(reason), qUtf8Printable(aside));
        } else {
            qWarning("Tillbook: the preferences file %s is not valid JSON (%s) and could not "
                     "be moved aside; the defaults are used",
                     qUtf8Printable(m_filePath), qUtf8Printable(reason));
        }
        return;
    }

    const QJsonObject object = document.object();
    // Each member is judged on its own: one unreadable value drops only that key.
    for (auto member = object.begin(); member != object.end(); ++member) {
        if (const auto value = valueFromJson(member.value()))
            m_values.insert(member.key(), *value);
        else
            qWarning("Tillbook: preference \"%s\" has an unreadable value; it is ignored",
                     qUtf8Printable(member.key()));
    }
}

std::optional<bool> PreferencesStore::getBool(const QString &key) const
{
    return held<bool>(m_values, key);
}

std::optional<qint64> PreferencesStore::getInt(const QString &key) const
{
    return held<qint64>(m_values, key);
}

std::optional<QString> PreferencesStore::getString(const QString &key) const
{
    return held<QString>(m_values, key);
}

std::optional<QStringList> PreferencesStore::getStringList(const QString &key) const
{
    return held<QStringList>(m_values, key);
}

bool PreferencesStore::setBool(const QString &key, bool value)
{
    return set(key, value);
}

bool PreferencesStore::setInt(const QString &key, qint64 value)
{
    return set(key, value);
}

bool PreferencesStore::setString(const QString &key, const QString &value)
{
    return set(key, value);
}

bool PreferencesStore::setStringList(const QString &key, const QStringList &value)
{
    return set(key, value);
}

bool PreferencesStore::set(const QString &key, Value value)
{
    // The file already says so: a synced write of the same bytes is time lost, unless an
    // earlier write failed and this one is the retry.
    const auto current = m_values.constFind(key);
    // The comparison covers the held type as well as the value, so an equal-looking value of
    // another type is still written.
    if (current != m_values.constEnd() && *current == value && !m_unsaved)
        return true;
    // The value goes into memory before persist, so it stays there even when the write fails.
    m_values.insert(key, std::move(value));
    return persist();
}

bool PreferencesStore::remove(const QString &key)
{
    // Removing an absent key needs no write and reports success.
    if (!m_values.remove(key))
        return true;
    return persist();
}

bool PreferencesStore::updateStringList(const QString &key,
                                        const std::function<void(QStringList &)> &change)
{
    // An absent or wrong-typed key starts from an empty list, and the edited list then replaces
    // whatever the key held.
    QStringList list = getStringList(key).value_or(QStringList());
    change(list);
    return set(key, std::move(list));
}

bool PreferencesStore::persist()
{
    // Inside a Batch this true says nothing about the later file write; commit() reports that.
    if (m_batchDepth > 0) {
        m_dirty = true;
        return true;
    }
    // Set before trying, so a failed write leaves it true and set() will not skip a retry of the
    // same value.
    m_unsaved = true;
    if (readFailed()) {
        // What the file holds (the upload queue, the printer...) is unknown: never replace it.
        m_lastError = QStringLiteral("the preferences file %1 could not be read (%2); changes "
                                     "are kept until the program closes, not written")
                          .arg(m_filePath, m_readError);
        return false;
    }
    // The whole hash is serialised each time, so a successful write leaves the file matching
    // memory exactly.
    QJsonObject object;
    for (auto entry = m_values.cbegin(); entry != m_values.cend(); ++entry)
        object.insert(entry.key(), valueToJson(entry.value()));
    QString error;
    if (!writeFileAtomically(m_filePath, QJsonDocument(object).toJson(QJsonDocument::Indented),
                             &error)) {
        m_lastError = error;
        return false;
    }
    // Cleared on success because commit() on a finished Batch reports from lastError.
    m_lastError.clear();
    m_unsaved = false;
    return true;
}

PreferencesStore::Batch::Batch(PreferencesStore &store)
    : m_store(store)
{
    // Nested batches share this counter; only the one that brings it back to zero writes.
    ++m_store.m_batchDepth;
}

PreferencesStore::Batch::~Batch()
{
    commit();
}

bool PreferencesStore::Batch::commit()
{
    // A second commit, such as the destructor after an explicit commit, leaves the depth alone and
    // reports the store's last error, which a later write may have set.
    if (m_done)
        return m_store.m_lastError.isEmpty();
    m_done = true;
    // An inner batch returns true and leaves m_dirty for the outer one: depth 2 going to 1 writes
    // nothing. A batch in which nothing changed writes nothing either.
    if (--m_store.m_batchDepth > 0 || !m_store.m_dirty)
        return true;
    m_store.m_dirty = false;
    return m_store.persist();
}

} // namespace Tillbook
