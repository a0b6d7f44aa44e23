#include "app_context.h"
#include "cloud_path.h"
#include "embedded_backend.h"
#include "login_and_logout.h"
#include "memory_credential_store.h"
#include "recorded_notices.h"
#include "session/clock.h"
#include "store/user_boxes.h"

#include <QCoroTask>
#include <QTemporaryDir>
#include <QTest>

using namespace Tillbook;

namespace {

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
        m_folder = std::make_unique<QTemporaryDir>();
        const AppContext::Paths paths = AppContext::Paths::inFolder(m_folder->path());
        auto started = AppContext::start(paths, m_credentials, m_clock);
        QVERIFY2(started, qPrintable(started.error()));
        m_context = std::move(*started);
        m_context->notices.setTarget(&m_notices);
    }

    void cleanup() { m_context.reset(); }

    void startsWithFirstRunValues()
    {
        const Session &session = m_context->session;
        QCOMPARE(session.currentLanguage, u"none"_qs);
        QVERIFY(session.isDark.value());
        QVERIFY(!session.isNewTicketAvailable.value());
        QVERIFY(m_context->cloud->isEmbedded());
        QVERIFY(!m_context->authentication.signInCheck());
    }

    void saleFromSignUpToLogout()
    {
        AppContext &till = *m_context;
        QCOMPARE(run(till.authentication.signUp(u"owner@shop.co"_qs, u"Shop@12345"_qs)).code, 0);
        auto outcome = run(till.loginFlow.signIn(u"owner@shop.co"_qs, u"Shop@12345"_qs, true));
        QCOMPARE(outcome.view, LoginFlow::View::Projects);
        const auto card = run(till.loginFlow.createProject(u"Corner shop"_qs));
        QVERIFY(card);
        QVERIFY(run(till.loginFlow.openProject(*card)));
        auto sync = till.newSynchronisation();
        QVERIFY2(run(sync->run()), qPrintable(lastNotice()));

        // A product, sold once online and once offline.
        Product tea;
        tea.id = u"P-1"_qs;
        tea.title = u"Tea"_qs;
        tea.sellPrice = 2.5;
        tea.isActive = true;
        tea.dateTime = QDateTime(QDate(2024, 5, 1), QTime(9, 0)); // the cloud takes whole records
        QCOMPARE(run(till.productService.addProductCloud(tea)).code, 0);
        QCOMPARE(run(till.products.addProduct(tea)).code, 0);

        till.session.saleBasket.add(tea);
        const auto online = run(till.ticketCreation.upTicket(true));
        QVERIFY(online);
        const QString owner = till.session.currentAccount->uid;
        const auto uploaded = run(till.cloud->documents().getDocument(
            *CloudPath::ticket(card->project.id, owner, online->id)));
        QVERIFY(uploaded && *uploaded);
        QVERIFY(till.failedTickets.getList().isEmpty());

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

private:
    void setReachable(bool reachable) { m_context->cloud->embedded()->setReachable(reachable); }
    QString lastNotice() const
    {
        return m_notices.shown.isEmpty() ? QString() : m_notices.shown.last().message;
    }

    ManualClock m_clock {QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC)};
    MemoryCredentialStore m_credentials;
    RecordedNotices m_notices;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<AppContext> m_context;
};

QTEST_GUILESS_MAIN(TestAppContext)
#include "tst_app_context.moc"
