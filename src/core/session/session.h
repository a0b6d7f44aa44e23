#pragma once

#include "i18n/language_controller.h"
#include "notifier.h"
#include "records/local_user.h"
#include "records/product.h"
#include "records/project.h"

#include <QList>
#include <QString>

#include <optional>

namespace Tillbook {

// The process-wide state the screens and services share: who is signed in, which project is
// open, the theme and language, and the notifiers that ask screens to reload. Made once in
// main and passed by reference; a test builds its own.
class Session
{
public:
    // Sign-in values: set when a project is entered, cleared at logout.
    std::optional<LocalUser> currentLocalUser;
    std::optional<UserProject> currentMembership;
    std::optional<Project> currentProject;
    // Account uid + "_" + project id: names the boxes and the per-project preferences.
    QString boxPrefix;

    // The saved language code, "none" until the user chooses one.
    QString currentLanguage = QStringLiteral("none");
    LanguageController languageController;
    Notifier<bool> isDark {true};

    // Active products in saved-rank order, as the sale screens offer them.
    QList<Product> products;
    // Every product, newest first.
    QList<Product> allProducts;
    // The product page's list.
    Notifier<QList<Product>> searchQuery;

    // Memberships of the project's other users.
    QList<UserProject> otherUserData;

    PulseNotifier refreshDashboard;
    PulseNotifier refreshTableCashier;
    PulseNotifier refreshTableTicket;
};

} // namespace Tillbook
