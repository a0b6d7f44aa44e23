#include "app_context.h"
#include "keychain_credential_store.h"
#include "screens/till_window.h"
#include "session/clock.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QStyleFactory>

#include <cstdio>

using namespace Tillbook;

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tillbook"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tillbook"));
    QApplication::setApplicationVersion(QStringLiteral(TILLBOOK_VERSION));
    // Desktops match the running window to its launcher entry by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tillbook.Tillbook"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/assets/images/logo_square.png")));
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
    return application.exec();
}
