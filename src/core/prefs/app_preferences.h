#pragma once

#include "credential_store.h"
#include "records/project.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace Tillbook {

class PreferencesStore;
class Session;

// A paired Bluetooth printer as the printer choice remembers it.
struct PairedPrinter
{
    QString name;
    QString address;
};

// A receipt printer on the network, reached on its raw port.
struct NetworkPrinter
{
    static constexpr quint16 defaultPort = 9100;

    QString name;
    QString host;
    quint16 port = defaultPort;

    // "host:port", with an IPv6 host in brackets: what the network transport connects to.
    QString address() const;

    bool operator==(const NetworkPrinter &) const = default;
};

// What the login form remembers.
struct LoginData
{
    QString email;
    QString password;
    bool remember = false;
};

// The outcome of remembering the login: the e-mail and the remember box are always kept; the
// password only where a keyring could take it, and `message` says why not otherwise.
struct LoginSaveResult
{
    bool passwordRemembered = false;
    QString message;
};

// The program's settings, one small operation per feature, over the preferences store and the
// credential store. Defaults apply where nothing was saved.
class AppPreferences
{
public:
    AppPreferences(PreferencesStore &store, CredentialStore &credentials, Session &session);

    PreferencesStore &store() { return m_store; }

    // Interface language code; "none" until the user chooses.
    QString getLanguage() const;
    // Also sets the session's currentLanguage.
    bool saveLanguage(const QString &languageCode);

    // Dark theme on; true by default.
    bool checkThemeState() const;
    bool saveThemeState(bool dark);

    QString getTechnologyPrinter() const;
    bool putTechnologyPrinter(const QString &technology);
    QString getCablePrinter() const;
    bool putCablePrinter(const QString &printerName);
    // The first paired printer whose address is the remembered one, if any.
    std::optional<PairedPrinter> getBluetoothPrinter(const QList<PairedPrinter> &paired) const;
    bool putBluetoothPrinter(const PairedPrinter &printer);

    // The network printers in the order they were added; an entry that is not a printer
    // (no name, no host, a port outside 1..65535) is left out.
    QList<NetworkPrinter> getNetworkPrinters() const;
    bool putNetworkPrinters(const QList<NetworkPrinter> &printers);
    // The chosen network printer, when one is chosen and still listed.
    std::optional<NetworkPrinter> getNetworkPrinter() const;
    bool putNetworkPrinter(const QString &name);

    QCoro::Task<LoginData> getLoginData();
    QCoro::Task<LoginSaveResult> saveLoginData(QString email, QString password, bool remember);
    QCoro::Task<bool> clearLoginData();

    // The cached memberships of the project's other users, sorted by userId ignoring case.
    // Fails, with a message, when an entry is not a membership object.
    std::optional<QList<UserProject>> getUsersFromLocal(QString *error = nullptr) const;
    bool saveUsersToLocal(const QList<UserProject> &users);
    // Forgets the cached memberships and empties the session's otherUserData.
    bool clearSavedUsers();

    // Instants of the last downloads of one account and project (boxPrefix), as local
    // date-times; nothing when never downloaded.
    std::optional<QDateTime> getLastDownloadTimeProduct(const QString &boxPrefix) const;
    bool saveLastDownloadTimeProduct(const QString &boxPrefix, const QDateTime &instant);
    std::optional<QDateTime> getLastDownloadTimeTickets(const QString &boxPrefix) const;
    bool saveLastDownloadTimeTickets(const QString &boxPrefix, const QDateTime &instant);

    // Ids of the tickets of one account and project that wait for upload, without duplicates.
    QStringList failedTicketIds(const QString &boxPrefix) const;
    bool addFailedTicket(const QString &boxPrefix, const QString &ticketId);
    bool removeFailedTicket(const QString &boxPrefix, const QString &ticketId);

private:
    std::optional<QDateTime> instant(const QString &key) const;

    PreferencesStore &m_store;
    CredentialStore &m_credentials;
    Session &m_session;
};

} // namespace Tillbook
