#pragma once

#include "i18n/language_controller.h"
#include "notifier.h"
#include "receipt/ticket_paper_setting.h"
#include "records/account.h"
#include "records/local_user.h"
#include "records/product.h"
#include "records/project.h"
#include "selling/basket.h"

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
    // The signed-in account; nothing while nobody is signed in.
    std::optional<Account> currentAccount;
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

    // The two baskets live for the whole run; nothing but selling empties them.
    Basket saleBasket;
    Basket purchaseBasket;

    // Tickets wait in the upload queue: the user panel shows it.
    Notifier<bool> isNewTicketAvailable {false};
    // A printer is chosen (or connected) and where receipts go: an installed printer's name, or
    // a network printer's address when the technology is "Tcp_Ip".
    Notifier<bool> connected {false};
    QString cablePrinterName;
    // The chosen printer as people know it: the installed printer's name, or the name given to
    // the network printer. The user panel shows it.
    QString printerName;
    QString printerTechnology = QStringLiteral("Custom_Ticket");

    // How receipts are printed: loaded at start-up, changed only by the printer settings dialog.
    // One per installation, so logging out or switching projects keeps it.
    TicketPaperSetting ticketPaperSetting;

    // Memberships of the project's other users.
    QList<UserProject> otherUserData;

    PulseNotifier refreshDashboard;
    PulseNotifier refreshTableCashier;
    PulseNotifier refreshTableTicket;
};

} // namespace Tillbook
