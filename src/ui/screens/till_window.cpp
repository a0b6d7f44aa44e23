/*
 * The main window holds a stack with a "too small" label and one current screen, either the login
 * page or the home page. showRoot builds the login page. Choosing a language there rebuilds it,
 * and entering a project calls showHome. showHomeAt builds a home page and rebuilds it, at the
 * same place, whenever the locale changes. setScreen swaps the screen, and checkResolution then
 * shows either the screen or the label, based on the stack's size.
 */
#include "till_window.h"

#include "app_context.h"
#include "home_page.h"
#include "kit/appearance.h"
#include "kit/icons.h"
#include "kit/theme.h"
#include "kit/toast.h"
#include "kit/windows.h"
#include "login_page.h"
#include "theme/app_colors.h"

#include <QLabel>
#include <QStackedWidget>
#include <QTimer>

namespace Tillbook {

TillWindow::TillWindow(AppContext &till, const QString &version, QWidget *parent)
    : QMainWindow(parent)
    , m_till(till)
    , m_version(version)
    , m_appearance(std::make_unique<Appearance>(till.session))
    , m_notices(std::make_unique<ToastNoticePresenter>(this))
    , m_stack(new QStackedWidget(this))
    , m_tooSmall(new QLabel(QStringLiteral("screen is very small")))
{
    // The icon's picture is not needed for the first frame.
    afterNextFrame(this, [this] {
        setWindowIcon(Icons::packagedPicture(QStringLiteral(":/assets/images/logo_square.png")));
    });
    setMinimumSize(200, 120);
    auto *tooSmall = static_cast<QLabel *>(m_tooSmall);
    tooSmall->setAlignment(Qt::AlignCenter);
    tooSmall->setFont(Theme::font(18, QFont::Bold));
    tooSmall->setLayoutDirection(Qt::LeftToRight);
    m_stack->addWidget(m_tooSmall);
    setCentralWidget(m_stack);
    // The toast target stays set for the window's lifetime. The destructor clears it before
    // m_notices is destroyed.
    m_till.notices.setTarget(m_notices.get());
    // The saved language applies to the whole window once it is shown.
    m_till.session.languageController.changeLanguage(m_till.session.currentLanguage);
    showRoot();
}

TillWindow::~TillWindow()
{
    m_till.notices.setTarget(nullptr);
}

void TillWindow::setScreen(QWidget *screen)
{
    if (m_screen) {
        m_stack->removeWidget(m_screen);
        // deleteLater waits for the event loop, so a screen whose own signal led here is not
        // deleted while its handler still runs.
        m_screen->deleteLater();
    }
    m_screen = screen;
    m_stack->addWidget(screen);
    checkResolution();
    // Comes after m_screen is set, because updateTitle checks homePage(), which reads m_screen.
    updateTitle();
}

// Window lists and task bars name the program, and the store when one is open.
void TillWindow::updateTitle()
{
    const auto &project = m_till.session.currentProject;
    const QString program = QStringLiteral("Tillbook");
    // For example, a business title "Corner Shop" gives "Corner Shop — Tillbook". Without a home
    // page, a project or a title, the window shows only "Tillbook".
    setWindowTitle(homePage() && project && !project->businessTitle.isEmpty()
                       ? project->businessTitle + u" \u2014 " + program
                       : program);
}

void TillWindow::showRoot()
{
    auto *login = new LoginPage(m_till, m_version);
    connect(login, &LoginPage::languageChosen, this, [this] {
        m_till.session.languageController.changeLanguage(m_till.session.currentLanguage);
        // A fresh root screen, built in the chosen language.
        QTimer::singleShot(0, this, &TillWindow::showRoot);
    });
    connect(login, &LoginPage::projectEntered, this, &TillWindow::showHome);
    setScreen(login);
}

void TillWindow::showHome()
{
    showHomeAt({});
}

void TillWindow::showHomeAt(const HomePage::Place &place)
{
    auto *home = new HomePage(m_till, m_version);
    // An empty key means there is no saved place, so the new page opens at its default.
    if (!place.key.isEmpty())
        home->restore(place);
    connect(home, &HomePage::loggedOut, this,
            [this] { QTimer::singleShot(0, this, &TillWindow::showRoot); });
    // The whole home frame is rebuilt in the new language, on the page and menu it showed.
    connect(&m_till.session.languageController.currentLocale, &NotifierSignals::changed, home,
            [this, home] {
                const HomePage::Place shown = home->place();
                QTimer::singleShot(0, this, [this, shown] {
                    // Rebuilds only if a home page is still on screen when the deferred call runs,
                    // for example not after a logout in between.
                    if (qobject_cast<HomePage *>(m_screen))
                        showHomeAt(shown);
                });
            });
    setScreen(home);
}

LoginPage *TillWindow::loginPage() const
{
    return qobject_cast<LoginPage *>(m_screen);
}

HomePage *TillWindow::homePage() const
{
    return qobject_cast<HomePage *>(m_screen);
}

bool TillWindow::showsTooSmall() const
{
    return m_stack->currentWidget() == m_tooSmall;
}

void TillWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    checkResolution();
}

void TillWindow::checkResolution()
{
    const QSize area = m_stack->size();
    const bool tooSmall
        = area.width() < smallestSize.width() || area.height() < smallestSize.height();
    // The label shows when either side is below smallestSize, or when no screen is set yet.
    m_stack->setCurrentWidget(tooSmall || !m_screen ? m_tooSmall : m_screen);
}

} // namespace Tillbook
