/*
 * Runs a private cupsd for tests out of a temporary folder. start() writes the two configuration
 * files, a pass-through PPD and an empty device file, then launches the daemon in the foreground
 * on a Unix socket inside that folder. It waits for the socket, points CUPS_SERVER at it and
 * creates the first queue with lpadmin. addQueue, removeQueue and admin all go through admin(),
 * which puts "-h socket" in front of the arguments, and each queue's device is a file in the
 * folder that printed() or printedAt() read back. The folder only exists after start(), and
 * stop(), also run by the destructor, ends the daemon and puts CUPS_SERVER back.
 */
#include "cups_server.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace Tillbook {

namespace {

// Creates or truncates the file and succeeds only when it opens and every byte of the UTF-8
// encoding is written; an empty text writes zero bytes and still succeeds, which is how the empty
// device files are made.
bool writeText(const QString &path, const QString &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(text.toUtf8()) == text.toUtf8().size();
}

// A driver whose only filter passes the job through: without it a raw queue with a file
// device writes nothing.
const char passThroughPpd[] = R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "TESTRAW.PPD"
*Manufacturer: "Tillbook"
*Product: "(Test receipt printer)"
*ModelName: "Tillbook test receipt printer"
*ShortNickName: "Test receipt printer"
*NickName: "Test receipt printer"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*cupsFilter: "application/vnd.cups-raw 0 gziptoany"
*OpenUI *PageSize: PickOne
*DefaultPageSize: X80
*PageSize X80/80mm: ""
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*DefaultPageRegion: X80
*PageRegion X80/80mm: ""
*CloseUI: *PageRegion
*DefaultImageableArea: X80
*ImageableArea X80/80mm: "0 0 226 800"
*DefaultPaperDimension: X80
*PaperDimension X80/80mm: "226 800"
)ppd";

} // namespace

CupsServer::CupsServer() = default;

CupsServer::~CupsServer()
{
    // stop() does nothing when the daemon never started, so an unstarted server can be destroyed
    // as is.
    stop();
}

QString CupsServer::socketPath() const
{
    // Empty until start() creates the folder; the Listen line of cupsd.conf and the -h option in
    // admin() both use this same path.
    return m_dir ? m_dir->filePath(QStringLiteral("cups.sock")) : QString();
}

QByteArray CupsServer::printed() const
{
    // Reads the device file of the queue made by start(); a file that cannot be opened gives an
    // empty array, the same as a queue that received nothing.
    QFile file(m_dir->filePath(QStringLiteral("printed.bin")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool CupsServer::start(const QString &printer, QString *error)
{
    // Stores the message only when the caller passed an error pointer, and always returns false so
    // each failing step is one return.
    auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    // Each start() makes a new folder; a QTemporaryDir it replaces removes its own folder when
    // destroyed.
    m_dir = std::make_unique<QTemporaryDir>();
    const QString root = m_dir->path();
    // cupsd runs its helpers as another user: they must reach the folder.
    QFile::setPermissions(root,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                              | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                              | QFileDevice::ReadOther | QFileDevice::ExeOther);
    // The spool, cache, state and log folders that the two configuration files below name.
    for (const char *folder : {"spool", "cache", "state", "log"})
        QDir(root).mkpath(QString::fromLatin1(folder));
    const QString logs = root + QStringLiteral("/log/");
    const bool written
        = writeText(root + QStringLiteral("/cupsd.conf"),
                    QStringLiteral("Listen %1\nLogLevel warn\nErrorLog %2error_log\n"
                                   "AccessLog %2access_log\nPageLog %2page_log\n"
                                   "WebInterface No\nBrowsing No\n"
                                   "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                   "<Location /admin>\n  Order allow,deny\n  Allow all\n"
                                   "</Location>\n")
                        .arg(socketPath(), logs))
        && writeText(root + QStringLiteral("/cups-files.conf"),
                     QStringLiteral("FileDevice Yes\nServerRoot %1\nStateDir %1/state\n"
                                    "CacheDir %1/cache\nRequestRoot %1/spool\n"
                                    "TempDir %1/spool\nPrintcap %1/printcap\n"
                                    "ErrorLog %2error_log\nAccessLog %2access_log\n"
                                    "PageLog %2page_log\nServerBin /usr/lib/cups\n"
                                    "DataDir /usr/share/cups\n")
                         .arg(root, logs))
        && writeText(root + QStringLiteral("/receipt.ppd"), QString::fromLatin1(passThroughPpd))
        && writeText(root + QStringLiteral("/printed.bin"), QString());
    if (!written)
        return fail(QStringLiteral("cannot write the CUPS configuration in %1").arg(root));
    // Readable and writable by group and others, because the backend that fills the device file
    // runs as another user.
    QFile::setPermissions(root + QStringLiteral("/printed.bin"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                              | QFileDevice::WriteGroup | QFileDevice::ReadOther
                              | QFileDevice::WriteOther);

    // cupsd's error output goes straight to the test's own stderr.
    m_daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // -f keeps cupsd in the foreground, so m_daemon holds the daemon's own process and stop() can
    // end it; -c and -s name the two files written above.
    m_daemon.start(QStringLiteral("/usr/sbin/cupsd"),
                   {QStringLiteral("-f"), QStringLiteral("-c"),
                    root + QStringLiteral("/cupsd.conf"), QStringLiteral("-s"),
                    root + QStringLiteral("/cups-files.conf")});
    if (!m_daemon.waitForStarted(5000))
        return fail(QStringLiteral("cupsd did not start: %1").arg(m_daemon.errorString()));
    // Polls every 20 ms for up to 10 seconds; a daemon that has already exited ends the wait at
    // once instead of running out the clock.
    const QDeadlineTimer ready(10000);
    while (!QFileInfo(socketPath()).exists()) {
        if (ready.hasExpired() || m_daemon.state() != QProcess::Running)
            return fail(QStringLiteral("cupsd did not open its socket"));
        QThread::msleep(20);
    }
    // Kept for stop(), which unsets the variable when this read gave a null array and otherwise
    // restores this value.
    m_previousServer = qgetenv("CUPS_SERVER");
    qputenv("CUPS_SERVER", socketPath().toLocal8Bit());
    // The first queue: its device is printed.bin and its driver receipt.ppd, and -E enables it and
    // lets it accept jobs; start() returns whatever lpadmin's run returns.
    return admin(QStringLiteral("/usr/sbin/lpadmin"),
                 {QStringLiteral("-p"), printer, QStringLiteral("-E"), QStringLiteral("-v"),
                  QStringLiteral("file://") + root + QStringLiteral("/printed.bin"),
                  QStringLiteral("-P"), root + QStringLiteral("/receipt.ppd")},
                 error);
}

bool CupsServer::addQueue(const QString &printer, QString *error)
{
    // For example the queue "kitchen" writes to kitchen.bin in the folder, which
    // printedAt("kitchen") reads.
    const QString device = m_dir->filePath(printer + QStringLiteral(".bin"));
    // Created empty up front, so printedAt() reads an empty array before any job instead of
    // finding no file.
    if (!writeText(device, QString())) {
        if (error)
            *error = QStringLiteral("cannot write %1").arg(device);
        return false;
    }
    // cupsd's backend runs as another user.
    QFile::setPermissions(device,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                              | QFileDevice::WriteGroup | QFileDevice::ReadOther
                              | QFileDevice::WriteOther);
    // Same pass-through driver as the queue made by start().
    return admin(QStringLiteral("/usr/sbin/lpadmin"),
                 {QStringLiteral("-p"), printer, QStringLiteral("-E"), QStringLiteral("-v"),
                  QStringLiteral("file://") + device, QStringLiteral("-P"),
                  m_dir->filePath(QStringLiteral("receipt.ppd"))},
                 error);
}

QByteArray CupsServer::printedAt(const QString &printer) const
{
    // Same file naming as addQueue(); a queue that never printed, or whose file is missing, gives
    // an empty array.
    QFile file(m_dir->filePath(printer + QStringLiteral(".bin")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool CupsServer::removeQueue(const QString &printer, QString *error)
{
    // -x deletes the queue; its device file stays in the folder.
    return admin(QStringLiteral("/usr/sbin/lpadmin"), {QStringLiteral("-x"), printer}, error);
}

// Prepends "-h socket" so the command talks to this daemon. It waits up to 10 seconds, and a
// timeout, a crash or a nonzero exit code are all failures, with the output of both streams as the
// error, e.g. "/usr/sbin/lpadmin failed: " followed by what the tool printed.
bool CupsServer::admin(const QString &program, const QStringList &arguments, QString *error)
{
    QProcess command;
    // Merged so a single readAll() gets both stdout and stderr for the error message.
    command.setProcessChannelMode(QProcess::MergedChannels);
    QStringList withServer = {QStringLiteral("-h"), socketPath()};
    withServer += arguments;
    command.start(program, withServer);
    if (!command.waitForFinished(10000) || command.exitStatus() != QProcess::NormalExit
        || command.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("%1 failed: %2")
                         .arg(program, QString::fromLocal8Bit(command.readAll()));
        return false;
    }
    return true;
}

void CupsServer::stop()
{
    // When the daemon is not running, CUPS_SERVER is left as it is.
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate(); // SIGTERM to the daemon's own PID
        // Gives cupsd 5 seconds to exit after SIGTERM, then kills it and waits up to 2 more.
        if (!m_daemon.waitForFinished(5000)) {
            m_daemon.kill();
            m_daemon.waitForFinished(2000);
        }
        // A null value read in start() means the variable was not set then, so it is removed
        // rather than set to empty.
        if (m_previousServer.isNull())
            qunsetenv("CUPS_SERVER");
        else
            qputenv("CUPS_SERVER", m_previousServer);
    }
}

} // namespace Tillbook
