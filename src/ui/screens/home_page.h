#pragma once

#include <QWidget>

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
// opens as a drawer from each page's menu button.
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
    QToolButton *menuButtonOf(int page) const;
    UserPanel *userPanelOf(int page) const;
    ProductPage *productPage() const { return m_productPage; }
    // The sale page, then the stock page.
    const QList<SellingPage *> &sellingPages() const { return m_sellingPages; }
    DashboardPage *dashboardPage() const { return m_dashboardPage; }

    // An entry of either menu form was tapped.
    void selectEntry(const QString &key);

Q_SIGNALS:
    void loggedOut();
    // An entry of the side menu was chosen, the page at `index` is shown (also when it was
    // already): the sale and stock tables keep the scanner's focus on the page in view.
    void pageChanged(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildPage(int index, const QString &title);
    void applyLayout();
    void closeDrawer();
    void showFeedback();
    void showLogout();

    AppContext &m_till;
    QString m_version;
    QString m_key = QStringLiteral("Student"); // names no entry: the dashboard shows first
    bool m_small = false;
    RightMenu *m_menu;
    RightMenu *m_drawer;
    QWidget *m_shade;
    QStackedWidget *m_pages;
    QList<QToolButton *> m_menuButtons;
    QList<UserPanel *> m_panels;
    ProductPage *m_productPage = nullptr;
    QList<SellingPage *> m_sellingPages;
    DashboardPage *m_dashboardPage = nullptr;
};

} // namespace Tillbook
