#include "app_context.h"
#include "keychain_credential_store.h"
#include "screens/till_window.h"
#include "session/clock.h"

#include "screens/login_page.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QStyleFactory>

#include <cstdio>

using namespace Tillbook;

namespace {

// For the start-up benchmark (TILLBOOK_QUIT_WHEN_DRAWN set): once the login form has been
// painted, says "drawn" on the standard output and ends the program. The benchmark stops its
// clock at that line: how long the program takes to end is not what a user waits for.
class QuitWhenLoginDrawn : public QObject
{
public:
    explicit QuitWhenLoginDrawn(const TillWindow &window)
        : m_window(window)
    { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_drawn && event->type() == QEvent::Paint && m_window.loginPage()
            && m_window.loginPage()->view() == LoginPage::Form
            && m_window.loginPage()->isAncestorOf(qobject_cast<QWidget *>(watched))) {
            m_drawn = true;
            // Posted: the rest of the frame is painted and shown first. Ahead of the work
            // already queued for after the frame, which the user does not wait for.
            QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::HighEventPriority);
        }
        return QObject::eventFilter(watched, event);
    }

    void customEvent(QEvent *) override
    {
        std::fputs("drawn\n", stdout);
        std::fflush(stdout);
        QCoreApplication::quit();
    }

private:
    const TillWindow &m_window;
    bool m_drawn = false;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tillbook"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tillbook"));
    QApplication::setApplicationVersion(QStringLiteral(TILLBOOK_VERSION));
    // Desktops match the running window to its launcher entry by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tillbook.Tillbook"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    // --help and --version answer and end before any file or keyring is touched.
    QCommandLineParser options;
    options.setApplicationDescription(
        QStringLiteral("Tillbook: point of sale and stock keeping for small shops. Data, settings "
                       "and backups live in the user's data and configuration folders."));
    options.addHelpOption();
    options.addVersionOption();
    options.process(application);

    KeychainCredentialStore credentials;
    SystemClock clock;
    auto started = AppContext::start(AppContext::Paths::standard(), credentials, clock);
    if (!started) {
        std::fprintf(stderr, "Tillbook cannot start: %s\n", qUtf8Printable(started.error()));
        return 1;
    }
    AppContext &till = **started;

    TillWindow window(till, QApplication::applicationVersion());
    window.resize(1024, 700);
    window.show();
    QuitWhenLoginDrawn quitWhenDrawn(window);
    if (qEnvironmentVariableIsSet("TILLBOOK_QUIT_WHEN_DRAWN"))
        application.installEventFilter(&quitWhenDrawn);
    return application.exec();
}
