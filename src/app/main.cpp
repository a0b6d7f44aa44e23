#include "app_context.h"
#include "keychain_credential_store.h"
#include "session/clock.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QStyleFactory>

#include <cstdio>

using namespace Tillbook;

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tillbook"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tillbook"));
    QApplication::setApplicationVersion(QStringLiteral(TILLBOOK_VERSION));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    KeychainCredentialStore credentials;
    SystemClock clock;
    auto started = AppContext::start(AppContext::Paths::standard(), credentials, clock);
    if (!started) {
        std::fprintf(stderr, "Tillbook cannot start: %s\n", qUtf8Printable(started.error()));
        return 1;
    }
    AppContext &till = **started;
    Session &session = till.session;

    // The screens come in later steps; until then the window only names the program.
    QMainWindow window;
    auto *name = new QLabel(QStringLiteral("Tillbook"), &window);
    name->setAlignment(Qt::AlignCenter);
    QFont font = name->font();
    font.setPointSize(28);
    font.setBold(true);
    name->setFont(font);
    window.setCentralWidget(name);
    window.setLayoutDirection(session.languageController.isArabic() ? Qt::RightToLeft
                                                                    : Qt::LeftToRight);
    window.resize(1024, 700);
    window.show();
    return application.exec();
}
