// Renders the application's screens to PNG files for checking by eye:
// `tillbook-screenshots DIR` writes DIR/<look>/<screen>.png for the looks dark, light and
// arabic. The till runs for real on a private embedded backend in a temporary folder.
#include "app_context.h"
#include "cups_server.h"
#include "embedded_backend.h"
#include "i18n/app_localizations.h"
#include "images/picture_source.h"
#include "kit/date_picker.h"
#include "kit/dialogs.h"
#include "kit/menu_selectable_text.h"
#include "kit/password.h"
#include "kit/screenshot.h"
#include "kit/simple_button.h"
#include "kit/simple_input.h"
#include "kit/switch_button.h"
#include "kit/theme.h"
#include "kit/toast.h"
#include "memory_credential_store.h"
#include "open_dialog.h"
#include "screens/account_dialogs.h"
#include "screens/alert_async_data.h"
#include "screens/cashiers/alert_add_new_cashier.h"
#include "screens/cashiers/cashier_page.h"
#include "screens/catalogue/alert_add_new_product.h"
#include "screens/catalogue/alert_select_type_image.h"
#include "screens/catalogue/my_image_picker.h"
#include "screens/catalogue/product_import_dialog.h"
#include "screens/catalogue/product_page.h"
#include "screens/catalogue/product_table.h"
#include "screens/catalogue/select_image.h"
#include "screens/dashboard/dashboard_page.h"
#include "screens/dashboard/summary_preview.h"
#include "screens/home_dialogs.h"
#include "screens/home_page.h"
#include "screens/login_page.h"
#include "screens/printer/alert_select_printer.h"
#include "screens/printer/cable_printer_page.h"
#include "screens/printer/custom_ticket_page.h"
#include "screens/printer/image_card.h"
#include "screens/printer/network_printer_page.h"
#include "screens/printer/other_data_widget.h"
#include "screens/printer/printer_list.h"
#include "screens/project_table.h"
#include "screens/right_menu.h"
#include "screens/selling/keypad.h"
#include "screens/selling/select_product.h"
#include "screens/selling/sell_buy_table.h"
#include "screens/selling/selling_page.h"
#include "screens/tickets/ticket_page.h"
#include "screens/tickets/ticket_table.h"
#include "screens/till_window.h"
#include "screens/user_panel.h"
#include "selling/scan_sounds.h"
#include "session/clock.h"
#include <QCalendarWidget>

#include <QApplication>
#include <QBuffer>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdio>
#include <functional>

using namespace Tillbook;

namespace {

// The three looks that main runs: name becomes the subfolder the shots go to, isDark is both saved
// as the theme preference and set on the session, and language is saved as the till's chosen
// language.
struct Look
{
    QString name;
    bool isDark;
    QString language;
};

// Polls done until it holds or the time runs out, pumping the event loop between checks so the
// screens' timers, signals and asynchronous loads can progress; returns true as soon as done
// holds, even on the first check, and false once the deadline passes with done still false.
bool waitUntil(const std::function<bool()> &done, int milliseconds = 10000)
{
    // The deadline starts counting at construction, so a call with 2000 gives the condition two
    // seconds from now.
    QDeadlineTimer deadline(milliseconds);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        // Each pass processes events for at most 20 ms before done is checked again, so a
        // condition that turns true is noticed within about that much time.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Callable that saves one PNG per call under a look's folder and remembers whether any step went
// wrong; shootLook reads failed() at its end to decide the process's exit code.
class Shooter
{
public:
    // folder is the look's folder, such as DIR/dark, so a later call with "login-form" writes
    // DIR/dark/login-form.png.
    Shooter(QString folder)
        : m_folder(std::move(folder))
    { }

    // keepToasts is passed true only for shots whose subject is the notice itself, such as a
    // failed scan, a failed sync or the toast shot.
    void operator()(QWidget *window, const QString &name, bool keepToasts = false)
    {
        // Notices of earlier steps would cover the screen looked at.
        if (!keepToasts) {
            // Dismissing here means a notice raised by one step cannot cover the next screen shot.
            for (Toast *toast : ToastHost::of(window)->toasts())
                toast->dismiss();
        }
        QString error;
        // Screenshot::save fills error when it returns false; the message goes to stderr and the
        // look is marked failed, but the following shots still run.
        if (!Screenshot::save(window, m_folder + u'/' + name + u".png", &error)) {
            std::fprintf(stderr, "%s\n", qUtf8Printable(error));
            m_failed = true;
        }
    }
    // Records a step that could not be reached; callers usually return right after it, so only the
    // rest of that group of shots is lost while later groups still run.
    void fail(const char *what)
    {
        // The look's folder prefixes the message so failures of the dark, light and arabic runs
        // can be told apart in one log.
        std::fprintf(stderr, "%s: %s\n", qUtf8Printable(m_folder), what);
        m_failed = true;
    }
    // Read once per look, after all its groups have run.
    bool failed() const { return m_failed; }

private:
    QString m_folder;
    bool m_failed = false;
};

// Starts a till whose files all live inside folder, then applies the look's theme and the given
// language to both the saved preferences and the live session, so the window built afterwards
// starts in that look.
std::unique_ptr<AppContext> startTill(const QTemporaryDir &folder, CredentialStore &credentials,
                                      const Clock &clock, const Look &look,
                                      const QString &savedLanguage)
{
    const AppContext::Paths paths = AppContext::Paths::inFolder(folder.path());
    // started carries either the context or an error text; on error nullptr is returned and the
    // caller turns it into a "start" failure.
    auto started = AppContext::start(paths, credentials, clock);
    if (!started) {
        std::fprintf(stderr, "cannot start: %s\n", qUtf8Printable(started.error()));
        return nullptr;
    }
    std::unique_ptr<AppContext> till = std::move(*started);
    // The value "none" leaves the language unsaved, which is what makes the first-launch language
    // dialog appear; the session still receives "none" as its current language.
    if (savedLanguage != u"none")
        till->preferences.saveLanguage(savedLanguage);
    till->session.currentLanguage = savedLanguage;
    // The theme is saved as well as set on the session, so anything that reads the preference
    // later agrees with what is on screen.
    till->preferences.saveThemeState(look.isDark);
    till->session.isDark.setValue(look.isDark);
    return till;
}

// Pictures for the product cards without a network: "file:" addresses are drawn at once, one
// address stays loading and any other fails, so every state of a card shows.
class DrawnPictures : public PictureSource
{
public:
    // The answer is chosen from the address alone: an address ending in loading.png stays Loading,
    // one not starting with "file:" is Failed, and any "file:" address is drawn at the requested
    // size, so a card asking for 600x600 gets a 600x600 image without rescaling.
    Picture picture(const QString &address, const QSize &size) override
    {
        if (address.endsWith(u"loading.png"))
            return {Status::Loading, {}};
        if (!address.startsWith(u"file:"))
            return {Status::Failed, {}};
        // A premultiplied ARGB image of exactly the requested size; the gradient then covers it
        // completely.
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        QLinearGradient sky(0, 0, 0, size.height());
        sky.setColorAt(0, QColor(0x7A, 0xC4, 0xF0));
        sky.setColorAt(1, QColor(0xF6, 0xE2, 0xA8));
        painter.fillRect(image.rect(), sky);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x3C, 0x8D, 0x2F));
        // The ellipse is centred at half the width and 62% of the height; for 600x600 its centre
        // is (300, 372) with radii 180 and 168.
        painter.drawEllipse(QPointF(size.width() * 0.5, size.height() * 0.62), size.width() * 0.3,
                            size.height() * 0.28);
        return {Status::Ready, image};
    }
};

// A small shop: products in every stock state (plenty, low, none, inactive), some titles too
// long for a card, one Arabic; purchases and sales through the ticket store.
void seedCatalogue(AppContext &till)
{
    // One row of the seed: bought and sold become one buy ticket and one sell ticket for the
    // product, and a zero quantity produces no ticket.
    struct Item
    {
        // char16_t literals so the Arabic title is kept as UTF-16 and read with
        // QString::fromUtf16.
        const char16_t *title;
        UnitType unit;
        double buy;
        double sell;
        const char16_t *barcode;
        bool active;
        double bought;
        double sold;
    };
    // Quantities set each stock state: Fresh Milk bought 30 and sold 27.5 leaves 2.5, Couscous Fin
    // has no trade at all, and Soap Bars x6 and Green Tea are inactive.
    const Item items[] = {
        {u"Extra Virgin Olive Oil 1L", UnitType::liter, 48.5, 59.9, u"6111245780012", true, 40, 12},
        {u"Fresh Milk", UnitType::liter, 6.2, 7.5, u"6111000123457", true, 30, 27.5},
        {u"Sugar 1kg", UnitType::kg, 9, 11, u"AB-1029", true, 20, 15},
        {u"\u0634\u0627\u064A \u0623\u062E\u0636\u0631", UnitType::box, 14, 18.5, u"none", true, 12,
         2},
        {u"Couscous Fin", UnitType::kg, 12, 15, u"6130000000019", true, 0, 0},
        {u"Soap Bars x6", UnitType::piece, 20, 26, u"none", false, 10, 3},
        {u"Dates Medjool Premium Box", UnitType::box, 60, 85, u"DT-77", true, 8, 3},
        {u"Green Tea", UnitType::box, 11, 14, u"6119999", false, 0, 0},
    };
    // Three cards show a picture, one waiting and one whose address failed.
    const QStringList pictures {u"file:///shop/olive-oil.png"_qs, u"file:///shop/milk.png"_qs,
                                QString(), u"http://127.0.0.1:9/loading.png"_qs,
                                u"http://127.0.0.1:9/missing.png"_qs};
    // Collected first and written in two awaited batches at the end.
    QList<Product> products;
    QList<Ticket> tickets;
    // Thirty days back, so every seeded ticket falls inside the ticket page's 31-day start and the
    // 40-day query used later.
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-30);
    // Index into items and pictures; also spaces product ids and dates one minute apart.
    int number = 0;
    for (const Item &item : items) {
        Product product;
        // Ids derive from start plus one minute per product, so the third product gets start plus
        // 120000 ms and no two seeded products share an id.
        product.id = u"P-%1"_qs.arg(start.toMSecsSinceEpoch() + number * 60000);
        product.title = QString::fromUtf16(item.title);
        product.unit = item.unit;
        product.buyPrice = item.buy;
        product.sellPrice = item.sell;
        product.barcode = QString::fromUtf16(item.barcode);
        product.isActive = item.active;
        // QStringList::value returns an empty string past the list's five entries, so the sixth
        // product onwards has no picture address.
        product.imageUrl = pictures.value(number);
        // Stock is left at zero here; the tickets below carry the quantities bought and sold.
        product.stock = 0;
        // One minute apart, so ordering by date gives the order of the items array.
        product.dateTime = start.addSecs(number * 60);
        product.updatedAt = product.dateTime;
        products.append(product);
        // Each product yields a buy pair and then a sell pair, so a product's buy ticket always
        // comes before its sell ticket.
        for (const auto &[operation, quantity] :
             {std::pair {OperationType::buy, item.bought}, {OperationType::sell, item.sold}}) {
            // Skips zero quantities: Couscous Fin and Green Tea end up with no tickets.
            if (quantity <= 0)
                continue;
            Ticket ticket;
            // tickets.size() grows by one per ticket, so ids stay distinct across all products;
            // the third ticket made gets start plus 2001 ms.
            ticket.id = u"T-%1"_qs.arg(start.toMSecsSinceEpoch() + tickets.size() * 1000 + 1);
            // An hour after the products, one second apart, so tickets sort in creation order.
            ticket.dateTime = start.addSecs(3600 + tickets.size());
            ticket.updatedAt = ticket.dateTime;
            ticket.operationType = operation;
            ticket.userId = u"owner"_qs;
            // A buy ticket carries the buy price and a sell ticket the sell price, each with the
            // whole quantity on one line.
            ticket.items.append({*product.id, enumName(item.unit), product.title,
                                 operation == OperationType::buy ? item.buy : item.sell, quantity});
            tickets.append(ticket);
        }
        ++number;
    }
    // Both writes are awaited synchronously, so the page reload that follows already sees the
    // products and their tickets.
    QCoro::waitFor(till.tickets.addOrUpdateTickets(tickets));
    QCoro::waitFor(till.products.addOrUpdateProducts(products));
}

// The product page: empty, then seeded, each filter, a search, a small window and a cashier.
void shootProducts(TillWindow &window, AppContext &till, Shooter &shoot)
{
    // The product group runs first among the groups because the catalogue it seeds is what the
    // picker, ticket, editor and selling shots show.
    HomePage *home = window.homePage();
    window.resize(1280, 760);
    home->selectEntry(u"Products"_qs);
    ProductPage *page = home->productPage();
    // The first load must finish, or the empty shot would capture the loading state instead of the
    // empty one.
    if (!waitUntil([&] { return !page->isLoading(); }))
        return shoot.fail("product page");
    // Taken before seeding, while the store holds no products.
    shoot(&window, u"products-empty"_qs);

    seedCatalogue(till);
    DrawnPictures pictures;
    // Set before the reload so cards draw through DrawnPictures; it is cleared at the end because
    // pictures is a local that dies with this function.
    page->setPictureSource(&pictures);
    page->loadProduct();
    shoot(&window, u"products-admin"_qs);
    // mid(1) skips the first filter, which the admin shot already shows; All is selected again
    // after the loop.
    for (const QString &filter : ProductPage::filters().mid(1)) {
        page->setFilter(filter);
        shoot(&window, u"products-filter-"_qs + filter);
    }
    page->setFilter(u"All"_qs);
    // Typing into the real line edit inside the search widget makes the page's own search handling
    // run, as it would for a user.
    QTest::keyClicks(page->searchInput()->findChild<QLineEdit *>(), u"oil"_qs);
    shoot(&window, u"products-search"_qs);
    // Ctrl+A then Backspace empties the search as a user would, before the reload.
    QTest::keyClick(page->searchInput()->findChild<QLineEdit *>(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(page->searchInput()->findChild<QLineEdit *>(), Qt::Key_Backspace);
    page->loadProduct();
    window.resize(900, 700);
    // At 900 px the grid drops to two columns; at 600 px the home page switches to its small
    // layout, waited for up to two seconds and shot either way.
    shoot(&window, u"products-two-columns"_qs);
    window.resize(600, 700);
    waitUntil([&] { return home->isSmallScreen(); }, 2000);
    shoot(&window, u"products-small"_qs);

    // The owner's membership is kept so it can be put back once the cashier shots are done.
    const UserProject owner = *till.session.currentMembership;
    UserProject cashier = owner;
    // A cashier without admin or add-product rights; the reload rebuilds the page under those
    // rights.
    cashier.isAdmin = false;
    cashier.canAddProduct = false;
    till.session.currentMembership = cashier;
    page->loadProduct();
    shoot(&window, u"products-cashier-small"_qs);
    window.resize(1280, 760);
    waitUntil([&] { return !home->isSmallScreen(); }, 2000);
    shoot(&window, u"products-cashier"_qs);
    // Restoring the owner keeps the later groups, which add and edit products, working as admin.
    till.session.currentMembership = owner;
    page->loadProduct();

    // The preview of an import: a new row, a refused one and an ignored column.
    QTemporaryDir importFolder;
    // The file uses semicolons and decimal commas; the colour column is the one the preview
    // ignores.
    QFile csv(importFolder.filePath(u"catalogue.csv"_qs));
    if (csv.open(QIODevice::WriteOnly)) {
        csv.write("title;unit;buyPrice;sellPrice;barcode;colour\nGreen tea;kg;1,5;2,25;;green\n"
                  "Black tea;piece;3;2;;black\nMint;box;1;1,5;;\n");
        csv.close();
    }
    // importFrom returns the preview dialog, or null when there is none to show; rejecting it
    // leaves the catalogue unchanged.
    if (QDialog *preview = page->importFrom(csv.fileName())) {
        shoot(&window, u"products-import-preview"_qs);
        preview->reject();
    }

    // A live theme switch repaints every card in the other theme.
    till.session.isDark.setValue(!till.session.isDark.value());
    shoot(&window, u"products-live-switched"_qs);
    till.session.isDark.setValue(!till.session.isDark.value());
    window.resize(1024, 700);
    home->selectEntry(u"Dashboard"_qs);
    // Cleared because pictures is destroyed when this function returns.
    page->setPictureSource(nullptr);
}

// The product editor: adding (empty, refused, small window), the two picture dialogs,
// editing a product with a picked picture, and the save on its way.
// The ticket page over the seeded month: wide and small with cancelled rows, the date picker
// open, and the print and cancel questions.
void shootTickets(TillWindow &window, AppContext &till, Shooter &shoot)
{
    // Ticket shots run after the catalogue seed, whose tickets are a month old.
    HomePage *home = window.homePage();
    window.resize(1280, 760);
    home->selectEntry(u"Tickets"_qs);
    // Found by type under the home page; failing here skips only the ticket shots.
    auto *page = home->findChild<TicketPage *>();
    if (!page)
        return shoot.fail("ticket page");
    // A 40-day range covers the seed's tickets, which start 30 days back.
    auto seeded = till.tickets.getTicketsBetween(QDateTime::currentDateTime().addDays(-40),
                                                 QDateTime::currentDateTime());
    // When the query fails, the page simply shows the tickets as stored.
    if (seeded) {
        // The seed leaves totals out; two tickets are cancelled.
        QList<Ticket> tickets = *seeded;
        // Totals are the sum of quantity times unit price; the Fresh Milk sell ticket gets 27.5 ×
        // 7.5 = 206.25.
        for (qsizetype index = 0; index < tickets.size(); ++index) {
            Ticket &ticket = tickets[index];
            ticket.totalPrice = 0;
            for (const TicketItem &item : std::as_const(ticket.items))
                ticket.totalPrice += item.quantity * item.unitPrice;
            // The second and fourth tickets in the returned order are marked cancelled; all the
            // rest are written back as not deleted.
            ticket.isDeleted = index == 1 || index == 3;
        }
        QCoro::waitFor(till.tickets.addOrUpdateTickets(tickets));
    }
    // 31 days back, so tickets seeded 30 days ago are in range.
    page->setStartDay(QDate::currentDate().addDays(-31));
    shoot(&window, u"tickets-wide"_qs);
    page->startPicker()->openCalendar();
    shoot(&window, u"tickets-date-picker"_qs);
    // The calendar opens in its own window; closing that window keeps it out of the following
    // shots.
    if (QWidget *calendar = page->startPicker()->calendar())
        calendar->window()->close();
    // The first ticket the table shows is the one the questions are asked about.
    const QList<Ticket> shown = page->table()->shownTickets();
    if (!shown.isEmpty()) {
        // oneClick and longClick return the question they open; each is closed without an answer,
        // so nothing is printed or cancelled.
        QWidget *question = page->oneClick(shown.first());
        shoot(&window, u"tickets-print-question"_qs);
        question->close();
        question = page->longClick(shown.first());
        shoot(&window, u"tickets-cancel-question"_qs);
        question->close();
    }
    window.resize(600, 760);
    waitUntil([&] { return home->isSmallScreen(); }, 2000);
    shoot(&window, u"tickets-small"_qs);
    window.resize(1280, 760);
    waitUntil([&] { return !home->isSmallScreen(); }, 2000);
}

// Runs after the ticket shots, so the catalogue is seeded and the product page already loaded.
void shootProductEditor(TillWindow &window, Shooter &shoot)
{
    HomePage *home = window.homePage();
    window.resize(1024, 700);
    home->selectEntry(u"Products"_qs);
    ProductPage *page = home->productPage();
    // The editor opens as a top-level dialog, which openDialog finds among the visible windows.
    page->addButton()->click();
    auto *editor = openDialog<AlertAddNewProduct>();
    if (!editor)
        return shoot.fail("product editor");
    shoot(&window, u"editor-add"_qs);
    // Saving the empty form produces the refused state the next shot shows.
    editor->saveButton()->click();
    shoot(&window, u"editor-error"_qs);
    // Each picture dialog is optional here: if it does not appear, its shot is skipped without
    // marking a failure.
    editor->imageBox()->click();
    if (auto *choice = openDialog<AlertSelectTypeImage>()) {
        shoot(&window, u"picture-source"_qs);
        choice->fromWebButton()->click();
    }
    if (auto *web = openDialog<AlertChoseImage>()) {
        shoot(&window, u"picture-from-web"_qs);
        web->reject();
    }
    // Cancelled before the resize so the small editor opens fresh at the small size.
    editor->cancelButton()->click();
    window.resize(600, 700);
    waitUntil([&] { return home->isSmallScreen(); }, 2000);
    page->addButton()->click();
    if (auto *small = openDialog<AlertAddNewProduct>()) {
        shoot(&window, u"editor-small"_qs);
        small->cancelButton()->click();
    }
    window.resize(1024, 700);
    waitUntil([&] { return !home->isSmallScreen(); }, 2000);

    // Edit the first card with a picture picked from a file.
    const QList<Product> shown = page->table()->productModel()->products();
    if (shown.isEmpty())
        return shoot.fail("no product to edit");
    // Emitting the page's own signal opens the editor in edit mode as a card would.
    Q_EMIT page->editRequested(shown.first());
    editor = openDialog<AlertAddNewProduct>();
    if (!editor)
        return shoot.fail("product editor in edit mode");
    QTemporaryDir pictureFolder;
    // Kept in a temporary folder that lives until this function returns, past the save below.
    const QString picture = pictureFolder.filePath(u"crate.png"_qs);
    // The address starts with "file:", so DrawnPictures draws it at 600x600 and the PNG is written
    // to disk for the picker.
    DrawnPictures().picture(u"file:crate.png"_qs, QSize(600, 600)).image.save(picture);
    editor->pickFromFile();
    // fileDialog may be null; when present, the file is selected and the dialog accepted as its
    // Open button would.
    if (QFileDialog *files = editor->picker()->fileDialog()) {
        files->selectFile(picture);
        static_cast<QDialog *>(files)->accept();
    }
    // Waits until the image box shows the picked file's preview before shooting.
    if (!waitUntil([&] { return editor->imageBox()->shows() == ProductImageBox::Shows::Preview; }))
        return shoot.fail("picked picture");
    shoot(&window, u"editor-edit-picture"_qs);
    // The picture is shrunk away from the window before it goes up: the save is caught on
    // its way.
    editor->saveButton()->click();
    // Checked right after the click: the shot is taken only if the save is still in progress at
    // that moment.
    if (editor->isSaving())
        shoot(&window, u"editor-saving"_qs);
    // The seeded products were never sent to the cloud, so the update is refused there and
    // the editor stays open with its notice.
    waitUntil([] { return openDialog<AlertAddNewProduct>() == nullptr; }, 3000);
    if (auto *still = openDialog<AlertAddNewProduct>())
        still->cancelButton()->click();
    home->selectEntry(u"Dashboard"_qs);
}

// The product picker over the seeded catalogue, two products in the sale basket: embedded as
// the sale page holds it, searched, and in its dialog over a small window.
void shootPicker(TillWindow &window, AppContext &till, Shooter &shoot)
{
    // One local source serves both the embedded picker and the dialog's picker.
    DrawnPictures pictures;
    Basket &basket = till.session.saleBasket;
    // The first two session products go into the sale basket; mid gives fewer if the session holds
    // fewer.
    for (const Product &product : till.session.products.mid(0, 2))
        basket.add(product);
    {
        // host and its picker live only in this block, so they are destroyed before the dialog
        // step; host copies the application's layout direction so the arabic look lays it out
        // right to left.
        QWidget host;
        host.setLayoutDirection(QGuiApplication::layoutDirection());
        auto *layout = new QHBoxLayout(&host);
        layout->setContentsMargins(10, 10, 10, 10);
        // Reparented to host by the layout, so destroying host also destroys the picker.
        auto *picker = new SelectProduct(till, true, SelectProduct::Mode::Embedded, &pictures);
        layout->addWidget(picker);
        host.resize(760, 560);
        host.show();
        // Shots wait for the picker's products to load, up to ten seconds.
        if (!waitUntil([&] { return picker->isLoaded(); }))
            return shoot.fail("picker");
        shoot(&host, u"picker-embedded"_qs);
        QTest::keyClicks(picker->searchInput()->findChild<QLineEdit *>(), u"oil"_qs);
        shoot(&host, u"picker-search"_qs);
    }
    window.resize(600, 700);
    // The picker dialog is opened over the 600 px window so it takes its small-window form.
    AlertSelectProduct *dialog = selectProductDialog(&window, till, {}, true);
    dialog->picker()->setPictureSource(&pictures);
    if (!waitUntil([&] { return dialog->picker()->isLoaded(); }))
        return shoot.fail("picker dialog");
    shoot(&window, u"picker-dialog"_qs);
    dialog->reject();
    // Emptying the basket keeps these two products out of the later sale shots.
    basket.clear();
    window.resize(1024, 700);
}

// The sale table as the sale page's column shows it: empty, then with pictures in every state
// and an inactive product, the keypad, the delete question and the notice of an unknown code;
// the stock table of a cashier who may not buy. Last of a look: its notices take the window's.
void shootSelling(AppContext &till, Shooter &shoot)
{
    // A ScanSounds that plays nothing, installed for these shots so the failed scan makes no
    // sound; it is uninstalled before silent goes out of scope.
    class Silent final : public ScanSounds
    {
        void play(ScanSound) override { }
    } silent;
    ScanSounds::install(&silent);
    DrawnPictures pictures;
    // A plain widget 350 px wide, standing in for the sale page's column around the table.
    QWidget window;
    window.resize(350, 700);
    auto *table = new SellBuyTable(till, true, 1);
    table->setPictureSource(&pictures);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(table);
    window.show();
    shoot(&window, u"sale-table-empty"_qs);

    // Read straight from the product store, so inactive products are among them.
    const QList<Product> products = till.products.getAllProducts().value();
    // Looks a product up by its seeded title; each title searched for below exists in
    // seedCatalogue.
    const auto find = [&products](const QString &title) {
        return *std::find_if(products.cbegin(), products.cend(),
                             [&title](const Product &each) { return each.title == title; });
    };
    // The inactive Soap Bars x6 and the Couscous Fin with no trade are among the five added,
    // alongside products that have pictures.
    for (const QString &title : {u"Soap Bars x6"_qs, u"Sugar 1kg"_qs, u"Fresh Milk"_qs,
                                 u"Couscous Fin"_qs, u"Extra Virgin Olive Oil 1L"_qs})
        addProductToSellBuyList(till.session, find(title), true);
    // Quantities are set by product id; 2.5 shows a fractional quantity for the milk, sold by the
    // liter.
    till.session.saleBasket.setQuantity(*find(u"Fresh Milk"_qs).id, 2.5);
    till.session.saleBasket.setQuantity(*find(u"Sugar 1kg"_qs).id, 12);
    table->reload();
    shoot(&window, u"sale-table"_qs);

    // The keypad opens for the second row; tapping 1, 2, comma and 5 enters 12,5 with a decimal
    // comma.
    table->editQuantity(1);
    if (auto *keypad = openDialog<AlertKeypad>()) {
        for (const QString &key : {u"1"_qs, u"2"_qs, u","_qs, u"5"_qs})
            keypad->keypad()->onKeyTap(key);
        shoot(&window, u"keypad"_qs);
        // Rejected, so the row keeps its quantity.
        keypad->reject();
    } else {
        shoot.fail("keypad");
    }
    // Asking to remove the first row opens a yes-no question; rejecting it keeps the row.
    table->askRemove(0);
    if (auto *question = openDialog<YesNoDialog>()) {
        shoot(&window, u"delete-question"_qs);
        question->reject();
    } else {
        shoot.fail("delete question");
    }
    // Notices go to a presenter over this local window only for the scan shot, and are detached
    // before the window is destroyed.
    ToastNoticePresenter toasts(&window);
    till.notices.setTarget(&toasts);
    // 999 matches no seeded barcode, so the scan fails and raises a notice.
    table->doSomething(u"999"_qs);
    shoot(&window, u"scan-failed"_qs, true);
    till.notices.setTarget(nullptr);

    // A cashier who may not buy, kept only for the stock table shot; the owner is restored after
    // it.
    UserProject cashier = *till.session.currentMembership;
    const UserProject owner = cashier;
    cashier.isAdmin = false;
    cashier.canBuy = false;
    till.session.currentMembership = cashier;
    QWidget stock;
    stock.resize(350, 500);
    // A second table built with false and 2 where the sale table used true and 1; it shows stock
    // for the cashier.
    auto *purchase = new SellBuyTable(till, false, 2);
    (new QVBoxLayout(&stock))->addWidget(purchase);
    stock.show();
    shoot(&stock, u"stock-table-cashier"_qs);
    till.session.currentMembership = owner;
    videTableAfterSellOrBuyDone(till.session, true);
    // Removes the silent sounds before silent goes out of scope at the end of this function.
    ScanSounds::install(nullptr);
}

// Picks a chooser's entry as a tap on it would, then lets the charts finish their animation.
void chooseOn(MenuSelectableText *chooser, const QString &choice)
{
    // buildMenu returns a new menu that this function deletes; the choice's index in choices() is
    // used as the action's index, so both lists must be in the same order, and a choice not found
    // triggers nothing.
    QMenu *menu = chooser->buildMenu();
    if (const qsizetype position = chooser->choices().indexOf(choice); position >= 0)
        menu->actions().at(position)->trigger();
    delete menu;
    // 300 ms lets the charts' animation end before the next shot.
    QTest::qWait(300);
}

// The dashboard: an empty period, today's hours and the week for everyone, the week per
// cashier with its legend, a small window, and the summary receipt's preview.
// The sale page with a basket and pictures, wide and small, and the stock page, as the home
// page shows them.
void shootSellingPages(TillWindow &window, AppContext &till, Shooter &shoot)
{
    // Both selling pages are fetched from the home page: the first is the sale page, the last the
    // stock page.
    HomePage *home = window.homePage();
    // Exactly two pages are expected; any other count skips this group.
    if (home->sellingPages().size() != 2)
        return shoot.fail("selling pages");
    DrawnPictures pictures;
    for (SellingPage *page : home->sellingPages()) {
        // Set on both the picker and the table of each page so every card and row draws through
        // DrawnPictures.
        page->picker()->setPictureSource(&pictures);
        page->table()->setPictureSource(&pictures);
    }
    window.resize(1280, 760);
    home->selectEntry(u"Sale"_qs);
    SellingPage *sale = home->sellingPages().first();
    // The wait's result is not checked; the shot is taken even if loading did not finish.
    waitUntil([&] { return sale->picker()->isLoaded(); });
    // true puts the first three products in the sale basket; rebuild makes the page show them.
    for (const Product &product : till.session.products.mid(0, 3))
        addProductToSellBuyList(till.session, product, true);
    sale->rebuild();
    shoot(&window, u"sale-page"_qs);
    window.resize(600, 700);
    waitUntil([&] { return home->isSmallScreen(); }, 2000);
    shoot(&window, u"sale-page-small"_qs);
    window.resize(1280, 760);
    waitUntil([&] { return !home->isSmallScreen(); }, 2000);
    // Called after the shots with true, then the page is rebuilt.
    videTableAfterSellOrBuyDone(till.session, true);
    sale->rebuild();

    home->selectEntry(u"Stock"_qs);
    SellingPage *stock = home->sellingPages().last();
    waitUntil([&] { return stock->picker()->isLoaded(); });
    // value(1) gives a default Product when the session holds fewer than two; false targets the
    // stock page.
    addProductToSellBuyList(till.session, till.session.products.value(1), false);
    stock->rebuild();
    shoot(&window, u"stock-page"_qs);
    videTableAfterSellOrBuyDone(till.session, false);
    stock->rebuild();
    // Cleared on both pages because pictures dies with this function.
    for (SellingPage *page : home->sellingPages()) {
        page->picker()->setPictureSource(nullptr);
        page->table()->setPictureSource(nullptr);
    }
    window.resize(1024, 700);
}

void shootDashboard(TillWindow &window, AppContext &till, Shooter &shoot)
{
    // Runs after the editor shots and adds the cashiers and week of tickets that shootCashiers
    // relies on.
    HomePage *home = window.homePage();
    window.resize(1280, 760);
    home->selectEntry(u"Dashboard"_qs);
    DashboardPage *page = home->dashboardPage();
    if (!page)
        return shoot.fail("dashboard");
    // The product editor's last save may still be on its way.
    if (!waitUntil([] { return openDialog<AlertAddNewProduct>() == nullptr; }))
        openDialog<AlertAddNewProduct>()->reject();
    // Yesterday has no tickets at this point (the seed is a month old), giving the empty
    // dashboard.
    chooseOn(page->periodMenu(), u"yesterday"_qs);
    shoot(&window, u"dashboard-empty"_qs);

    const UserProject owner = *till.session.currentMembership;
    QList<UserProject> cashiers;
    // Two cashiers copied from the owner, with their own ids and no admin rights; they become the
    // session's other users.
    for (const QString &name : {u"anna"_qs, u"youssef"_qs}) {
        UserProject cashier = owner;
        cashier.id = u"M-"_qs + name;
        cashier.userEmail = name + u"@corner.shop"_qs;
        cashier.isAdmin = false;
        cashiers.append(cashier);
    }
    till.session.otherUserData = cashiers;
    // A week of trade by three people, a few tickets an hour through the day, one loss.
    QList<Ticket> tickets;
    const QDateTime now = QDateTime::currentDateTime();
    const QStringList sellers {u"owner"_qs, u"anna"_qs, u"youssef"_qs};
    // 90 tickets spaced 6427 seconds apart: the oldest, at index 89, is 572003 seconds back, about
    // 6.6 days, so all fall within the last seven days.
    for (int index = 0; index < 90; ++index) {
        Ticket ticket;
        ticket.dateTime = now.addSecs(-qint64(index) * 6427);
        ticket.id = u"T-%1"_qs.arg(ticket.dateTime.toMSecsSinceEpoch());
        ticket.updatedAt = ticket.dateTime;
        // Every fifth ticket is a buy: 18 buys and 72 sales.
        ticket.operationType = index % 5 == 0 ? OperationType::buy : OperationType::sell;
        // Sellers rotate owner, anna, youssef, so each gets 30 tickets.
        ticket.userId = sellers.at(index % 3);
        // Totals range from 20 to 159; index 4 gives 20 + 148 % 140 = 28.
        ticket.totalPrice = 20 + (index * 37) % 140;
        // Sales earn 20% of their total, except the sale at index 7, which loses 15; buys earn
        // nothing.
        ticket.totalProfit = ticket.operationType == OperationType::sell
            ? (index == 7 ? -15 : ticket.totalPrice * 0.2)
            : 0;
        // One line per ticket, its unit price equal to the total at quantity 1.
        ticket.items.append({u"P-1"_qs, u"kg"_qs, u"Milk"_qs, ticket.totalPrice, 1});
        tickets.append(ticket);
    }
    QCoro::waitFor(till.tickets.addOrUpdateTickets(tickets));

    chooseOn(page->periodMenu(), u"today"_qs);
    shoot(&window, u"dashboard-today"_qs);
    chooseOn(page->periodMenu(), u"last7Days"_qs);
    shoot(&window, u"dashboard-all"_qs);
    // Splits the week per user, which shows the legend of sellers.
    chooseOn(page->userMenu(), u"All_separate"_qs);
    shoot(&window, u"dashboard-separated"_qs);
    window.resize(560, 700);
    waitUntil([&] { return home->isSmallScreen(); }, 2000);
    // The extra 300 ms lets the charts settle after the layout change.
    QTest::qWait(300);
    shoot(&window, u"dashboard-small"_qs);
    window.resize(1280, 760);
    waitUntil([&] { return !home->isSmallScreen(); }, 2000);

    // The preview may appear after a delay, so it is waited for before the shot.
    page->printSummaryButton()->click();
    if (!waitUntil([] { return openDialog<AlertSummaryPreview>() != nullptr; }))
        return shoot.fail("summary preview");
    shoot(&window, u"summary-preview"_qs);
    openDialog<AlertSummaryPreview>()->reject();
    // Back to the combined view for the following groups.
    chooseOn(page->userMenu(), u"All"_qs);
}

// The cashier page over the dashboard's cashiers and week of trade, one cashier switched off:
// wide and small, and the invite and edit dialogs.
void shootCashiers(TillWindow &window, AppContext &till, Shooter &shoot)
{
    HomePage *home = window.homePage();
    window.resize(1280, 760);
    // The second cashier, youssef, is switched off; the guard keeps this safe when fewer than two
    // exist.
    if (till.session.otherUserData.size() > 1)
        till.session.otherUserData[1].isActive = false;
    home->selectEntry(u"Cashiers"_qs);
    auto *page = home->findChild<CashierPage *>();
    if (!page)
        return shoot.fail("cashier page");
    // Reload so the page shows the changed cashier.
    page->reload();
    shoot(&window, u"cashiers-wide"_qs);

    page->addButton()->click();
    auto *invite = openDialog<AlertAddNewCashier>();
    if (!invite)
        return shoot.fail("cashier dialog");
    // Only filled in for the shot; the dialog is rejected, so no invitation is made.
    invite->emailInput()->setText(u"sara@corner.shop"_qs);
    shoot(&window, u"cashier-add"_qs);
    invite->reject();
    if (!till.session.otherUserData.isEmpty()) {
        // Opening the dialog with an existing cashier gives its edit form, found by the same type
        // as the invite.
        showAddCashierDialog(page, till, {}, till.session.otherUserData.last());
        if (auto *edit = openDialog<AlertAddNewCashier>()) {
            shoot(&window, u"cashier-edit"_qs);
            edit->reject();
        }
    }
    window.resize(600, 760);
    waitUntil([&] { return home->isSmallScreen(); }, 2000);
    shoot(&window, u"cashiers-small"_qs);
    window.resize(1280, 760);
    waitUntil([&] { return !home->isSmallScreen(); }, 2000);
}

// A logo for the receipt settings, drawn at the size its slot takes.
QByteArray drawnLogo(const QSize &size)
{
    // White background with a black ellipse inset 90 px left and right, 30 px at the top and 70 px
    // at the bottom; at 300x199 the ellipse's box is 120x99.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::black);
    painter.drawEllipse(QRect(QPoint(0, 0), size).adjusted(90, 30, -90, -70));
    painter.setFont(Theme::font(28, QFont::Bold));
    // The name goes in a 50 px band starting 60 px above the bottom edge.
    painter.drawText(QRect(0, size.height() - 60, size.width(), 50), Qt::AlignCenter,
                     u"CORNER SHOP"_qs);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Encoded as PNG into bytes, the form the receipt settings store.
    image.save(&buffer, "PNG");
    return bytes;
}

// The printer dialog: installed printers of a private print server with one chosen, none
// found, Bluetooth, network printers, the receipt settings with their preview, printing off
// and a picture of the wrong size.
void shootPrinterDialog(TillWindow &window, AppContext &till, Shooter &shoot)
{
    // The print server offers two queues, Counter_80mm and Kitchen, so the installed list should
    // show two entries.
    CupsServer cups;
    QString error;
    if (!cups.start(u"Counter_80mm"_qs, &error) || !cups.addQueue(u"Kitchen"_qs, &error))
        return shoot.fail(qPrintable(u"print server: "_qs + error));
    window.resize(1280, 760);
    HomePage *home = window.homePage();
    UserPanel *panel = home->userPanelOf(0);
    home->selectEntry(u"Dashboard"_qs);
    // Counter_80mm is chosen before the dialog opens, so the installed list shows it selected.
    till.printers->chooseCablePrinter(u"Counter_80mm"_qs, till.preferences);
    till.preferences.putNetworkPrinters(
        {{u"Front desk"_qs, u"192.168.1.50"_qs, 9100}, {u"Bar"_qs, u"printer-bar.local"_qs, 9101}});
    till.preferences.putNetworkPrinter(u"Front desk"_qs);
    // The receipt setting is copied before being changed and saved back at the end, so later shots
    // start from the original.
    const TicketPaperSetting before = till.session.ticketPaperSetting;
    TicketPaperSetting &setting = till.session.ticketPaperSetting;
    setting.priceConditionIsActive = true;
    setting.price = 5;
    setting.otherData = {{u"Tel"_qs, u"0522 48 19 07"_qs}};
    setting.logoImageIsActive = true;
    // Drawn at the slot's required size so the logo is accepted; the wrong-size file below is
    // 300x199.
    setting.logoImageBytes = drawnLogo(requiredImageSize(TicketImageType::logo));
    setting.logoImageExtension = u"image/png"_qs;

    panel->printerButton()->click();
    auto *dialog = openDialog<AlertSelectPrinter>();
    if (!dialog)
        return shoot.fail("printer dialog");
    PrinterList *installed = dialog->cablePage()->list();
    // Waits for both queues; on a miss the failure is noted but the shots continue.
    if (!waitUntil([&] { return installed->entries().size() == 2; }))
        shoot.fail("installed printers");
    shoot(&window, u"printer-installed"_qs);
    chooseOn(dialog->technologyMenu(), u"Bluetooth"_qs);
    shoot(&window, u"printer-bluetooth"_qs);
    chooseOn(dialog->technologyMenu(), u"Tcp_Ip"_qs);
    shoot(&window, u"printer-network"_qs);
    dialog->settingsButton()->click();
    QTest::qWait(100);
    shoot(&window, u"printer-receipt-settings"_qs);
    // 10000 is beyond the range, and the scroll bar clamps it to its maximum, which shows the end
    // of the settings.
    dialog->customTicketPage()->settingsArea()->verticalScrollBar()->setValue(10000);
    shoot(&window, u"printer-receipt-settings-end"_qs);

    QTemporaryDir pictures;
    const QString wrongSize = pictures.filePath(u"logo.png"_qs);
    QFile file(wrongSize);
    if (file.open(QIODevice::WriteOnly))
        file.write(drawnLogo(QSize(300, 199)));
    file.close();
    ImageCard *logo = dialog->customTicketPage()->imageCard(0);
    logo->imageBox()->click();
    if (QFileDialog *files = logo->picker()->fileDialog()) {
        files->selectFile(wrongSize);
        // accept() is not public on QFileDialog, hence the cast to QDialog.
        static_cast<QDialog *>(files)->accept(); // as its Open button does
    }
    // Finds the visible error dialog the wrong-size picture raises, or null.
    const auto refusal = [] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *dialog = dynamic_cast<ErrorCatched *>(widget); dialog && dialog->isVisible())
                return dialog;
        }
        return static_cast<ErrorCatched *>(nullptr);
    };
    if (!waitUntil([&] { return refusal() != nullptr; }))
        return shoot.fail("image size error");
    shoot(&window, u"printer-image-size-error"_qs);
    refusal()->close();
    // Clicked twice: off for the shot, then back on.
    dialog->customTicketPage()->printingSwitch()->click();
    shoot(&window, u"printer-printing-off"_qs);
    dialog->customTicketPage()->printingSwitch()->click();
    dialog->close();

    // With both queues removed, the reopened dialog finds no printers; 300 ms lets its list
    // finish.
    cups.removeQueue(u"Kitchen"_qs);
    cups.removeQueue(u"Counter_80mm"_qs);
    panel->printerButton()->click();
    dialog = openDialog<AlertSelectPrinter>();
    if (!dialog)
        return shoot.fail("printer dialog");
    QTest::qWait(300);
    shoot(&window, u"printer-none-found"_qs);
    dialog->close();
    window.resize(560, 700);
    waitUntil([&] { return home->isSmallScreen(); }, 2000);
    home->userPanelOf(0)->printerButton()->click();
    if ((dialog = openDialog<AlertSelectPrinter>())) {
        dialog->settingsButton()->click();
        shoot(&window, u"printer-receipt-settings-small"_qs);
        dialog->close();
    }
    window.resize(1280, 760);
    waitUntil([&] { return !home->isSmallScreen(); }, 2000);
    // Writes back the setting copied before the changes.
    TicketPaperSettingPrefs::save(before, till.preferencesStore, till.session.ticketPaperSetting);
}

void shootLook(const Look &look, const QString &root, bool *failed)
{
    // One Shooter per look, writing under DIR/<look name>.
    Shooter shoot(root + u'/' + look.name);
    SystemClock clock;
    MemoryCredentialStore credentials;

    // First launch: the language dialog over the login page.
    {
        // The first till and its window live only in this block and in their own temporary folder,
        // so the second start begins without the first one's files.
        QTemporaryDir folder;
        // "none" keeps the language unsaved, which brings up the first-launch language dialog.
        auto till = startTill(folder, credentials, clock, look, u"none"_qs);
        if (!till)
            return shoot.fail("start");
        TillWindow window(*till, u"1.0.0"_qs);
        window.resize(1024, 700);
        window.show();
        if (!waitUntil([] { return openDialog<AlertSelectLanguage>() != nullptr; }))
            shoot.fail("language dialog");
        shoot(&window, u"language-dialog"_qs);
        if (auto *dialog = openDialog<AlertSelectLanguage>())
            dialog->reject();
    }

    QTemporaryDir folder;
    // This till saves the look's language, so no language dialog appears.
    auto till = startTill(folder, credentials, clock, look, look.language);
    if (!till)
        return shoot.fail("start");
    TillWindow window(*till, u"1.0.0"_qs);
    window.resize(1024, 700);
    window.show();
    LoginPage *login = window.loginPage();
    // Waits for the login form view; a miss is noted but the shots continue.
    if (!waitUntil([&] { return login->view() == LoginPage::Form; }))
        shoot.fail("login form");
    login->emailInput()->setText(u"owner@corner.shop"_qs);
    login->passwordInput()->setText(u"Tillbook@12345"_qs);
    shoot(&window, u"login-form"_qs);

    // true opens the sign-up form and false the password reset form, each rejected after its shot.
    showAlertSignUpReset(login, *till, true);
    shoot(&window, u"sign-up"_qs);
    openDialog<AlertSignUpReset>()->reject();
    showAlertSignUpReset(login, *till, false);
    shoot(&window, u"password-reset"_qs);
    openDialog<AlertSignUpReset>()->reject();

    // The account is created on the embedded backend first, so the sign-in that follows succeeds.
    QCoro::waitFor(till->authentication.signUp(u"owner@corner.shop"_qs, u"Tillbook@12345"_qs));
    login->signIn();
    if (!waitUntil([&] { return login->view() == LoginPage::Projects; }))
        return shoot.fail("project list");
    shoot(&window, u"project-list-empty"_qs);

    // The callback adds the created project's card to the project table.
    showAddProjectDialog(login, *till, [login](ProjectCard card) {
        login->projectTable()->cardModel()->appendCard(card);
    });
    auto *wizard = openDialog<CreateNewProject>();
    shoot(&window, u"wizard"_qs);
    wizard->nameInput()->setText(u"Best Corner Shop Downtown"_qs);
    wizard->nextButton()->click();
    // The wizard reaches its last step after Next; finishing it should leave exactly one card.
    if (!waitUntil([&] { return wizard->step() == 2; }))
        return shoot.fail("wizard");
    shoot(&window, u"wizard-finished"_qs);
    wizard->finishButton()->click();
    if (!waitUntil([&] { return login->projectTable()->cardModel()->rowCount() == 1; }))
        return shoot.fail("project card");
    shoot(&window, u"project-list"_qs);

    login->openProject(login->projectTable()->cardModel()->cards().first());
    // The sync dialog is shot only if it appears within five seconds of opening the project.
    if (waitUntil([] { return openDialog<AlertAsyncData>() != nullptr; }, 5000))
        shoot(&window, u"sync-opening"_qs);
    if (!waitUntil([&] { return window.homePage() != nullptr; }))
        return shoot.fail("home page");
    HomePage *home = window.homePage();
    shoot(&window, u"home-collapsed"_qs);
    // Extends the side menu for the extended shot; it stays extended for the following groups.
    home->sideMenu()->setExtended(true, false);
    shoot(&window, u"home-extended"_qs);
    // Order matters: the product group seeds the catalogue the next groups show, and the dashboard
    // adds the cashiers and tickets the cashier page uses.
    shootProducts(window, *till, shoot);
    shootPicker(window, *till, shoot);
    shootTickets(window, *till, shoot);
    shootProductEditor(window, shoot);
    shootSellingPages(window, *till, shoot);
    shootDashboard(window, *till, shoot);
    shootCashiers(window, *till, shoot);
    shootPrinterDialog(window, *till, shoot);

    // A sync against the reachable backend first, then one with the backend made unreachable for
    // the failed state; reachability is restored afterwards.
    auto *sync = showAsyncDialog(home, *till, {}, false);
    waitUntil([&] { return sync->status() == SyncStatus::success; });
    shoot(&window, u"sync-success"_qs);
    sync->cancelButton()->click();
    till->cloud->embedded()->setReachable(false);
    sync = showAsyncDialog(home, *till, {}, false);
    waitUntil([&] { return sync->status() == SyncStatus::failed; });
    shoot(&window, u"sync-failed"_qs, true);
    sync->cancelButton()->click();
    till->cloud->embedded()->setReachable(true);
    waitUntil([] { return openDialog<AlertAsyncData>() == nullptr; }, 2000);

    // The menu is placed near the window's right edge, or at its left edge in the arabic look, 60
    // px from the top.
    QMenu *menu = home->userPanelOf(0)->buildLanguageMenu();
    const bool arabic = look.language == u"ar";
    menu->popup(
        window.mapToGlobal(QPoint(arabic ? 0 : window.width() - menu->sizeHint().width(), 60)));
    shoot(&window, u"language-menu"_qs);
    menu->close();

    // Shown for 60 seconds so it is still up at the shot.
    till->notices.showNotice({till->translator.trans(AppStrings::Error),
                              till->translator.trans(AppStrings::Checking_network), 60000,
                              AppColors::redColor()});
    shoot(&window, u"toast"_qs, true);

    showFeedbackDialog(home, *till);
    shoot(&window, u"feedback"_qs);
    openDialog<AlertFeedBack>()->reject();

    showLogoutDialog(home, *till, till->translator.trans(AppStrings::want_to_LogOut), {});
    shoot(&window, u"logout"_qs);
    openDialog<AlertLogout>()->reject();

    window.resize(600, 700);
    waitUntil([&] { return home->isSmallScreen(); }, 2000);
    shoot(&window, u"home-small"_qs);
    home->openDrawer();
    shoot(&window, u"home-drawer"_qs);
    // The drawer is opened again at each smaller size before its shot.
    for (const QSize size : {QSize(600, 500), QSize(400, 380)}) {
        window.resize(size);
        home->openDrawer();
        shoot(&window, u"home-drawer-%1x%2"_qs.arg(size.width()).arg(size.height()));
    }

    // Live switches must leave what a fresh window shows: compare these with the shots above
    // and with the other looks' ones.
    window.resize(1024, 700);
    waitUntil([&] { return !home->isSmallScreen(); }, 2000);
    home->sideMenu()->setExtended(true, false);
    // Names the shot after the theme switched to.
    const QString otherTheme = look.isDark ? u"light"_qs : u"dark"_qs;
    till->session.isDark.setValue(!look.isDark);
    shoot(&window, u"live-switched-to-"_qs + otherTheme);
    window.resize(600, 500);
    home->openDrawer();
    shoot(&window, u"live-switched-to-"_qs + otherTheme + u"-drawer");
    window.resize(1024, 700);
    till->session.isDark.setValue(look.isDark);
    shoot(&window, u"live-switched-back"_qs);
    const QString startLanguage = look.language;
    // Switches to the other language and then back; each switch replaces the home page, which is
    // waited for and fetched again.
    for (const QString &language : {arabic ? u"en"_qs : u"ar"_qs, startLanguage}) {
        QMenu *choice = window.homePage()->userPanelOf(0)->buildLanguageMenu();
        // The action index is the language's position in supportedLanguages(), so the menu's
        // actions must follow that order.
        choice->actions()[AppLocalizations::supportedLanguages().indexOf(language)]->trigger();
        delete choice;
        HomePage *before = home;
        if (!waitUntil([&] { return window.homePage() && window.homePage() != before; }))
            return shoot.fail("language switch");
        home = window.homePage();
        shoot(&window, u"live-language-"_qs + language);
    }

    // A window of 280x400 for the too-small screen.
    window.resize(280, 400);
    shoot(&window, u"too-small"_qs);
    // Last for the look: it builds its own windows and retargets the notices.
    shootSelling(*till, shoot);
    *failed = *failed || shoot.failed();
}

// Every picture of a look on one sheet, named, four to a row: one image to look over.
void writeOverview(const QString &folder)
{
    // Only PNG files, sorted by name, so the sheet follows the shots' alphabetical order.
    const QStringList names = QDir(folder).entryList({u"*.png"_qs}, QDir::Files, QDir::Name);
    const QSize cell(512, 370);
    const int columns = 4;
    // Ceiling division: 43 pictures give 11 rows of four.
    const int rows = int((names.size() + columns - 1) / columns);
    QImage sheet(cell.width() * columns, cell.height() * rows, QImage::Format_RGB32);
    sheet.fill(Qt::darkGray);
    QPainter painter(&sheet);
    for (int index = 0; index < names.size(); ++index) {
        // Skips a sheet left by an earlier run into the same folder.
        if (names[index] == u"overview.png")
            continue;
        const QImage shot(folder + u'/' + names[index]);
        // Cell by index: the sixth picture, index 5, goes to column 1 of row 1, at (512, 370).
        const QPoint origin((index % columns) * cell.width(), (index / columns) * cell.height());
        painter.setPen(Qt::yellow);
        painter.drawText(QRect(origin, QSize(cell.width(), 18)), Qt::AlignCenter, names[index]);
        // Each shot is shrunk to fit 504x346 with its aspect kept, below the 18 px name band.
        painter.drawImage(
            QRect(origin + QPoint(0, 20), QSize(cell.width() - 8, cell.height() - 24)),
            shot.scaled(cell.width() - 8, cell.height() - 24, Qt::KeepAspectRatio,
                        Qt::SmoothTransformation));
    }
    painter.end();
    sheet.save(folder + u"/overview.png");
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(u"tillbook-screenshots"_qs);
    // Exactly one argument, the output folder; exit code 2 on a usage error.
    if (argc != 2) {
        std::fprintf(stderr, "usage: tillbook-screenshots DIR\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    bool failed = false;
    // Each look runs in turn and gets its overview sheet; the exit code is 1 if any look recorded
    // a failure, else 0.
    for (const Look &look : {Look {u"dark"_qs, true, u"en"_qs}, Look {u"light"_qs, false, u"en"_qs},
                             Look {u"arabic"_qs, true, u"ar"_qs}}) {
        shootLook(look, root, &failed);
        writeOverview(root + u'/' + look.name);
    }
    return failed ? 1 : 0;
}
