/*
 * Maps each program setting to a key of the preferences store, with the defaults given in the
 * getters. The login password is kept in the credential store, not among the preferences. Network
 * printers and cached users are stored as string lists holding one compact JSON object per entry.
 * Writes to several keys go through a PreferencesStore::Batch, and the login operations are
 * coroutines because the credential store answers asynchronously. Some setters also update the
 * shared Session, so the running program sees the change at once.
 */
#include "app_preferences.h"

#include "preference_keys.h"
#include "preferences_store.h"
#include "session/session.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace Tillbook {

AppPreferences::AppPreferences(PreferencesStore &store, CredentialStore &credentials,
                               Session &session)
    : m_store(store)
    , m_credentials(credentials)
    , m_session(session)
{ }

QString AppPreferences::getLanguage() const
{
    // "none" marks that no language was ever chosen, apart from any real code.
    return m_store.getString(PreferenceKeys::language).value_or(QStringLiteral("none"));
}

bool AppPreferences::saveLanguage(const QString &languageCode)
{
    // The session changes even when the store write fails; the return value reports only whether
    // the choice was saved.
    m_session.currentLanguage = languageCode;
    return m_store.setString(PreferenceKeys::language, languageCode);
}

bool AppPreferences::checkThemeState() const
{
    return m_store.getBool(PreferenceKeys::theme).value_or(true);
}

bool AppPreferences::saveThemeState(bool dark)
{
    return m_store.setBool(PreferenceKeys::theme, dark);
}

QString AppPreferences::getTechnologyPrinter() const
{
    // Without a saved choice the technology is "Custom_Ticket".
    return m_store.getString(PreferenceKeys::printerTechnologyName)
        .value_or(QStringLiteral("Custom_Ticket"));
}

bool AppPreferences::putTechnologyPrinter(const QString &technology)
{
    return m_store.setString(PreferenceKeys::printerTechnologyName, technology);
}

QString AppPreferences::getCablePrinter() const
{
    return m_store.getString(PreferenceKeys::printerCableName).value_or(QString());
}

bool AppPreferences::putCablePrinter(const QString &printerName)
{
    return m_store.setString(PreferenceKeys::printerCableName, printerName);
}

std::optional<PairedPrinter>
AppPreferences::getBluetoothPrinter(const QList<PairedPrinter> &paired) const
{
    // Only the address identifies the printer: a remembered printer that is no longer paired gives
    // nothing, even when one of the same name is.
    const auto address = m_store.getString(PreferenceKeys::printerBluetoothAddress);
    if (!address)
        return std::nullopt;
    const auto found = std::find_if(paired.cbegin(), paired.cend(),
                                    [&](const PairedPrinter &p) { return p.address == *address; });
    if (found == paired.cend())
        return std::nullopt;
    return *found;
}

bool AppPreferences::putBluetoothPrinter(const PairedPrinter &printer)
{
    // Name and address are set inside one batch, and only its commit result is returned.
    PreferencesStore::Batch batch(m_store);
    m_store.setString(PreferenceKeys::printerBluetoothName, printer.name);
    m_store.setString(PreferenceKeys::printerBluetoothAddress, printer.address);
    return batch.commit();
}

QString NetworkPrinter::address() const
{
    const QString shownHost = host.contains(QLatin1Char(':')) ? u'[' + host + u']' : host;
    return shownHost + u':' + QString::number(port);
}

QList<NetworkPrinter> AppPreferences::getNetworkPrinters() const
{
    QList<NetworkPrinter> printers;
    for (const QString &text :
         m_store.getStringList(PreferenceKeys::printerNetworkList).value_or(QStringList())) {
        // Text that is not JSON gives an empty object, whose empty name and host drop the entry
        // instead of failing the whole list.
        const QJsonObject object = QJsonDocument::fromJson(text.toUtf8()).object();
        // A missing or non-numeric port reads as -1; a value such as 70000 is cast to quint16 but
        // the check below drops that entry.
        const int port = object.value(QStringLiteral("port")).toInt(-1);
        NetworkPrinter printer {object.value(QStringLiteral("name")).toString(),
                                object.value(QStringLiteral("host")).toString(), quint16(port)};
        if (!printer.name.isEmpty() && !printer.host.isEmpty() && port > 0 && port <= 65535)
            printers.append(printer);
    }
    return printers;
}

bool AppPreferences::putNetworkPrinters(const QList<NetworkPrinter> &printers)
{
    QStringList texts;
    for (const NetworkPrinter &printer : printers) {
        const QJsonObject object {{QStringLiteral("name"), printer.name},
                                  {QStringLiteral("host"), printer.host},
                                  {QStringLiteral("port"), int(printer.port)}};
        texts.append(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
    }
    return m_store.setStringList(PreferenceKeys::printerNetworkList, texts);
}

std::optional<NetworkPrinter> AppPreferences::getNetworkPrinter() const
{
    const auto name = m_store.getString(PreferenceKeys::printerNetworkName);
    if (!name)
        return std::nullopt;
    // Matched by name through the filtered list: with duplicate names the first wins, and a chosen
    // entry that became invalid gives nothing.
    for (const NetworkPrinter &printer : getNetworkPrinters()) {
        if (printer.name == *name)
            return printer;
    }
    return std::nullopt;
}

bool AppPreferences::putNetworkPrinter(const QString &name)
{
    return m_store.setString(PreferenceKeys::printerNetworkName, name);
}

QCoro::Task<LoginData> AppPreferences::getLoginData()
{
    LoginData data;
    data.email = m_store.getString(PreferenceKeys::username).value_or(QString());
    data.remember = m_store.getBool(PreferenceKeys::isChecked).value_or(false);
    // A password is kept only for a remembered e-mail: nothing to ask the keyring (and its
    // libraries, loaded on first use) otherwise.
    if (!data.remember || data.email.isEmpty())
        co_return data;
    auto reading = m_credentials.readSecret(PreferenceKeys::password);
    const CredentialStore::Reply reply = co_await reading;
    // A failed keyring read leaves the password empty while the e-mail and remember box are still
    // returned.
    if (reply.ok())
        data.password = reply.secret;
    co_return data;
}

QCoro::Task<LoginSaveResult> AppPreferences::saveLoginData(QString email, QString password,
                                                           bool remember)
{
    {
        // The block ends the batch before the coroutine suspends, so no batch stays open across
        // the await.
        PreferencesStore::Batch batch(m_store);
        m_store.setString(PreferenceKeys::username, email);
        m_store.setBool(PreferenceKeys::isChecked, remember);
    }
    // The password is written whatever `remember` is, and reply.message carries the keyring's
    // reason when it fails.
    auto writing = m_credentials.writeSecret(PreferenceKeys::password, password);
    const CredentialStore::Reply reply = co_await writing;
    co_return LoginSaveResult {reply.ok(), reply.message};
}

QCoro::Task<bool> AppPreferences::clearLoginData()
{
    bool cleared = true;
    {
        PreferencesStore::Batch batch(m_store);
        m_store.remove(PreferenceKeys::username);
        m_store.remove(PreferenceKeys::isChecked);
        cleared = batch.commit();
    }
    auto removing = m_credentials.removeSecret(PreferenceKeys::password);
    const CredentialStore::Reply reply = co_await removing;
    // An unavailable keyring holds no password, so that status counts as cleared; any other
    // failure, or a failed commit, gives false.
    co_return cleared && (reply.ok() || reply.status == CredentialStore::Status::Unavailable);
}

std::optional<QList<UserProject>> AppPreferences::getUsersFromLocal(QString *error) const
{
    QList<UserProject> users;
    for (const QString &text :
         m_store.getStringList(PreferenceKeys::allUsers).value_or(QStringList())) {
        const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
        QString reason;
        // A document that is not an object gets no reason, so the message shows the raw text
        // instead.
        const auto user = document.isObject()
            ? UserProject::fromMap(document.object().toVariantMap(), &reason)
            : std::nullopt;
        if (!user) {
            if (error)
                *error = QStringLiteral("A saved cashier is not readable: %1")
                             .arg(reason.isEmpty() ? text : reason);
            // One unreadable entry fails the whole read, so callers never get a partial list.
            return std::nullopt;
        }
        users.append(*user);
    }
    // The stable sort keeps the saved order of ids that differ only in case, such as "Ann" and
    // "ann".
    std::stable_sort(users.begin(), users.end(), [](const UserProject &a, const UserProject &b) {
        return a.userId.toLower() < b.userId.toLower();
    });
    return users;
}

bool AppPreferences::saveUsersToLocal(const QList<UserProject> &users)
{
    QStringList texts;
    texts.reserve(users.size());
    for (const UserProject &user : users)
        texts.append(QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(user.toMap()))
                                           .toJson(QJsonDocument::Compact)));
    return m_store.setStringList(PreferenceKeys::allUsers, texts);
}

bool AppPreferences::clearSavedUsers()
{
    // The session copy is emptied even when the store removal fails.
    m_session.otherUserData.clear();
    return m_store.remove(PreferenceKeys::allUsers);
}

std::optional<QDateTime> AppPreferences::instant(const QString &key) const
{
    const auto msecs = m_store.getInt(key);
    if (!msecs)
        return std::nullopt;
    // Stored as milliseconds since the epoch and read back in local time, so the same instant
    // shows in the device's current zone.
    return QDateTime::fromMSecsSinceEpoch(*msecs, Qt::LocalTime);
}

std::optional<QDateTime> AppPreferences::getLastDownloadTimeProduct(const QString &boxPrefix) const
{
    return instant(PreferenceKeys::lastDownloadProducts(boxPrefix));
}

bool AppPreferences::saveLastDownloadTimeProduct(const QString &boxPrefix, const QDateTime &instant)
{
    return m_store.setInt(PreferenceKeys::lastDownloadProducts(boxPrefix),
                          instant.toMSecsSinceEpoch());
}

std::optional<QDateTime> AppPreferences::getLastDownloadTimeTickets(const QString &boxPrefix) const
{
    return instant(PreferenceKeys::lastDownloadTickets(boxPrefix));
}

bool AppPreferences::saveLastDownloadTimeTickets(const QString &boxPrefix, const QDateTime &instant)
{
    return m_store.setInt(PreferenceKeys::lastDownloadTickets(boxPrefix),
                          instant.toMSecsSinceEpoch());
}

QStringList AppPreferences::failedTicketIds(const QString &boxPrefix) const
{
    return m_store.getStringList(PreferenceKeys::failedTickets(boxPrefix)).value_or(QStringList());
}

bool AppPreferences::addFailedTicket(const QString &boxPrefix, const QString &ticketId)
{
    // The list is read, changed and written back in one call, and an id already present is not
    // added again, which keeps it free of duplicates.
    return m_store.updateStringList(PreferenceKeys::failedTickets(boxPrefix),
                                    [&](QStringList &ids) {
                                        if (!ids.contains(ticketId))
                                            ids.append(ticketId);
                                    });
}

bool AppPreferences::removeFailedTicket(const QString &boxPrefix, const QString &ticketId)
{
    // removeAll drops every copy; an id not listed leaves the list as it was.
    return m_store.updateStringList(PreferenceKeys::failedTickets(boxPrefix),
                                    [&](QStringList &ids) { ids.removeAll(ticketId); });
}

} // namespace Tillbook
