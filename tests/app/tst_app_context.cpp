/*
 * Starts a whole AppContext on a temporary folder, with a manual clock, an in-memory credential
 * store and recorded notices, then drives it through the till's main flows. These cover a sale
 * online and offline up to logout, moving boxes from an older folder, recovering a damaged box,
 * start-up problems, daily backups and a restore kept off while the till runs. init gives every
 * test a fresh folder and context, and cleanup destroys the context. Some tests start a second
 * context on a folder of their own. run blocks on a coroutine task, so asynchronous service calls
 * read as plain calls.
 */
#include "app_context.h"
#include "backup_archive.h"
#include "cloud_path.h"
#include "embedded_backend.h"
#include "login_and_logout.h"
#include "memory_credential_store.h"
#include "recorded_notices.h"
#include "session/clock.h"
#include "store/user_boxes.h"

#include "prefs/preference_keys.h"
#include "receipt/ticket_paper_setting.h"

#include <QBuffer>
#include <QCoroTask>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Tillbook;

// AppStrings has to be a registered metatype to serve as a QTest data column and be read back with
// QFETCH.
Q_DECLARE_METATYPE(Tillbook::AppStrings)

namespace {

// Waits on the task with QCoro::waitFor, running an event loop until the task finishes, and
// returns the task's result.
template<typename T>
T run(QCoro::Task<T> &&task)
{
    return QCoro::waitFor(task);
}

} // namespace

// The whole till on the embedded backend, as the shop starts it, without its screens.
class TestAppContext : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // A new folder for each test. The old folder is deleted here, after cleanup has already
        // destroyed the context that used it.
        m_folder = std::make_unique<QTemporaryDir>();
        const AppContext::Paths paths = AppContext::Paths::inFolder(m_folder->path());
        // start returns either the context or an error text; the error is printed when the check
        // fails.
        auto started = AppContext::start(paths, m_credentials, m_clock);
        QVERIFY2(started, qPrintable(started.error()));
        m_context = std::move(*started);
        // The notices are redirected to the recorder, so tests read what the user would be told
        // from m_notices.shown.
        m_context->notices.setTarget(&m_notices);
    }

    void cleanup() { m_context.reset(); }

    void startsWithFirstRunValues()
    {
        const Session &session = m_context->session;
        // First-run values: "none" until a language is chosen, the dark theme, no waiting tickets,
        // the embedded backend and nobody signed in.
        QCOMPARE(session.currentLanguage, u"none"_qs);
        QVERIFY(session.isDark.value());
        QVERIFY(!session.isNewTicketAvailable.value());
        QVERIFY(m_context->cloud->isEmbedded());
        QVERIFY(!m_context->authentication.signInCheck());
    }

    void saleFromSignUpToLogout()
    {
        AppContext &till = *m_context;
        // A result code of 0 means success here; -1 below means refused.
        QCOMPARE(run(till.authentication.signUp(u"owner@shop.co"_qs, u"Shop@12345"_qs)).code, 0);
        auto outcome = run(till.loginFlow.signIn(u"owner@shop.co"_qs, u"Shop@12345"_qs, true));
        QCOMPARE(outcome.view, LoginFlow::View::Projects);
        const auto card = run(till.loginFlow.createProject(u"Corner shop"_qs));
        QVERIFY(card);
        QVERIFY(run(till.loginFlow.openProject(*card)));
        auto sync = till.newSynchronisation();
        // The synchronisation runs once the project is open. On failure the last recorded notice
        // is printed as the reason.
        QVERIFY2(run(sync->run()), qPrintable(lastNotice()));

        // A product, sold once online and once offline.
        Product tea;
        tea.id = u"P-1"_qs;
        tea.title = u"Tea"_qs;
        tea.sellPrice = 2.5;
        tea.isActive = true;
        tea.dateTime = QDateTime(QDate(2024, 5, 1), QTime(9, 0)); // the cloud takes whole records
        // The product is stored both in the cloud and in the local products box before it is sold.
        QCOMPARE(run(till.productService.addProductCloud(tea)).code, 0);
        QCOMPARE(run(till.products.addProduct(tea)).code, 0);

        till.session.saleBasket.add(tea);
        const auto online = run(till.ticketCreation.upTicket(true));
        QVERIFY(online);
        const QString owner = till.session.currentAccount->uid;
        // The ticket's cloud path is built from the project id, the signed-in account's uid and
        // the ticket id. The fetched document must exist and be non-empty.
        const auto uploaded = run(till.cloud->documents().getDocument(
            *CloudPath::ticket(card->project.id, owner, online->id)));
        QVERIFY(uploaded && *uploaded);
        QVERIFY(till.failedTickets.getList().isEmpty());

        // The embedded backend is made unreachable, as if the network were down. The second ticket
        // is still stored locally and its id is queued in failedTickets, which also sets
        // isNewTicketAvailable.
        setReachable(false);
        till.session.saleBasket.add(tea);
        const auto offline = run(till.ticketCreation.upTicket(true));
        QVERIFY(offline);
        QVERIFY(till.tickets.getTicket(offline->id).value()); // stored whatever the network
        QCOMPARE(till.failedTickets.getList(), QStringList {offline->id});
        QVERIFY(till.session.isNewTicketAvailable.value());

        // Logging out must first send the queue: refused while offline.
        QCOMPARE(run(upSaveTicketDuplicate(till.synchronisationParts())).code, -1);
        setReachable(true);
        QCOMPARE(run(upSaveTicketDuplicate(till.synchronisationParts())),
                 Result::success(u"Operation Done"_qs));
        QCOMPARE(run(logout(till.authentication, till.boxes, till.preferences, till.session)),
                 Result::success(u"Logout successfully"_qs));
        QVERIFY(!till.session.currentAccount);
    }

    void movesBoxesFromTheOldPlace()
    {
        // An earlier version's box in the documents folder, found by the next start.
        QTemporaryDir folder;
        const AppContext::Paths paths = AppContext::Paths::inFolder(folder.path());
        const QString name = u"uid_12345678_tickets"_qs;
        {
            // The inner scope destroys the old store, closing its box, before the new context
            // starts and moves the file.
            BoxStore old(paths.oldBoxesFolder);
            QVERIFY(run(old.openBox<Ticket>(name)).isSuccess());
            QList<std::pair<BoxKey, Ticket>> tickets;
            for (int index = 0; index < 20; ++index) {
                Ticket ticket;
                ticket.id = u"T-%1"_qs.arg(index);
                // Each ticket's total equals its index, so the last one, T-19, must read back
                // 19.0.
                ticket.totalPrice = index;
                tickets.append({ticket.id, ticket});
            }
            QVERIFY(run(old.box<Ticket>(name)->putAll(tickets)).isSuccess());
            run(old.closeBox(name));
        }
        // ignoreMessage both expects the "moved" log line and keeps it out of the test output.
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(u"Box \"%1\" moved"_qs.arg(name)));
        auto started = AppContext::start(paths, m_credentials, m_clock);
        QVERIFY2(started, qPrintable(started.error()));
        BoxStore &boxes = (*started)->boxes;
        // After start the boxes live in a "boxes" folder under the data folder, and the old folder
        // has no files left.
        QCOMPARE(boxes.directory(), QDir(paths.dataFolder).filePath(u"boxes"_qs));
        QVERIFY(run(boxes.openBox<Ticket>(name)).isSuccess());
        QCOMPARE(boxes.box<Ticket>(name)->size(), 20);
        QCOMPARE(boxes.box<Ticket>(name)->get(u"T-19"_qs)->totalPrice, 19.0);
        QVERIFY(QDir(paths.oldBoxesFolder).entryList(QDir::Files).isEmpty());
    }

    void damagedBoxNoticed()
    {
        // Damage in the middle of a box tells the user which box, what was lost and where
        // the file as it was is kept.
        AppContext &till = *m_context;
        // Notices from start-up are cleared, so only the damage notice is counted.
        m_notices.shown.clear();
        const QString name = u"uid_1_products"_qs;
        QByteArray frames;
        // Three product frames are encoded with the same framing the store uses and written
        // straight into the box directory before the box is opened.
        for (const QString &id : {u"P-1"_qs, u"P-2"_qs, u"P-3"_qs}) {
            Product product;
            product.id = id;
            BoxFrames::append(frames, BoxKey(id), [&product](ByteWriter &writer) {
                writeProductValue(writer, product);
            });
        }
        // One bit of byte 12 is flipped. The expected size of 2 means recovery drops one of the
        // three products and still opens the box.
        frames[12] = char(frames[12] ^ 0x01);
        QFile file(QDir(till.boxes.directory()).filePath(name + BoxFile::frameExtension));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(frames) == frames.size());
        file.close();
        QTest::ignoreMessage(QtInfoMsg, "Recovering corrupted box.");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"was damaged"_qs));
        QVERIFY(run(till.boxes.openBox<Product>(name)).isSuccess());
        QCOMPARE(till.boxes.box<Product>(name)->size(), 2);
        QCOMPARE(m_notices.shown.size(), 1);
        const QString message = m_notices.shown.constFirst().message;
        // The notice must name the box and the path of the damaged copy reported by openReport.
        QVERIFY2(message.contains(name)
                     && message.contains(till.boxes.box<Product>(name)->openReport().damagedCopy),
                 qPrintable(message));
    }

    // What start-up finds wrong waits for the window's notices rather than the console only.
    void startUpProblemsAreTold_data()
    {
        QTest::addColumn<bool>("unreadableSettings");
        QTest::addColumn<AppStrings>("told");
        // Two start-up problems: a preferences file that cannot be read, and a receipt logo wider
        // than the paper. Each must come out as one red notice whose text starts with the matching
        // translated string.
        QTest::newRow("settings file unreadable") << true << AppStrings::Settings_not_readable;
        QTest::newRow("receipt logo wider than the paper")
            << false << AppStrings::Receipt_image_not_fit;
    }

    void startUpProblemsAreTold()
    {
        QFETCH(bool, unreadableSettings);
        QFETCH(AppStrings, told);
        QTemporaryDir folder;
        const AppContext::Paths paths = AppContext::Paths::inFolder(folder.path());
        QVERIFY(QDir().mkpath(QFileInfo(paths.preferencesFile).path()));
        // The unreadable case needs /proc/self/mem to exist and is skipped otherwise.
        if (unreadableSettings && !QFileInfo::exists(u"/proc/self/mem"_qs))
            QSKIP("needs symbolic links and /proc");
        if (unreadableSettings) {
            // Reading a process's memory at offset 0 fails with an I/O error.
            QVERIFY(QFile::link(u"/proc/self/mem"_qs, paths.preferencesFile));
        } else {
            // A 600-dot-wide one-bit logo, wider than the 558 dots the paper comment gives, saved
            // as PNG into the receipt settings before start.
            QImage logo(600, 10, QImage::Format_Mono);
            logo.fill(0);
            QByteArray file;
            QBuffer buffer(&file);
            QVERIFY(buffer.open(QIODevice::WriteOnly) && logo.save(&buffer, "PNG"));
            TicketPaperSetting paper; // 80 mm: 558 dots
            paper.logoImageIsActive = true;
            paper.logoImageBytes = file;
            PreferencesStore store(paths.preferencesFile);
            QVERIFY(store.setString(PreferenceKeys::ticketPaperSetting, paper.toJson()));
        }
        if (unreadableSettings)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"cannot read the pref"_qs));
        auto started = AppContext::start(paths, m_credentials, m_clock);
        QVERIFY2(started, qPrintable(started.error()));
        AppContext &till = **started;
        RecordedNotices notices;
        // The target is set only after start, yet one notice must arrive at once: start-up notices
        // are held until a target exists.
        till.notices.setTarget(&notices);
        QCOMPARE(notices.shown.size(), 1);
        QVERIFY2(notices.shown.first().message.startsWith(till.translator.trans(told)),
                 qPrintable(notices.shown.first().message));
        QCOMPARE(notices.shown.first().background, AppColors::redColor());
        if (unreadableSettings) {
            // With the unreadable file, saving the theme fails and the symbolic link is left in
            // place rather than replaced.
            QVERIFY(!till.preferences.saveThemeState(false));
            QVERIFY(QFileInfo(paths.preferencesFile).isSymLink());
        } else {
            // The logo that does not fit is switched off and its bytes cleared in the session.
            QVERIFY(!till.session.ticketPaperSetting.logoImageIsActive);
            QVERIFY(!till.session.ticketPaperSetting.logoImageBytes);
        }
        // The recorder is a local declared after the context, so it is destroyed first. Detaching
        // it here keeps the context from holding a pointer to it.
        till.notices.setTarget(nullptr);
    }

    void backsUpOnceADay_data()
    {
        QTest::addColumn<bool>("folderChosen");
        QTest::addColumn<int>("daysBetween");
        QTest::addColumn<int>("backups");
        // Same day gives one archive; a day later gives two, whether in the default or the chosen
        // folder.
        QTest::newRow("twice the same day") << false << 0 << 1;
        QTest::newRow("on the next day") << false << 1 << 2;
        QTest::newRow("into the chosen folder") << true << 1 << 2;
    }

    void backsUpOnceADay()
    {
        QFETCH(bool, folderChosen);
        QFETCH(int, daysBetween);
        QFETCH(int, backups);
        const AppContext::Paths &paths = m_context->paths;
        const BackupSources sources {paths.dataFolder, paths.boxesFolder, paths.preferencesFile};
        // Without a chosen folder the backups go where Backup::defaultFolder says for these
        // sources. Otherwise the chosen folder is stored under the folder preference.
        const QString folder = folderChosen ? m_folder->filePath(QStringLiteral("usb"))
                                            : Backup::defaultFolder(sources);
        if (folderChosen)
            QVERIFY(m_context->preferencesStore.setString(Backup::folderPreference, folder));
        m_context->backUpDaily();
        // Days are turned into milliseconds in 64-bit arithmetic: one day is 86,400,000 ms.
        m_clock.advance(qint64(daysBetween) * 24 * 3600 * 1000);
        m_context->backUpDaily();
        m_context.reset(); // waits for the backups
        QCOMPARE(Backup::list(folder).size(), backups);
    }

    void restoreWaitsUntilTheTillCloses()
    {
        // A till on its login page has no box open: its own lock still keeps a restore off.
        const AppContext::Paths &paths = m_context->paths;
        const BackupSources sources {paths.dataFolder, paths.boxesFolder, paths.preferencesFile};
        const QString archive = m_folder->filePath(QStringLiteral("backup.tar"));
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QVERIFY(Backup::make(sources, archive, now, QStringLiteral("1.0.0")));
        // The live context's own lock makes the restore answer InUse with its fixed message, and
        // nothing is moved aside.
        const Backup::Restored refused = Backup::restore(sources, archive, now);
        QCOMPARE(refused.status, Backup::Restored::Status::InUse);
        QCOMPARE(refused.message, QStringLiteral("the till is running: close it first"));
        QVERIFY(refused.asideFolder.isEmpty());

        // Once the context is destroyed, the same archive restores.
        m_context.reset();
        QCOMPARE(Backup::restore(sources, archive, now).status, Backup::Restored::Status::Restored);
    }

    void failedBackupIsTold()
    {
        // The chosen folder cannot be made: a file stands where its parent should be.
        QFile blocker(m_folder->filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // The preferred folder lies under a plain file, so it can never be created.
        QVERIFY(m_context->preferencesStore.setString(Backup::folderPreference,
                                                      blocker.fileName() + u"/backups"));
        m_context->backUpDaily();
        // The backup runs in the background, so the check polls until the failure notice arrives,
        // then checks its title is the translated "Error".
        QTRY_VERIFY(lastNotice().startsWith(u"The daily backup failed: "));
        QCOMPARE(m_notices.shown.last().title, m_context->translator.trans(AppStrings::Error));
    }

private:
    // Switches the embedded backend's reachability, which makes cloud calls fail or succeed.
    void setReachable(bool reachable) { m_context->cloud->embedded()->setReachable(reachable); }
    QString lastNotice() const
    {
        // An empty string when nothing was shown, so the failure messages above still print.
        return m_notices.shown.isEmpty() ? QString() : m_notices.shown.last().message;
    }

    // Time moves only when a test advances this clock, which makes "same day" and "next day"
    // exact.
    ManualClock m_clock {QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC)};
    MemoryCredentialStore m_credentials;
    RecordedNotices m_notices;
    std::unique_ptr<QTemporaryDir> m_folder;
    // Declared last, so it is destroyed before the folder and the other members it was given.
    std::unique_ptr<AppContext> m_context;
};

QTEST_GUILESS_MAIN(TestAppContext)
#include "tst_app_context.moc"
