/*
 * Builds every part of the till at start-up, checks the files and services it needs, and runs the
 * daily backup. start() goes through a fixed order: the deployment file, the cloud connection, the
 * box folder, old boxes moved into it, then the private constructor, the running lock, the login
 * texts and the saved settings. It returns a failure before any AppContext exists if a required
 * step fails. Members are built in the order the header declares them, so each one can take
 * references to the ones above it. NoticeRelay holds back notices until a presenter is attached,
 * then shows them. backUpDaily copies its inputs into a one-thread pool and sends any failure back
 * to the owning thread as a queued call.
 */
#include "app_context.h"

#include "backup_archive.h"
#include "bluetooth_printer_service.h"
#include "io/file_lock.h"
#include "receipt/ticket_paper_setting.h"
#include "session/clock.h"
#include "store/box_migration.h"
#include "tcp_transport.h"

#ifdef Q_OS_WIN
#include "winspool_transport.h"
#else
#include "cups_transport.h"
#endif

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include <cstdio>
#include <utility>

namespace Tillbook {

void NoticeRelay::setTarget(NoticePresenter *target)
{
    m_target = target;
    if (m_target) {
        // The queue is moved out and left empty before the replay, so each waiting notice is shown
        // once, in the order it arrived. A null target leaves the notices waiting.
        for (const Notice &notice : std::exchange(m_waiting, {}))
            m_target->showNotice(notice);
    }
}

void NoticeRelay::showNotice(const Notice &notice)
{
    if (m_target) {
        m_target->showNotice(notice);
        return;
    }
    // With no target yet, the notice is printed now so the console has it, and also kept to be
    // replayed by setTarget.
    std::fprintf(stderr, "%s: %s\n", qUtf8Printable(notice.title), qUtf8Printable(notice.message));
    m_waiting.append(notice);
}

// Boxes live in a "boxes" folder inside the application data folder. The documents folder is only
// read as the place to move older boxes from.
AppContext::Paths AppContext::Paths::standard()
{
    Paths paths;
    paths.dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    paths.boxesFolder = QDir(paths.dataFolder).filePath(QStringLiteral("boxes"));
    paths.oldBoxesFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    paths.preferencesFile = PreferencesStore::defaultFilePath();
    paths.deploymentFile = DeploymentConfig::defaultPath();
    paths.cacheFolder
        = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + u"/pictures";
    return paths;
}

// For example, "/tmp/t" gives "/tmp/t/data/boxes", "/tmp/t/config/preferences.json" and
// "/tmp/t/cache/pictures", so nothing is shared with the user's own folders.
AppContext::Paths AppContext::Paths::inFolder(const QString &folder)
{
    const QDir root(folder);
    Paths paths;
    paths.dataFolder = root.filePath(QStringLiteral("data"));
    paths.boxesFolder = root.filePath(QStringLiteral("data/boxes"));
    paths.oldBoxesFolder = root.filePath(QStringLiteral("documents"));
    paths.preferencesFile = root.filePath(QStringLiteral("config/preferences.json"));
    paths.deploymentFile = root.filePath(QStringLiteral("config/deployment.json"));
    paths.cacheFolder = root.filePath(QStringLiteral("cache/pictures"));
    return paths;
}

Expected<std::unique_ptr<AppContext>> AppContext::start(const Paths &paths,
                                                        CredentialStore &credentials,
                                                        const Clock &clock,
                                                        const QProcessEnvironment &environment)
{
    using Started = Expected<std::unique_ptr<AppContext>>;
    auto deployment = DeploymentConfig::load(paths.deploymentFile);
    if (!deployment)
        return Started::failure(deployment.error());
    auto cloud
        = CloudConnection::open(*deployment, paths.dataFolder, credentials, clock, environment);
    if (!cloud)
        return Started::failure(cloud.error());
    // mkpath also succeeds when the folder already exists, so only a folder that cannot be created
    // stops the start.
    if (!QDir().mkpath(paths.boxesFolder))
        return Started::failure(u"cannot make the folder " + paths.boxesFolder);
    // Only a box that was actually moved is logged as information; every other outcome is logged
    // as a warning, and none of them stops the start.
    for (const BoxMove &move : moveBoxes(paths.oldBoxesFolder, paths.boxesFolder)) {
        if (move.outcome == BoxMove::Outcome::Moved)
            qInfo("%s", qUtf8Printable(move.message));
        else
            qWarning("%s", qUtf8Printable(move.message));
    }

    // A bare new is used because the constructor is private, and std::make_unique could not call
    // it.
    std::unique_ptr<AppContext> context(
        new AppContext(paths, credentials, clock, *deployment, std::move(*cloud)));
    // A second till on the same data is already kept off each box by the box's own lock; this
    // one only tells a restore that a till is up.
    context->m_running.setFileName(QDir(paths.boxesFolder).filePath(Backup::runningLockName));
    QString lockError;
    // A failed open or lock is only logged and the start continues. The message is the lock's own
    // error when it gave one, otherwise the file's error, for example when open failed before any
    // lock was tried.
    if (!context->m_running.open(QIODevice::ReadWrite)
        || !tryLockFile(context->m_running, &lockError))
        qWarning(
            "Tillbook: %s",
            qUtf8Printable(lockError.isEmpty() ? context->m_running.errorString() : lockError));
    Session &session = context->session;
    QString error;
    // The login texts are the only failure after construction that stops the start; the context
    // built so far is destroyed when the function returns.
    if (!context->translator.loadLoginTrans(&error))
        return Started::failure(error);
    session.currentLanguage = context->preferences.getLanguage();
    session.languageController.changeLanguage(session.currentLanguage);
    const Translator &translator = context->translator;
    // Every start-up problem after this point becomes an error notice rather than a failure.
    // Because main calls start before the window exists, these notices wait in the relay.
    const auto tellError = [&](AppStrings text, const QString &detail) {
        context->notices.showNotice({translator.trans(AppStrings::Error),
                                     translator.trans(text) + u": " + detail, 8000,
                                     AppColors::redColor()});
    };
    if (context->preferencesStore.readFailed())
        tellError(AppStrings::Settings_not_readable, context->preferencesStore.readError());
    // Settings this program could not have written are replaced by the first-run ones rather
    // than stopping the till; the console says so.
    QList<RefusedReceiptImage> refusedImages;
    // A failed load keeps the session's current paper setting. Images refused during loading each
    // get their own notice, whether or not the load itself succeeded.
    auto paper = TicketPaperSettingPrefs::load(context->preferencesStore, &refusedImages);
    if (paper)
        session.ticketPaperSetting = *paper;
    else
        std::fprintf(stderr, "Paper settings not readable, defaults used: %s\n",
                     qUtf8Printable(paper.error()));
    for (const RefusedReceiptImage &image : refusedImages)
        tellError(AppStrings::Receipt_image_not_fit, enumName(image.slot) + u": " + image.reason);
    // The printer choice, the theme and the new-ticket flag are set last, once the session
    // language and paper are in place.
    PrinterManagement::restorePrinterChoice(session, context->preferences);
    session.isDark.setValue(context->preferences.checkThemeState());
    session.isNewTicketAvailable.setValue(false);
    return context;
}

namespace {

// The system spooler is chosen when the code is compiled: winspool on Windows and CUPS everywhere
// else. Both are given the deployment's print job name.
std::unique_ptr<PrinterTransport> makeSpooler(const DeploymentConfig &deployment)
{
#ifdef Q_OS_WIN
    return std::make_unique<WinspoolTransport>(deployment.printJobName);
#else
    return std::make_unique<CupsTransport>(deployment.printJobName);
#endif
}

} // namespace

// The initialiser list reads this->cloud and this->deployment because the parameters with the same
// names have already been moved from by then. Each member receives only members declared above it.
AppContext::AppContext(const Paths &paths, CredentialStore &credentials, const Clock &clock,
                       DeploymentConfig deployment, std::unique_ptr<CloudConnection> cloud)
    : paths(paths)
    , clock(clock)
    , credentials(credentials)
    , deployment(std::move(deployment))
    , preferencesStore(paths.preferencesFile)
    , preferences(preferencesStore, credentials, session)
    , translator(session)
    , cloud(std::move(cloud))
    , boxes(paths.boxesFolder)
    , products(boxes, preferencesStore, session)
    , tickets(boxes, products, session)
    , authentication(this->cloud->accounts(), this->cloud->connection(), session, translator)
    , productService(this->cloud->backend(), session, preferences, translator)
    , ticketService(this->cloud->backend(), session, preferences, translator)
    , projectService(this->cloud->backend(), session, translator)
    , userProjectServices(this->cloud->backend(), session, translator)
    , pictures(this->cloud->backend(), this->cloud->objects(), session, translator)
    , feedback(this->cloud->backend(), session, translator)
    , failedTickets(preferences, session)
    , loginFlow({session, preferences, translator, notices, authentication, userProjectServices,
                 projectService, boxes, products, tickets, this->cloud->networkTime(),
                 this->deployment.supportAddress})
    , spooler(makeSpooler(this->deployment))
    , networkPrinter(std::make_unique<TcpTransport>())
    , bluetooth(std::make_unique<UnsupportedBluetoothPrinterService>())
    , printers(std::make_unique<PrinterManagement>(session, *spooler, *networkPrinter, *bluetooth))
    , ranking(products)
    , ticketUpload(ticketService)
    , ticketArchive(tickets, translator)
    , ticketCreation(session, clock, translator,
                     {ranking, ticketUpload, failedTickets, ticketArchive, *printers, notices})
    , pictureLoader(paths.cacheFolder)
{
    // Records lost to a damaged box file are worth more than a glance: a long notice.
    boxes.setDamageListener([this](const QString &name, const BoxFile::OpenReport &report) {
        // The listener captures this, so it relies on boxes being destroyed before notices and
        // translator, which the reverse declaration order ensures.
        notices.showNotice({this->translator.trans(AppStrings::Error), report.describeDamage(name),
                            20000, AppColors::redColor()});
    });
    m_backups.setMaxThreadCount(1);
}

AppContext::~AppContext() = default;

void AppContext::backUpDaily()
{
    // Sources, folder, time and version are plain values copied into the task, so the pool thread
    // reads no member of the context.
    const BackupSources sources {paths.dataFolder, paths.boxesFolder, paths.preferencesFile};
    const QString folder = Backup::chosenFolder(
        sources, preferencesStore.getString(Backup::folderPreference).value_or(QString()));
    // The clock gives milliseconds since the epoch, read as UTC, so the backup's day does not
    // depend on the machine's time zone.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(clock.currentMSecsSinceEpoch(), Qt::UTC);
    const QString version = QCoreApplication::applicationVersion();
    // Reading every file of the till takes a while: not on the interface thread. Boxes are
    // only read, so selling goes on meanwhile.
    // A backup that could not be made is told: the owner counts on it when a disk dies.
    const auto tell
        = [replies = &m_backupReplies, relay = &notices, t = &translator](QString error) {
              // The call is queued on m_backupReplies, which belongs to the thread that built the
              // context, so the notice is shown there and not on the pool thread. The pool is
              // declared after it and waits for its tasks when destroyed, so the task never
              // outlives that object.
              QMetaObject::invokeMethod(
                  replies,
                  [relay, t, error] {
                      relay->showNotice({t->trans(AppStrings::Error),
                                         u"The daily backup failed: " + error, 8000,
                                         AppColors::redColor()});
                  },
                  Qt::QueuedConnection);
          };
    m_backups.start([sources, folder, now, version, tell] {
        // A failure is logged and also shown as a notice; an empty result is not logged at all.
        const auto made = Backup::makeDaily(sources, folder, now, version);
        if (!made) {
            qWarning("Tillbook: the daily backup failed: %s", qUtf8Printable(made.error()));
            tell(made.error());
        } else if (!made->isEmpty()) {
            qInfo("Tillbook: backup made: %s", qUtf8Printable(*made));
        }
    });
}

SynchronisationParts AppContext::synchronisationParts()
{
    return {session, preferences, translator,    notices,        failedTickets,
            tickets, products,    ticketService, productService, userProjectServices};
}

// Each call builds a new run from references into this context, so the run must not outlive it.
std::unique_ptr<DataSynchronisation> AppContext::newSynchronisation()
{
    return std::make_unique<DataSynchronisation>(synchronisationParts());
}

} // namespace Tillbook
