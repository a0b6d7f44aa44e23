#include "app_context.h"
#include "keychain_credential_store.h"
#include "screens/till_window.h"
#include "session/clock.h"

#include <QApplication>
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
    QGuiApplication::setDesktopFileName(QStringLiteral("tillbook"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/assets/images/logo_square.png")));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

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
