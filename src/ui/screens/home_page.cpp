#include "home_page.h"

#include "app_context.h"
#include "cashiers/cashier_page.h"
#include "catalogue/alert_add_new_product.h"
#include "catalogue/product_page.h"
#include "dashboard/dashboard_page.h"
#include "home_dialogs.h"
#include "kit/theme.h"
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
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace Tillbook {

namespace {

constexpr int dashboardIndex = 0;
constexpr int productsPage = 3;
constexpr int ticketsPage = 4;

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
    for (int index = 0; index < int(std::size(pageTitles)); ++index)
        m_pages->addWidget(buildPage(index, till.translator.trans(pageTitles[index])));

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_menu);
    layout->addWidget(m_pages, 1);

    // The drawer floats over the page on a shade that closes it when tapped.
    m_shade->setObjectName(QStringLiteral("drawerShade"));
    m_shade->setStyleSheet(QStringLiteral("background: rgba(0, 0, 0, 110);"));
    m_shade->installEventFilter(this);
    m_shade->hide();
    m_drawer->setExtended(true, false);
    m_drawer->hide();

    for (RightMenu *menu : {m_menu, m_drawer}) {
        connect(menu, &RightMenu::entryTapped, this, &HomePage::selectEntry);
        connect(menu, &RightMenu::feedbackRequested, this, &HomePage::showFeedback);
        connect(menu, &RightMenu::logoutRequested, this, &HomePage::showLogout);
    }
    selectEntry(m_key);
    applyLayout();
}

QWidget *HomePage::buildPage(int index, const QString &title)
{
    auto *page = new QWidget;
    page->setObjectName(u"page-" + QString::number(index));
    auto *menuButton = new QToolButton(page);
    menuButton->setAutoRaise(true);
    menuButton->setIconSize(QSize(26, 26));
    menuButton->setCursor(Qt::PointingHandCursor);
    menuButton->setAccessibleName(QStringLiteral("Menu"));
    menuButton->setIcon(ScreenIcons::icon(ScreenIcons::Shape::Menu, AppColors::white()));
    connect(menuButton, &QToolButton::clicked, this, &HomePage::openDrawer);
    m_menuButtons.append(menuButton);
    auto *heading = new QLabel(title, page);
    heading->setFont(Theme::font(22, QFont::Bold));
    auto *panel = new UserPanel(m_till, false, page);
    connect(panel, &UserPanel::printerDialogRequested, this,
            [this, panel] { selectPrinterDialog(panel, m_till); });
    m_panels.append(panel);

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
                    showAddProductDialog(
                        products, m_till, [products] { products->loadProduct(); }, product);
                });
        m_productPage = products;
        content = products;
    } else if (index == SalePage::pageIndex || index == StockPage::pageIndex) {
        SellingPage *selling = index == SalePage::pageIndex
            ? static_cast<SellingPage *>(new SalePage(m_till, page))
            : new StockPage(m_till, page);
        connect(this, &HomePage::pageChanged, selling, &SellingPage::selectedPageChanged);
        m_sellingPages.append(selling);
        content = selling;
    } else if (index == dashboardIndex) {
        m_dashboardPage = new DashboardPage(m_till, page);
        content = m_dashboardPage;
    } else if (index == ticketsPage) {
        content = new TicketPage(m_till, page);
    } else {
        content = new CashierPage(m_till, page);
    }

    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addLayout(header);
    layout->addWidget(content, 1);
    return page;
}

void HomePage::selectEntry(const QString &key)
{
    if (key == u"Cashiers"
        && !(m_till.session.currentMembership && m_till.session.currentMembership->isAdmin))
        return;
    m_key = key;
    const QString selected = afterMenuSelectedValue(key) == 0 ? QStringLiteral("Dashboard") : key;
    m_menu->setSelectedKey(selected);
    m_drawer->setSelectedKey(selected);
    m_pages->setCurrentIndex(afterMenuSelectedValue(key));
    closeDrawer();
    Q_EMIT pageChanged(m_pages->currentIndex());
}

HomePage::Place HomePage::place() const
{
    return {m_key, m_menu->isExtended()};
}

void HomePage::restore(const Place &place)
{
    selectEntry(place.key);
    m_menu->setExtended(place.menuExtended, false);
}

int HomePage::currentPage() const
{
    return m_pages->currentIndex();
}

QToolButton *HomePage::menuButtonOf(int page) const
{
    return m_menuButtons.value(page);
}

UserPanel *HomePage::userPanelOf(int page) const
{
    return m_panels.value(page);
}

void HomePage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyLayout();
}

void HomePage::applyLayout()
{
    const bool small = width() < smallScreenWidth;
    if (small != m_small || !m_menu->isVisible() == !small) {
        m_small = small;
        for (SellingPage *selling : std::as_const(m_sellingPages))
            selling->setSmallScreen(small);
        m_menu->setVisible(!small);
        for (QToolButton *button : m_menuButtons)
            button->setVisible(small);
        if (!small)
            closeDrawer();
    }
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
    if (watched == m_shade && event->type() == QEvent::MouseButtonPress) {
        closeDrawer();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void HomePage::showFeedback()
{
    closeDrawer();
    showFeedbackDialog(this, m_till);
}

void HomePage::showLogout()
{
    closeDrawer();
    const QString name
        = m_till.session.currentLocalUser ? m_till.session.currentLocalUser->name : QString();
    showLogoutDialog(this, m_till,
                     name + u' ' + m_till.translator.trans(AppStrings::want_to_LogOut),
                     [this] { Q_EMIT loggedOut(); });
}

} // namespace Tillbook
