#pragma once

#include <QWidget>

#include <array>

class QStackedWidget;
class QToolButton;

namespace Tillbook {

class AppContext;
class DashboardPage;
class ProductPage;
class RightMenu;
class SellingPage;
class UserPanel;

// The main screen once a project is open: the six work pages kept alive in a stack, one shown
// at a time, chosen from the side menu at the start edge; under 680 wide the menu hides and
// opens as a drawer from each page's menu button. Only the page shown first is built before the
// first frame; the others follow once it is on screen, or as soon as they are asked for.
class HomePage : public QWidget
{
    Q_OBJECT

public:
    HomePage(AppContext &till, const QString &version, QWidget *parent = nullptr);

    static constexpr int smallScreenWidth = 680;

    // What a rebuilt home page (a new language) keeps: the page shown and the menu's width.
    struct Place
    {
        QString key;
        bool menuExtended = false;
    };
    Place place() const;
    void restore(const Place &place);

    bool isSmallScreen() const { return m_small; }
    int currentPage() const;
    QString currentKey() const { return m_key; }
    RightMenu *sideMenu() const { return m_menu; }
    RightMenu *drawer() const { return m_drawer; }
    bool isDrawerOpen() const;
    void openDrawer();
    // These build every page that is not built yet.
    QToolButton *menuButtonOf(int page) const;
    UserPanel *userPanelOf(int page) const;
    ProductPage *productPage() const;
    // The sale page, then the stock page.
    const QList<SellingPage *> &sellingPages() const;
    DashboardPage *dashboardPage() const;

    // An entry of either menu form was tapped.
    void selectEntry(const QString &key);

Q_SIGNALS:
    void loggedOut();
    // An entry of the side menu was chosen, the page at `index` is shown (also when it was
    // already): the sale and stock tables keep the scanner's focus on the page in view.
    void pageChanged(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static constexpr int pageCount = 6;
    void buildPage(int index);
    void buildEveryPage() const;
    void buildNextPageLater();
    void applyLayout();
    void closeDrawer();
    void showFeedback();
    void showLogout();

    AppContext &m_till;
    QString m_version;
    QString m_key = QStringLiteral("Student"); // names no entry: the dashboard shows first
    bool m_small = false;
    bool m_shownOnce = false;
    RightMenu *m_menu;
    RightMenu *m_drawer;
    QWidget *m_shade;
    QStackedWidget *m_pages;
    // Per page: its place in the stack, and what it holds once built.
    std::array<QWidget *, pageCount> m_slots {};
    std::array<QToolButton *, pageCount> m_menuButtons {};
    std::array<UserPanel *, pageCount> m_panels {};
    ProductPage *m_productPage = nullptr;
    QList<SellingPage *> m_sellingPages;
    DashboardPage *m_dashboardPage = nullptr;
};

} // namespace Tillbook
