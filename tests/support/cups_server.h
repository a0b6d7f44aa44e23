#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace Tillbook {

// A private CUPS server for tests: its own folder, a Unix socket instead of a port, and a
// pass-through queue whose output is a file, so a test can compare what reached the "printer"
// byte for byte. Clients in this process find it through CUPS_SERVER, set by start().
class CupsServer
{
public:
    CupsServer();
    ~CupsServer();

    // Starts cupsd in the foreground, waits for its socket and creates the queue `printer`.
    bool start(const QString &printer, QString *error);
    void stop();

    QString socketPath() const;
    // What the queue's device received so far.
    QByteArray printed() const;
    // Another pass-through queue, writing to a device file of its own, and what that device
    // received so far; removing a queue takes it out of the listing.
    bool addQueue(const QString &printer, QString *error = nullptr);
    QByteArray printedAt(const QString &printer) const;
    bool removeQueue(const QString &printer, QString *error = nullptr);
    // Runs a CUPS admin command (cupsdisable, cupsenable, lpadmin...) against this server.
    bool admin(const QString &program, const QStringList &arguments, QString *error = nullptr);

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QProcess m_daemon;
    QByteArray m_previousServer;
};

} // namespace Tillbook
