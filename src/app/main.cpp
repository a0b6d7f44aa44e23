#include "i18n/translator.h"
#include "keychain_credential_store.h"
#include "prefs/app_preferences.h"
#include "prefs/preferences_store.h"
#include "session/session.h"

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

    Session session;
    PreferencesStore store(PreferencesStore::defaultFilePath());
    KeychainCredentialStore credentials;
    AppPreferences preferences(store, credentials, session);

    // Without the English table no screen can be labelled: start-up stops here.
    Translator translator(session);
    QString error;
    if (!translator.loadLoginTrans(&error)) {
        std::fprintf(stderr, "Tillbook cannot start: %s\n", qUtf8Printable(error));
        return 1;
    }
    session.currentLanguage = preferences.getLanguage();
    session.isDark.setValue(preferences.checkThemeState());
    session.languageController.changeLanguage(session.currentLanguage);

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
