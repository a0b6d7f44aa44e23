/*
 * Builds the row of four tool buttons shown in a page header and keeps them in step with the
 * session. The constructor makes the buttons through panelButton and connects four session
 * notifiers to refresh. It calls refresh once so the first paint already shows the current state.
 * Clicks open the synchronisation dialog, emit printerDialogRequested, flip and save the theme, or
 * pop up a language menu that is built anew for each opening. A saved language or theme change
 * comes back to refresh through the same notifiers, so the click handlers never touch the icons
 * themselves.
 */
#include "user_panel.h"

#include "alert_async_data.h"
#include "app_context.h"
#include "i18n/app_localizations.h"
#include "kit/icons.h"
#include "kit/theme.h"
#include "screen_icons.h"
#include "theme/app_colors.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>

namespace Tillbook {

namespace {

// Shared look of the four buttons. The minimum width equals the height, so an icon-only button on
// a small screen stays at least square. The "panelBox" role lets the theme's style rules pick
// these buttons out.
QToolButton *panelButton(int height, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setFixedHeight(height);
    button->setMinimumWidth(height);
    button->setIconSize(QSize(24, 24));
    button->setCursor(Qt::PointingHandCursor);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    Theme::setStyleRole(button, "kitRole", QStringLiteral("panelBox"));
    return button;
}

} // namespace

UserPanel::UserPanel(AppContext &till, bool smallScreen, QWidget *parent)
    : QWidget(parent)
    , m_till(till)
    , m_small(smallScreen)
{
    setObjectName(QStringLiteral("UserPanel"));
    // One height feeds both the fixed height and the minimum width of every button: 40 on small
    // screens, 60 otherwise.
    const int height = smallScreen ? 40 : 60;
    m_sync = panelButton(height, this);
    m_printer = panelButton(height, this);
    m_theme = panelButton(height, this);
    m_language = panelButton(height, this);
    // The flag picture is wider than the other icons, 36 by 24 against 24 by 24.
    m_language->setIconSize(QSize(36, 24));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    for (QToolButton *button : {m_sync, m_printer, m_theme, m_language})
        layout->addWidget(button);

    Session &session = till.session;
    // Each notifier is cast to the common NotifierSignals base so that four differently typed
    // values fit one list and share one connection to refresh.
    for (NotifierSignals *notifier :
         {static_cast<NotifierSignals *>(&session.isNewTicketAvailable),
          static_cast<NotifierSignals *>(&session.connected),
          static_cast<NotifierSignals *>(&session.isDark),
          static_cast<NotifierSignals *>(&session.languageController.currentLocale)})
        connect(notifier, &NotifierSignals::changed, this, &UserPanel::refresh);
    // The connections only fire on later changes, so the starting state is applied here by hand.
    refresh();

    connect(m_sync, &QToolButton::clicked, this,
            [this] { showAsyncDialog(this, m_till, {}, false); });
    connect(m_printer, &QToolButton::clicked, this, &UserPanel::printerDialogRequested);
    connect(m_theme, &QToolButton::clicked, this, [this] {
        // The new value is the inverse of the session's current one. It is saved to the
        // preferences before the session value changes; setValue then reaches refresh through the
        // isDark connection, which swaps sun and moon.
        const bool dark = !m_till.session.isDark.value();
        m_till.preferences.saveThemeState(dark);
        m_till.session.isDark.setValue(dark);
    });
    connect(m_language, &QToolButton::clicked, this, &UserPanel::openLanguageMenu);
}

// Icons, texts and states; their colours come from the theme when painted.
void UserPanel::refresh()
{
    const Session &session = m_till.session;
    const Translator &t = m_till.translator;
    const ColorPair text = AppColors::white();

    // Both a dynamic property and a style role carry the waiting state. The role is set to an
    // empty string when nothing waits, so the style rule stops matching.
    const bool waiting = session.isNewTicketAvailable.value();
    m_sync->setIcon(ScreenIcons::icon(ScreenIcons::Shape::Sync, text));
    // On small screens the label is dropped and only the tooltip keeps the word.
    m_sync->setText(m_small ? QString() : t.trans(AppStrings::Sync));
    m_sync->setToolTip(t.trans(AppStrings::Sync));
    m_sync->setProperty("waiting", waiting);
    Theme::setStyleRole(m_sync, "panelState", waiting ? u"waiting"_qs : QString());

    // A connected printer gets a blue printer icon, its name as label and the "printerOn" role.
    // Otherwise it gets a red crossed-out icon, the "Select printer" text and "printerOff".
    const bool connected = session.connected.value();
    m_printer->setIcon(
        ScreenIcons::icon(connected ? ScreenIcons::Shape::Printer : ScreenIcons::Shape::PrinterOff,
                          connected ? AppColors::blueColor() : AppColors::redColor()));
    m_printer->setText(
        m_small ? QString()
                : (connected ? session.printerName : t.trans(AppStrings::Select_printer)));
    m_printer->setToolTip(connected ? session.printerName : t.trans(AppStrings::Select_printer));
    Theme::setStyleRole(m_printer, "panelState", connected ? u"printerOn"_qs : u"printerOff"_qs);

    const bool dark = session.isDark.value();
    m_theme->setIcon(
        ScreenIcons::icon(dark ? ScreenIcons::Shape::Sun : ScreenIcons::Shape::Moon, text));

    // One locale code gives both the flag resource and the tooltip: for example "fr" gives
    // ":/assets/images/fr.png" and the language's own name.
    const QString code = session.languageController.currentLocale.value();
    m_language->setIcon(Icons::packagedPicture(u":/assets/images/" + code + u".png"));
    m_language->setToolTip(AppLocalizations::ownName(code));
}

QMenu *UserPanel::buildLanguageMenu()
{
    // The menu is parented to the panel and deletes itself on close, so each opening builds and
    // frees its own menu.
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("languageMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setFont(Theme::font(14, QFont::Bold));
    // A fixed set of four languages; each action keeps its code in its data, and its lambda
    // captures the same code by value.
    for (const char *code : {"en", "ar", "fr", "es"}) {
        const QString language = QString::fromLatin1(code);
        QAction *action = menu->addAction(QIcon(u":/assets/images/" + language + u".png"),
                                          AppLocalizations::ownName(language));
        action->setData(language);
        connect(action, &QAction::triggered, this, [this, language] {
            // The choice is saved before the controller switches, so the saved language and the
            // shown language agree once the locale notifier triggers refresh.
            m_till.preferences.saveLanguage(language);
            m_till.session.languageController.changeLanguage(language);
        });
    }
    return menu;
}

void UserPanel::openLanguageMenu()
{
    QMenu *menu = buildLanguageMenu();
    // At the window's end edge, 60 from the top: left in Arabic, right otherwise.
    QWidget *window = this->window();
    const bool arabic = m_till.session.languageController.isArabic();
    const QSize size = menu->sizeHint();
    // For example, a window 1024 wide and a menu hint 180 wide give x = 844, so the menu's right
    // edge meets the window's; in Arabic x is 0. The point is mapped to global coordinates because
    // popup takes screen positions.
    const QPoint topLeft(arabic ? 0 : window->width() - size.width(), 60);
    menu->popup(window->mapToGlobal(topLeft));
}

} // namespace Tillbook
