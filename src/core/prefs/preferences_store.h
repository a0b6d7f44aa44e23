#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <variant>

namespace Tillbook {

// The persistent key-value store of small settings: typed values (bool, 64-bit integer, text,
// list of texts) in one JSON file. Every value lives in an in-memory copy, so a read always sees
// every earlier write, and a read-modify-write (updateStringList) can lose no update. Each write
// replaces the file atomically and durably before it returns; a Batch groups several writes into
// one file replacement.
class PreferencesStore
{
public:
    using Value = std::variant<bool, qint64, QString, QStringList>;

    // Opens the store kept in `filePath`. A missing file is a first start. A file that is not
    // a valid JSON object is moved aside (renamed, never deleted) and the store starts from
    // defaults, saying so on the console. A file that exists but cannot be read (an I/O error)
    // is never written afterwards: the store starts from defaults, keeps every change in memory
    // only, and readFailed() tells so, since replacing the file would lose what it holds.
    explicit PreferencesStore(QString filePath);
    PreferencesStore(const PreferencesStore &) = delete;
    PreferencesStore &operator=(const PreferencesStore &) = delete;

    // "preferences.json" in the user's configuration folder for this program.
    static QString defaultFilePath();

    const QString &filePath() const { return m_filePath; }
    // Where a broken file was moved when the store was opened, or empty.
    const QString &movedAsidePath() const { return m_movedAsidePath; }
    // Whether the file could not be read when the store was opened, and why.
    bool readFailed() const { return !m_readError.isEmpty(); }
    const QString &readError() const { return m_readError; }

    // A value, or nothing when the key was never written, was removed, or holds another type.
    std::optional<bool> getBool(const QString &key) const;
    std::optional<qint64> getInt(const QString &key) const;
    std::optional<QString> getString(const QString &key) const;
    std::optional<QStringList> getStringList(const QString &key) const;
    bool contains(const QString &key) const { return m_values.contains(key); }

    // Each setter changes the in-memory copy at once and then persists it. They return false
    // when the file could not be written, or is not written after a failed read (lastError()
    // says why); the new value stays in memory.
    bool setBool(const QString &key, bool value);
    bool setInt(const QString &key, qint64 value);
    bool setString(const QString &key, const QString &value);
    bool setStringList(const QString &key, const QStringList &value);
    bool remove(const QString &key);

    // Reads the list (empty when absent), lets `change` edit it and writes it back, with no
    // wait in between.
    bool updateStringList(const QString &key, const std::function<void(QStringList &)> &change);

    QString lastError() const { return m_lastError; }

    // While a Batch lives, writes change memory only; the file is written once when the
    // outermost Batch ends (commit() reports whether that write succeeded).
    class Batch
    {
    public:
        explicit Batch(PreferencesStore &store);
        ~Batch();
        bool commit();
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;

    private:
        PreferencesStore &m_store;
        bool m_done = false;
    };

private:
    bool set(const QString &key, Value value);
    bool persist();
    void load();

    QString m_filePath;
    QString m_movedAsidePath;
    QString m_readError;
    QHash<QString, Value> m_values;
    QString m_lastError;
    int m_batchDepth = 0;
    bool m_dirty = false;
    // Memory holds changes the file does not (the last write failed).
    bool m_unsaved = false;
};

} // namespace Tillbook
