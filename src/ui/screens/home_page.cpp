/*
 * Hosts the six work pages in a QStackedWidget beside a side menu. A second copy of the menu
 * serves as a drawer over a dark shade on narrow widths. Each stack slot starts as an empty
 * placeholder. buildPage fills a slot with a header (drawer button, title, user panel) and the
 * page content, and a non-null entry in m_menuButtons marks that slot as built. selectEntry builds
 * the chosen page on demand, the first show builds the rest one per event-loop turn, and the
 * public accessors build everything at once. applyLayout runs on every resize and switches between
 * the side menu and the per-page drawer buttons at smallScreenWidth.
 */
#include "home_page.h"

#include "app_context.h"
#include "cashiers/cashier_page.h"
#include "catalogue/alert_add_new_product.h"
#include "catalogue/product_page.h"
#include "dashboard/dashboard_page.h"
#include "home_dialogs.h"
#include "kit/theme.h"
#include "kit/windows.h"
#include "printer/alert_select_printer.h"
#include "right_menu.h"
#include "screen_icons.h"
#include "selling/selling_page.h"
#include "theme/app_colors.h"
#include "tickets/ticket_page.h"
#include "user_panel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace Tillbook {

namespace {

// These are stack indexes for pages without their own pageIndex constant. The sale and stock pages
// take theirs from SalePage and StockPage, and the remaining index falls to the cashier page.
constexpr int dashboardIndex = 0;
constexpr int productsPage = 3;
constexpr int ticketsPage = 4;

// The titles are in stack order, so pageTitles[i] heads slot i. The static_assert below keeps the
// array's length equal to pageCount.
const AppStrings pageTitles[] = {AppStrings::Dashboard, AppStrings::Sale,   AppStrings::Stock,
                                 AppStrings::Product,   AppStrings::Ticket, AppStrings::Cashier};

} // namespace

HomePage::HomePage(AppContext &till, const QString &version, QWidget *parent)
    : QWidget(parent)
    , m_till(till)
    , m_version(version)
    , m_menu(new RightMenu(till, version, this))
    , m_drawer(new RightMenu(till, version, this))
    , m_shade(new QWidget(this))
    , m_pages(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("HomePage"));
    // The application palette's window colour: the theme's page background.
    setAutoFillBackground(true);
    static_assert(std::size(pageTitles) == pageCount);
    // Every slot is added up front, so each index exists in the stack and setCurrentIndex works
    // before its page is built.
    for (int index = 0; index < pageCount; ++index) {
        m_slots[index] = new QWidget;
        m_slots[index]->setObjectName(u"page-" + QString::number(index));
        m_pages->addWidget(m_slots[index]);
    }

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_menu);
    layout->addWidget(m_pages, 1);

    // The drawer floats over the page on a shade that closes it when tapped.
    m_shade->setObjectName(QStringLiteral("drawerShade"));
    m_shade->setStyleSheet(QStringLiteral("background: rgba(0, 0, 0, 110);"));
    // Presses on the shade reach eventFilter, which closes the drawer.
    m_shade->installEventFilter(this);
    m_shade->hide();
    m_drawer->setExtended(true, false);
    m_drawer->hide();

    // Both menu forms route the same three signals, so a tap behaves the same whichever form is
    // visible.
    for (RightMenu *menu : {m_menu, m_drawer}) {
        connect(menu, &RightMenu::entryTapped, this, &HomePage::selectEntry);
        connect(menu, &RightMenu::feedbackRequested, this, &HomePage::showFeedback);
        connect(menu, &RightMenu::logoutRequested, this, &HomePage::showLogout);
    }
    // This runs before applyLayout, so the first page is built with m_small still false.
    // applyLayout then sets the menu, drawer buttons and selling pages to the real width.
    selectEntry(m_key);
    applyLayout();
}

void HomePage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show starts the background building. The QPointer drops the call if the page
    // is deleted before the next frame.
    if (!m_shownOnce) {
        m_shownOnce = true;
        // The window may have moved on to another screen by then.
        afterNextFrame(this, [home = QPointer<HomePage>(this)] {
            if (home)
                home->buildNextPageLater();
        });
    }
}

// One page per turn of the event loop, so that a tap right after the first frame is not kept
// waiting for all of them.
void HomePage::buildNextPageLater()
{
    QTimer::singleShot(0, this, [this] {
        // The first unbuilt slot is found by its null menu button. When none remains the chain
        // stops; otherwise that page is built and the next turn is scheduled.
        const auto waiting = std::find(m_menuButtons.begin(), m_menuButtons.end(), nullptr);
        if (waiting == m_menuButtons.end())
            return;
        buildPage(int(waiting - m_menuButtons.begin()));
        buildNextPageLater();
    });
}

void HomePage::buildEveryPage() const
{
    // Asking for a page is no change of what the home page is: building is a detail of when.
    auto *self = const_cast<HomePage *>(this);
    // buildPage skips slots that are already built, so repeated accessor calls cost only this
    // loop.
    for (int index = 0; index < pageCount; ++index)
        self->buildPage(index);
}

void HomePage::buildPage(int index)
{
    // A built slot is left as it is, so selectEntry, the background chain and the accessors can
    // all ask for the same index without building it twice.
    if (m_menuButtons[index])
        return;
    QWidget *page = m_slots[index];
    const QString title = m_till.translator.trans(pageTitles[index]);
    auto *menuButton = new QToolButton(page);
    menuButton->setAutoRaise(true);
    menuButton->setIconSize(QSize(26, 26));
    menuButton->setCursor(Qt::PointingHandCursor);
    menuButton->setAccessibleName(QStringLiteral("Menu"));
    menuButton->setIcon(ScreenIcons::icon(ScreenIcons::Shape::Menu, AppColors::white()));
    connect(menuButton, &QToolButton::clicked, this, &HomePage::openDrawer);
    // The button is visible only on small widths. applyLayout changes it later for slots that are
    // already built.
    menuButton->setVisible(m_small);
    m_menuButtons[index] = menuButton;
    auto *heading = new QLabel(title, page);
    heading->setFont(Theme::font(22, QFont::Bold));
    auto *panel = new UserPanel(m_till, false, page);
    // The printer dialog opens anchored to the panel that asked for it.
    connect(panel, &UserPanel::printerDialogRequested, this,
            [this, panel] { selectPrinterDialog(panel, m_till); });
    m_panels[index] = panel;

    auto *header = new QHBoxLayout;
    header->addWidget(menuButton);
    header->addWidget(heading);
    header->addStretch();
    header->addWidget(panel);

    QWidget *content;
    if (index == productsPage) {
        auto *products = new ProductPage(m_till, &m_till.pictureLoader, page);
        connect(products, &ProductPage::editRequested, this,
                [this, products](const std::optional<Product> &product) {
                    // The product passed on, or none, goes to the add-product dialog, and that
                    // dialog's completion callback reloads the product list.
                    showAddProductDialog(
                        products, m_till, [products] { products->loadProduct(); }, product);
                });
        m_productPage = products;
        content = products;
    } else if (index == SalePage::pageIndex || index == StockPage::pageIndex) {
        // The stack index decides the class, and both share the SellingPage interface used for
        // pageChanged and setSmallScreen.
        SellingPage *selling = index == SalePage::pageIndex
            ? static_cast<SellingPage *>(new SalePage(m_till, page))
            : new StockPage(m_till, page);
        connect(this, &HomePage::pageChanged, selling, &SellingPage::selectedPageChanged);
        selling->setSmallScreen(m_small);
        // The sale page first, whichever was built first.
        if (index == SalePage::pageIndex)
            m_sellingPages.prepend(selling);
        else
            m_sellingPages.append(selling);
        content = selling;
    } else if (index == dashboardIndex) {
        m_dashboardPage = new DashboardPage(m_till, page);
        content = m_dashboardPage;
    } else if (index == ticketsPage) {
        content = new TicketPage(m_till, page);
    } else {
        // Index 5 is the only slot left here, which is the cashier page.
        content = new CashierPage(m_till, page);
    }

    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addLayout(header);
    layout->addWidget(content, 1);
}

void HomePage::selectEntry(const QString &key)
{
    // The Cashiers entry is ignored unless there is a current membership with isAdmin set. The
    // key, the menus and the page then stay as they were.
    if (key == u"Cashiers"
        && !(m_till.session.currentMembership && m_till.session.currentMembership->isAdmin))
        return;
    m_key = key;
    // Any key that maps to index 0 highlights the Dashboard entry in both menus, including a key
    // that names no entry.
    const QString selected = afterMenuSelectedValue(key) == 0 ? QStringLiteral("Dashboard") : key;
    m_menu->setSelectedKey(selected);
    m_drawer->setSelectedKey(selected);
    // The page is built before it is shown, so the visible slot is never an empty placeholder.
    buildPage(afterMenuSelectedValue(key));
    m_pages->setCurrentIndex(afterMenuSelectedValue(key));
    closeDrawer();
    // This is emitted even when the same page was chosen again, so the selling pages can take the
    // scanner focus back.
    Q_EMIT pageChanged(m_pages->currentIndex());
}

HomePage::Place HomePage::place() const
{
    return {m_key, m_menu->isExtended()};
}

void HomePage::restore(const Place &place)
{
    // The same admin check applies here, so a Cashiers key is refused for a non-admin on restore
    // too.
    selectEntry(place.key);
    m_menu->setExtended(place.menuExtended, false);
}

int HomePage::currentPage() const
{
    return m_pages->currentIndex();
}

QToolButton *HomePage::menuButtonOf(int page) const
{
    buildEveryPage();
    // An out-of-range index gives nullptr instead of reading past the array.
    return page >= 0 && page < pageCount ? m_menuButtons[page] : nullptr;
}

UserPanel *HomePage::userPanelOf(int page) const
{
    buildEveryPage();
    return page >= 0 && page < pageCount ? m_panels[page] : nullptr;
}

ProductPage *HomePage::productPage() const
{
    buildEveryPage();
    return m_productPage;
}

const QList<SellingPage *> &HomePage::sellingPages() const
{
    buildEveryPage();
    return m_sellingPages;
}

DashboardPage *HomePage::dashboardPage() const
{
    buildEveryPage();
    return m_dashboardPage;
}

void HomePage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyLayout();
}

void HomePage::applyLayout()
{
    // The layout is reapplied only when the size class changes or the side menu's visibility
    // disagrees with it, as on the first call, before the menu is shown. At width 679 small is
    // true and the menu hides; at 680 it shows.
    const bool small = width() < smallScreenWidth;
    if (small != m_small || !m_menu->isVisible() == !small) {
        m_small = small;
        for (SellingPage *selling : std::as_const(m_sellingPages))
            selling->setSmallScreen(small);
        m_menu->setVisible(!small);
        // Unbuilt slots still have null buttons; buildPage later sets their visibility from
        // m_small.
        for (QToolButton *button : m_menuButtons) {
            if (button)
                button->setVisible(small);
        }
        if (!small)
            closeDrawer();
    }
    // Geometry is refreshed on every call. The drawer is RightMenu::extendedWidth wide at x 0, or
    // at the right edge in right-to-left layouts: with width 1000 and an extended width of 250, it
    // sits at x 750.
    m_shade->setGeometry(rect());
    const int drawerWidth = RightMenu::extendedWidth;
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    m_drawer->setGeometry(rightToLeft ? width() - drawerWidth : 0, 0, drawerWidth, height());
}

bool HomePage::isDrawerOpen() const
{
    return m_drawer->isVisible();
}

void HomePage::openDrawer()
{
    // The layout is applied first so the geometry fits the current size. Raising the shade, then
    // the drawer, stacks the shade over the pages and the drawer over the shade.
    applyLayout();
    m_shade->show();
    m_shade->raise();
    m_drawer->show();
    m_drawer->raise();
}

void HomePage::closeDrawer()
{
    m_drawer->hide();
    m_shade->hide();
}

bool HomePage::eventFilter(QObject *watched, QEvent *event)
{
    // The press is consumed once it has closed the drawer.
    if (watched == m_shade && event->type() == QEvent::MouseButtonPress) {
        closeDrawer();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void HomePage::showFeedback()
{
    // The drawer is closed before the dialog opens, so it is not left over the page behind the
    // dialog.
    closeDrawer();
    showFeedbackDialog(this, m_till);
}

void HomePage::showLogout()
{
    closeDrawer();
    // Without a local user the name is empty, and the message begins with a space.
    const QString name
        = m_till.session.currentLocalUser ? m_till.session.currentLocalUser->name : QString();
    showLogoutDialog(this, m_till,
                     name + u' ' + m_till.translator.trans(AppStrings::want_to_LogOut),
                     [this] { Q_EMIT loggedOut(); });
}

} // namespace Tillbook
