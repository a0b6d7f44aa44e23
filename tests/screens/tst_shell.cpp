/*
 * Drives the application shell through its real widgets, from the first launch to logout. Each
 * test slot starts a fresh AppContext on an emulated cloud inside a temporary folder, opens a
 * TillWindow, and clicks its login, sign-up, menu, drawer and dialog widgets, then checks pages,
 * toasts, layout direction and grabbed images. init and cleanup bracket every slot. start must run
 * before any other helper; enterProjectAs creates accounts through the services, then signs in
 * through the login form. The anonymous helpers read toasts, count differing pixels and list a
 * menu's buttons.
 */
#include "app_context.h"
#include "backup_archive.h"
#include "embedded_backend.h"
#include "emulated_till.h"
#include "i18n/app_localizations.h"
#include "kit/password.h"
#include "kit/simple_button.h"
#include "kit/simple_input.h"
#include "kit/toast.h"
#include "memory_credential_store.h"
#include "open_dialog.h"
#include "screens/account_dialogs.h"
#include "screens/alert_async_data.h"
#include "screens/cashiers/cashier_page.h"
#include "screens/catalogue/product_page.h"
#include "screens/dashboard/dashboard_page.h"
#include "screens/home_dialogs.h"
#include "screens/home_page.h"
#include "screens/login_page.h"
#include "screens/project_table.h"
#include "screens/right_menu.h"
#include "screens/selling/selling_page.h"
#include "screens/tickets/ticket_page.h"
#include "screens/till_window.h"
#include "screens/user_panel.h"
#include "session/clock.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace Tillbook;

namespace {

// A new account is verified at once on this computer; the cloud waits for the link.
void verifyNewAccount(const QString &email)
{
    // Only the emulated cloud run calls verifyEmulatedEmail; on the embedded backend no
    // verification step is taken.
    if (onFirebase())
        verifyEmulatedEmail(email);
}

// The texts of the toasts on show, title and message, without direction marks.
QStringList toastTexts(QWidget *window)
{
    QStringList texts;
    // Reads every toast that the window's ToastHost currently holds, in the order toasts() returns
    // them.
    for (Toast *toast : ToastHost::of(window)->toasts()) {
        // Title and message are joined by '|', so tests expect "Title|Message"; an empty message
        // leaves a trailing bar, as in the logout test's offline notice.
        QString text = toast->titleLabel()->text() + u'|' + toast->messageLabel()->text();
        // U+200E, U+200F, U+202A, U+202B and U+202C are Unicode bidirectional marks and
        // embeddings; stripping them lets one expected string match whichever direction the
        // interface is in.
        text.remove(QChar(0x200E))
            .remove(QChar(0x200F))
            .remove(QChar(0x202A))
            .remove(QChar(0x202B))
            .remove(QChar(0x202C));
        texts.append(text);
    }
    return texts;
}

// Pixels that differ by more than anti-aliasing can explain; -1 when the sizes differ.
int differingPixels(const QImage &first, const QImage &second)
{
    // A size mismatch gives -1 instead of a count, and compareParts fails on any negative value.
    if (first.size() != second.size())
        return -1;
    // Both images are converted to 32-bit ARGB so each scan line can be read as QRgb words,
    // whatever format the grab came in.
    const QImage a = first.convertToFormat(QImage::Format_ARGB32);
    const QImage b = second.convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *lineA = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *lineB = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = lineA[x], q = lineB[x];
            // The largest of the four channel differences decides. For example, red 200 against
            // 230 is 30 and counts, while 200 against 220 is 20 and does not.
            const int most
                = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                            std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            count += most > 24;
        }
    }
    return count;
}

// Every button of a menu form, from the toggle to logout.
QList<QToolButton *> menuButtons(RightMenu *menu)
{
    // The order is toggle, entries, feedback, logout. With the admin's six entries this gives the
    // nine buttons that everyMenuEntryStaysReachable expects.
    QList<QToolButton *> buttons {menu->toggleButton()};
    buttons += menu->entryButtons();
    buttons += {menu->feedbackButton(), menu->logoutButton()};
    return buttons;
}

} // namespace

// The application shell through its real widgets, on the embedded backend.
class TestShell : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Each slot gets its own folder and in-memory credential store, so no data or remembered
        // sign-in carries over from an earlier slot.
        m_folder = std::make_unique<QTemporaryDir>();
        m_credentials = std::make_unique<MemoryCredentialStore>();
    }

    void cleanup()
    {
        // The window goes before the till it was built on. Then any dialogs still open are
        // deleted, and the folder goes last, after everything that may write into it.
        m_window.reset();
        m_till.reset();
        // qobject_cast gives null for top-level widgets that are not dialogs, and deleting null
        // does nothing, so only dialogs are removed.
        for (QWidget *widget : QApplication::topLevelWidgets())
            delete qobject_cast<QDialog *>(widget);
        m_folder.reset();
    }

    void firstLaunchAsksForTheLanguage()
    {
        // "none" saves no language preference, so the window opens on the language chooser.
        start(u"none"_qs);
        QTRY_VERIFY(openDialog<AlertSelectLanguage>());
        auto *dialog = openDialog<AlertSelectLanguage>();
        // Four tiles, the same four languages the user panel's menu offers.
        QCOMPARE(dialog->tiles().size(), 4);
        dialog->tiles()[2]->click(); // Arabic
        // A plain QCOMPARE, not QTRY: the tile click must save the preference before it returns.
        QCOMPARE(m_till->preferences.getLanguage(), u"ar"_qs);
        // A fresh root screen, laid out right to left.
        QTRY_VERIFY(m_window->loginPage() && m_window->loginPage()->view() == LoginPage::Form);
        QTRY_COMPARE(m_window->loginPage()->layoutDirection(), Qt::RightToLeft);
    }

    void refusesTooSmallWindows_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("tooSmall");
        // The limits are 300 wide and 152 high; one pixel less in either dimension shows the
        // too-small notice.
        QTest::newRow("299 wide") << QSize(299, 400) << true;
        QTest::newRow("151 high") << QSize(400, 151) << true;
        QTest::newRow("300 by 152") << QSize(300, 152) << false;
    }

    void refusesTooSmallWindows()
    {
        QFETCH(QSize, size);
        QFETCH(bool, tooSmall);
        start(u"en"_qs);
        m_window->resize(size);
        // Waits until the central widget has taken the new size before reading showsTooSmall, as
        // the resize reaches the layout later.
        QTRY_COMPARE(m_window->centralWidget()->size(), size);
        QCOMPARE(m_window->showsTooSmall(), tooSmall);
        // Going back to a normal size must lift the notice again.
        m_window->resize(1024, 700);
        QTRY_VERIFY(!m_window->showsTooSmall());
    }

    void signInRulesGiveOneNotice()
    {
        start(u"en"_qs);
        LoginPage *login = m_window->loginPage();
        QTRY_COMPARE(login->view(), LoginPage::Form);
        // An empty email and a five-character password break two rules at once. The test expects a
        // single toast whose message lists both, separated by a newline.
        login->emailInput()->setText(QString());
        login->passwordInput()->setText(u"12345"_qs);
        login->signInButton()->click();
        QTRY_COMPARE(toastTexts(m_window.get()).size(), 1);
        const Translator &t = m_till->translator;
        QCOMPARE(toastTexts(m_window.get()).first(),
                 t.trans(AppStrings::Error) + u'|' + t.trans(AppStrings::EmailIsRequired) + u'\n'
                     + t.trans(AppStrings::passwordMustBeAtLeast));
        QCOMPARE(login->view(), LoginPage::Form);
    }

    void ownerFromSignUpToHomePage()
    {
        start(u"en"_qs);
        LoginPage *login = m_window->loginPage();
        QTRY_COMPARE(login->view(), LoginPage::Form);
        login->signUpLink()->click();
        auto *signUp = openDialog<AlertSignUpReset>();
        QVERIFY(signUp);
        signUp->emailInput()->setText(u"owner@shop.co"_qs);
        signUp->emailConfirmationInput()->setText(u"owner@shop.co"_qs);
        signUp->passwordInput()->setText(u"Shop@12345"_qs);
        signUp->passwordConfirmationInput()->setText(u"Shop@12345"_qs);
        signUp->actionButton()->click();
        // The sign-up dialog closes on success, so waiting for it to vanish waits for the sign-up
        // to finish.
        QTRY_VERIFY(!openDialog<AlertSignUpReset>());
        QVERIFY(!m_till->session.currentAccount); // sign-up leaves nobody signed in
        verifyNewAccount(u"owner@shop.co"_qs);

        login->emailInput()->setText(u"owner@shop.co"_qs);
        login->passwordInput()->setText(u"Shop@12345"_qs);
        login->signInButton()->click();
        // The new owner has no project yet, so the project list is empty.
        QTRY_COMPARE(login->view(), LoginPage::Projects);
        QCOMPARE(login->projectTable()->cardModel()->rowCount(), 0);

        login->newProjectButton()->click();
        QPointer<CreateNewProject> wizard = openDialog<CreateNewProject>();
        QVERIFY(wizard);
        // " ab " has four characters untrimmed but is refused as too short, while "abc" passes, so
        // the length is measured after trimming. The wizard stays on step 0.
        wizard->nameInput()->setText(u" ab "_qs);
        wizard->nextButton()->click();
        QCOMPARE(wizard->step(), 0);
        QTRY_VERIFY(toastTexts(m_window.get()).contains(u"Error : |Business Name is too short"_qs));
        wizard->nameInput()->setText(u"abc"_qs);
        wizard->nextButton()->click();
        // The QPointer becomes null if the wizard is deleted, so the wait accepts either step 2 or
        // a closed dialog. The next check then requires the wizard to still exist, and the toasts
        // are printed if it does not.
        QTRY_VERIFY2(!wizard || wizard->step() == 2,
                     qPrintable(toastTexts(m_window.get()).join(u';')));
        QVERIFY2(wizard, qPrintable(toastTexts(m_window.get()).join(u';')));
        wizard->finishButton()->click();
        QTRY_COMPARE(login->projectTable()->cardModel()->rowCount(), 1);
        const ProjectCard card = login->projectTable()->cardModel()->cards().first();
        // The creator's membership is admin, and the new project id is eight characters long.
        QVERIFY(card.membership.isAdmin);
        QCOMPARE(card.project.id.size(), 8);

        login->openProject(card);
        QTRY_VERIFY(m_window->homePage());
        HomePage *home = m_window->homePage();
        // An admin's menu has six entries, and the home page opens on page 0.
        QCOMPARE(home->sideMenu()->entryButtons().size(), 6);
        QCOMPARE(home->currentPage(), 0);
    }

    void cashierSeesFiveEntries()
    {
        start(u"en"_qs);
        // false makes enterProjectAs sign in as an invited cashier rather than the owner.
        enterProjectAs(false);
        QCOMPARE(m_window->homePage()->sideMenu()->entryButtons().size(), 5);
        // Asking for Cashiers from the cashier's menu leaves the home page on its first page.
        m_window->homePage()->selectEntry(u"Cashiers"_qs);
        QCOMPARE(m_window->homePage()->currentPage(), 0);
    }

    void arabicMirrorsAndKeepsThePage()
    {
        start(u"en"_qs);
        enterProjectAs(true);
        m_window->homePage()->selectEntry(u"Tickets"_qs);
        // For an admin, Tickets is page 4.
        QCOMPARE(m_window->homePage()->currentPage(), 4);
        // Both the saved preference and the live controller change. The home page is rebuilt right
        // to left and must come back on the same page.
        m_till->preferences.saveLanguage(u"ar"_qs);
        m_till->session.languageController.changeLanguage(u"ar"_qs);
        QTRY_COMPARE(m_window->homePage()->layoutDirection(), Qt::RightToLeft);
        QTRY_COMPARE(m_window->homePage()->currentPage(), 4);
        // The side menu sits at the right edge of the rebuilt page.
        QTRY_VERIFY(m_window->homePage()->sideMenu()->geometry().left()
                    > m_window->homePage()->width() / 2);
    }

    void userPanelSwitchesThemeAndLanguage()
    {
        start(u"en"_qs);
        enterProjectAs(true);
        m_window->homePage()->selectEntry(u"Stock"_qs);
        // Stock is page 2, and each page has its own user panel.
        UserPanel *panel = m_window->homePage()->userPanelOf(2);
        // After one click both the session and the stored theme state are light, and the page does
        // not change.
        panel->themeButton()->click();
        QVERIFY(!m_till->session.isDark.value());
        QVERIFY(!m_till->preferences.checkThemeState());
        QCOMPARE(m_window->homePage()->currentPage(), 2);

        // The test deletes the returned menu itself at the end.
        QMenu *menu = panel->buildLanguageMenu();
        QCOMPARE(menu->actions().size(), 4);
        // Each language in its own name, whatever the interface is in.
        QStringList names;
        for (QAction *action : menu->actions())
            names.append(action->text());
        QCOMPARE(names,
                 (QStringList {u"English"_qs, u"العربية"_qs, u"Français"_qs, u"Español"_qs}));
        // Index 2 is French in the menu's order. French keeps left to right, and the page survives
        // the switch.
        menu->actions()[2]->trigger(); // French
        QCOMPARE(m_till->preferences.getLanguage(), u"fr"_qs);
        QTRY_COMPARE(m_window->homePage()->currentPage(), 2);
        QCOMPARE(m_window->homePage()->layoutDirection(), Qt::LeftToRight);
        delete menu;
    }

    void feedbackNeedsText()
    {
        start(u"en"_qs);
        enterProjectAs(true);
        m_window->homePage()->sideMenu()->feedbackButton()->click();
        QPointer<AlertFeedBack> dialog = openDialog<AlertFeedBack>();
        QVERIFY(dialog);
        // A message of only spaces is refused: the dialog is not sending right after the click.
        dialog->messageInput()->setText(u"   "_qs);
        dialog->sendButton()->click();
        QVERIFY(!dialog->isSending());
        // The second attempt writes through the underlying QPlainTextEdit instead of setText, and
        // the test requires the editor to be one.
        auto *editor = qobject_cast<QPlainTextEdit *>(dialog->messageInput()->editor());
        QVERIFY(editor);
        editor->setPlainText(u"More colours, please"_qs);
        dialog->sendButton()->click();
        // The QPointer turns null once the sent dialog is deleted.
        QTRY_VERIFY(!dialog);
        // The toast title is the feedback text followed by " : ", then the success message.
        const QString thanks = m_till->translator.trans(AppStrings::FeedBackDisc) + u" : |"
            + u"Feedback sent successfully";
        QTRY_VERIFY(toastTexts(m_window.get()).contains(thanks));
    }

    void smallWindowUsesTheDrawer()
    {
        start(u"en"_qs);
        enterProjectAs(true);
        HomePage *home = m_window->homePage();
        // 600 is under HomePage::smallScreenWidth, so the side menu hides and the page's own menu
        // button opens the drawer instead.
        m_window->resize(600, 700);
        QTRY_VERIFY(home->isSmallScreen());
        QVERIFY(!home->sideMenu()->isVisible());
        QVERIFY(home->menuButtonOf(0)->isVisible());
        home->menuButtonOf(0)->click();
        QVERIFY(home->isDrawerOpen());
        // Picking an entry in the drawer closes it and switches pages; index 1 is Sale, page 1.
        home->drawer()->entryButtons()[1]->click(); // Sale
        QVERIFY(!home->isDrawerOpen());
        QCOMPARE(home->currentPage(), 1);
        // Widening past the limit brings the side menu back.
        m_window->resize(1024, 700);
        QTRY_VERIFY(!home->isSmallScreen());
        QVERIFY(home->sideMenu()->isVisible());
    }

    void logoutSendsTheQueueFirst()
    {
        start(u"en"_qs);
        enterProjectAs(true);
        HomePage *home = m_window->homePage();

        // A ticket waiting for upload, and no connection: logout is refused.
        Ticket waiting;
        waiting.id = u"T-1"_qs;
        waiting.dateTime = QDateTime(QDate(2024, 5, 1), QTime(9, 0));
        // The seller's name, as every ticket made on this till: the cloud takes no other.
        waiting.userId = m_email.section(u'@', 0, 0);
        // A code of 0 means success for these service results. The ticket is stored, then listed
        // as failed, so it waits for upload.
        QCOMPARE(QCoro::waitFor(m_till->tickets.addTicket(waiting)).code, 0);
        QCOMPARE(m_till->failedTickets.add(u"T-1"_qs, true).code, 0);
        // Makes the embedded backend unreachable, so the queue cannot be sent.
        m_till->cloud->embedded()->setReachable(false);
        home->sideMenu()->logoutButton()->click();
        auto *dialog = openDialog<AlertLogout>();
        QVERIFY(dialog);
        // Without a connection the dialog stops being busy, the home page stays, and the account
        // remains signed in. The notice has the title "Error: " plus the network text and an empty
        // message.
        dialog->yesButton()->click();
        QTRY_VERIFY(!dialog->isBusy());
        QVERIFY(m_window->homePage());
        QVERIFY(m_till->session.currentAccount);
        const QString offline = m_till->translator.trans(AppStrings::Checking_network);
        QTRY_VERIFY(toastTexts(m_window.get()).contains(u"Error: " + offline + u'|'));
        // Closes the refused dialog before the second attempt.
        dialog->noButton()->click();

        // Connected again: the queue goes out, then the account signs out.
        m_till->cloud->embedded()->setReachable(true);
        home->sideMenu()->logoutButton()->click();
        dialog = openDialog<AlertLogout>();
        QVERIFY(dialog);
        // This time the failed list is emptied, the account is cleared, and no new ticket is
        // flagged before the login page shows.
        dialog->yesButton()->click();
        QTRY_VERIFY(m_window->loginPage());
        QVERIFY(m_till->failedTickets.getList().isEmpty());
        QVERIFY(!m_till->session.currentAccount);
        QVERIFY(!m_till->session.isNewTicketAvailable.value());
        QTRY_COMPARE(m_window->loginPage()->view(), LoginPage::Form);
        // Remember-me was on: the form offers the login again.
        QTRY_COMPARE(m_window->loginPage()->emailInput()->text(), m_email);
    }

    // Every work page, as each paints its own colours and directions.
    void liveSwitchesLookLikeAFreshWindow_data()
    {
        QTest::addColumn<QString>("entry");
        // One row per work page, named as selectEntry expects.
        for (const char *entry : {"Dashboard", "Sale", "Stock", "Products", "Tickets", "Cashiers"})
            QTest::newRow(entry) << QString::fromLatin1(entry);
    }

    void liveSwitchesLookLikeAFreshWindow()
    {
        QFETCH(QString, entry);
        start(u"en"_qs);
        enterProjectAs(true);
        HomePage *home = m_window->homePage();
        home->selectEntry(entry);
        const int page = home->currentPage();
        home->sideMenu()->setExtended(true, false);
        // Indexed by the bool: live[0] is light and live[1] is dark.
        QHash<QString, QImage> live[2];
        for (const bool dark : {false, true}) {
            m_till->session.isDark.setValue(dark);
            live[dark] = grabHomeParts();
        }
        for (const bool dark : {false, true}) {
            // Each fresh window is built directly in that theme on the same entry with an extended
            // menu. Each grabbed part may differ from the live switch by at most four pixels.
            openFreshWindow(dark, {entry, true});
            compareParts(live[dark], grabHomeParts(), dark ? "dark" : "light");
        }

        // The earlier home page was destroyed with its window, so the pointer is read again from
        // the last fresh window.
        home = m_window->homePage();
        for (const QString &language : {u"ar"_qs, u"en"_qs}) {
            QMenu *menu = home->userPanelOf(page)->buildLanguageMenu();
            // The action index comes from supportedLanguages, so the menu's order must match that
            // list.
            menu->actions()[AppLocalizations::supportedLanguages().indexOf(language)]->trigger();
            delete menu;
            // A language change replaces the home page object, so the test waits for a different
            // pointer and checks that the page and extended menu carry over.
            QTRY_VERIFY(m_window->homePage() && m_window->homePage() != home);
            home = m_window->homePage();
            QCOMPARE(home->currentPage(), page);
            QVERIFY(home->sideMenu()->isExtended());
            const QHash<QString, QImage> liveLanguage = grabHomeParts();
            // The last openFreshWindow left isDark true, so the live language switch also rendered
            // dark; the fresh window therefore uses dark as well.
            openFreshWindow(true, {entry, true});
            compareParts(liveLanguage, grabHomeParts(), qPrintable(language));
            // The fresh window replaced the home page, and the next language is triggered from
            // this one.
            home = m_window->homePage();
        }
    }

    void everyMenuEntryStaysReachable_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("extended");
        // Narrow widths use the drawer; at 900 by 380 the side menu is tried both collapsed and
        // extended in a short window; 1024 by 700 is the full size.
        QTest::newRow("drawer 400x380") << QSize(400, 380) << true;
        QTest::newRow("drawer 600x500") << QSize(600, 500) << true;
        QTest::newRow("collapsed 900x380") << QSize(900, 380) << false;
        QTest::newRow("extended 900x380") << QSize(900, 380) << true;
        QTest::newRow("extended 1024x700") << QSize(1024, 700) << true;
    }

    void everyMenuEntryStaysReachable()
    {
        QFETCH(QSize, size);
        QFETCH(bool, extended);
        start(u"en"_qs);
        enterProjectAs(true);
        HomePage *home = m_window->homePage();
        m_window->resize(size);
        // Waits for the home page to fill the central widget and for the small-screen state to
        // follow the width.
        QTRY_COMPARE(home->size(), m_window->centralWidget()->size());
        QTRY_COMPARE(home->isSmallScreen(), size.width() < HomePage::smallScreenWidth);
        RightMenu *menu = home->sideMenu();
        if (home->isSmallScreen()) {
            home->menuButtonOf(0)->click();
            // On small screens the drawer is checked instead of the side menu, and the extended
            // flag is not used.
            menu = home->drawer();
        } else {
            menu->setExtended(extended, false);
        }
        QTRY_VERIFY(menu->isVisible());
        QVERIFY(home->rect().contains(menu->geometry()));

        QScrollArea *scroll = menu->scrollArea();
        QWidget *content = scroll->widget();
        const QList<QToolButton *> buttons = menuButtons(menu);
        // Nine buttons: the toggle, six admin entries, feedback and logout.
        QCOMPARE(buttons.size(), 9);
        auto *logo = content->findChild<QLabel *>(u"menuLogo"_qs);
        QVERIFY(logo);
        // The logo is as tall as its pixmap's logical height. For example, a 200-pixel pixmap at
        // device pixel ratio 2 gives 100.
        QTRY_COMPARE(logo->height(), logo->pixmap().height() / logo->pixmap().devicePixelRatio());
        for (int index = 0; index < buttons.size(); ++index) {
            QToolButton *button = buttons[index];
            // Positions are mapped into the scroll content. Each button must lie inside it, be at
            // least 22 high, and overlap no later button, so every pair is checked once.
            const QRect place(button->mapTo(content, QPoint()), button->size());
            QVERIFY2(content->rect().contains(place), qPrintable(button->objectName()));
            QVERIFY(button->height() >= 22);
            for (QToolButton *other : buttons.mid(index + 1)) {
                const QRect otherPlace(other->mapTo(content, QPoint()), other->size());
                QVERIFY2(!place.intersects(otherPlace),
                         qPrintable(button->objectName() + u" over " + other->objectName()));
            }
            // Scrolled to, it is wholly on show.
            scroll->ensureWidgetVisible(button, 0, 0);
            const QRect shown(button->mapTo(scroll->viewport(), QPoint()), button->size());
            QVERIFY2(scroll->viewport()->rect().contains(shown), qPrintable(button->objectName()));
        }
        // The vertical scroll bar must have range exactly when the content's minimum height is
        // taller than the viewport.
        const bool fits = content->minimumSizeHint().height() <= scroll->viewport()->height();
        QCOMPARE(scroll->verticalScrollBar()->maximum() > 0, !fits);
    }

    // The page shown first is the only one built before the first frame; the others follow
    // once it is on screen, and any of them is there at once when asked for.
    void homeBuildsItsFirstPageFirst()
    {
        start(u"en"_qs);
        enterProjectAs(true);
        // Built directly and not yet shown, the home page holds only the Dashboard page.
        HomePage later(*m_till, u"1.0"_qs);
        QVERIFY(later.findChild<DashboardPage *>());
        QVERIFY(!later.findChild<ProductPage *>());
        QVERIFY(!later.findChild<SellingPage *>());
        // Showing it lets the remaining pages be built, including two SellingPages.
        later.resize(1024, 700);
        later.show();
        QTRY_VERIFY(later.findChild<ProductPage *>());
        QTRY_COMPARE(later.findChildren<SellingPage *>().size(), 2);
        QTRY_VERIFY(later.findChild<CashierPage *>());
        QTRY_VERIFY(later.findChild<TicketPage *>());

        // A second unshown page: its accessors build pages on demand, and the first selling page
        // is a SalePage.
        HomePage asked(*m_till, u"1.0"_qs);
        QVERIFY(asked.productPage());
        QCOMPARE(asked.sellingPages().size(), 2);
        QVERIFY(dynamic_cast<SalePage *>(asked.sellingPages().first()));
    }

    // The backup waits for the home page's first frame, but the opening still makes it.
    void openingBacksUpTheDay()
    {
        start(u"en"_qs);
        const AppContext::Paths &paths = m_till->paths;
        // The default backup folder is derived from the till's data, boxes and preferences paths,
        // and it starts empty.
        const QString folder
            = Backup::defaultFolder({paths.dataFolder, paths.boxesFolder, paths.preferencesFile});
        QVERIFY(Backup::list(folder).isEmpty());
        enterProjectAs(true);
        // QTRY, as the backup is written only after the home page's first frame.
        QTRY_COMPARE(Backup::list(folder).size(), 1);
    }

    void windowTitleNamesTheOpenStore()
    {
        start(u"en"_qs);
        QCOMPARE(m_window->windowTitle(), u"Tillbook"_qs);
        // The icon may arrive after the window is shown, hence the wait.
        QTRY_VERIFY(!m_window->windowIcon().isNull());
        enterProjectAs(true);
        // With a project open, the title starts with the store name and an em dash; showRoot
        // brings back the bare title.
        QCOMPARE(m_window->windowTitle(), u"Corner \u2014 Tillbook"_qs);
        m_window->showRoot();
        QCOMPARE(m_window->windowTitle(), u"Tillbook"_qs);
    }

private:
    void start(const QString &language)
    {
        // In the emulator run, only the sign-up flow executes and every other slot is skipped.
        if (onFirebase() && QTest::currentTestFunction() != QByteArray("ownerFromSignUpToHomePage"))
            QSKIP("the emulator run takes one flow");
        const AppContext::Paths paths = AppContext::Paths::inFolder(m_folder->path());
        QVERIFY(prepareEmulatedCloud(paths, m_timeSite));
        auto started = AppContext::start(paths, *m_credentials, m_clock);
        // On failure, started carries an error message, which is printed.
        QVERIFY2(started, qPrintable(started.error()));
        m_till = std::move(*started);
        // The backend is embedded exactly when the run is not on the emulator.
        QCOMPARE(m_till->cloud->isEmbedded(), !onFirebase());
        if (language != u"none")
            m_till->preferences.saveLanguage(language);
        // The session language is set even for "none", while the preference stays unsaved.
        m_till->session.currentLanguage = language;
        m_window = std::make_unique<TillWindow>(*m_till, u"1.0.0"_qs);
        // Every test starts from 1024 by 700, and others resize from there.
        m_window->resize(1024, 700);
        m_window->show();
    }

    // The parts of the home page as a person sees them: the extended side menu and a page with
    // its user panel on a wide window, the open drawer on a small one.
    QHash<QString, QImage> grabHomeParts()
    {
        QHash<QString, QImage> parts;
        HomePage *home = m_window->homePage();
        // Focus is cleared so that a focus frame cannot appear in one grab and not in the other.
        if (QWidget *focused = QApplication::focusWidget())
            focused->clearFocus();
        m_window->resize(1024, 700);
        // If the wide state never arrives, a partial map is returned, and compareParts then fails
        // on its count of five.
        if (!QTest::qWaitFor([&] { return !home->isSmallScreen(); }))
            return parts;
        settle();
        parts.insert(u"side menu"_qs, home->sideMenu()->grab().toImage());
        parts.insert(u"page"_qs, m_window->centralWidget()->grab().toImage());
        parts.insert(u"user panel"_qs, home->userPanelOf(home->currentPage())->grab().toImage());
        // 600 by 500 is a small screen, so the drawer can be grabbed.
        m_window->resize(600, 500);
        if (!QTest::qWaitFor([&] { return home->isSmallScreen(); }))
            return parts;
        home->openDrawer();
        settle();
        parts.insert(u"drawer"_qs, home->drawer()->grab().toImage());
        parts.insert(u"small window"_qs, m_window->centralWidget()->grab().toImage());
        // Returns to the wide size so the caller continues on a wide window.
        m_window->resize(1024, 700);
        if (QTest::qWaitFor([&] { return !home->isSmallScreen(); }))
            settle();
        return parts;
    }

    // Lets the window lay out and paint what the last change asked for.
    void settle()
    {
        // Processing events can post further layout and paint events, so posting and processing
        // run a fixed three rounds.
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    // A new window on the same till, built in the look given: what a restart would show.
    void openFreshWindow(bool dark, const HomePage::Place &place)
    {
        // The old window is destroyed first, so only one TillWindow stands on the till.
        m_window.reset();
        // The theme is set before construction, so the window is built in it rather than switched
        // into it.
        m_till->session.isDark.setValue(dark);
        m_window = std::make_unique<TillWindow>(*m_till, u"1.0.0"_qs);
        m_window->resize(1024, 700);
        m_window->show();
        // The login page checks the remembered sign-in first; let it finish, as a restart would.
        QTRY_VERIFY(m_window->loginPage()->view() != LoginPage::Loading);
        // The home page is shown after login, then restored to the given entry and menu state.
        m_window->showHome();
        m_window->homePage()->restore(place);
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void compareParts(const QHash<QString, QImage> &live, const QHash<QString, QImage> &fresh,
                      const char *look)
    {
        // Both maps need all five parts: side menu, page, user panel, drawer and small window.
        QCOMPARE(live.size(), 5);
        QCOMPARE(fresh.keys().size(), live.keys().size());
        for (auto part = live.cbegin(); part != live.cend(); ++part) {
            // A missing key in fresh yields a default QImage, whose size differs from the grab, so
            // the count is -1 and the check fails.
            const int differing = differingPixels(part.value(), fresh.value(part.key()));
            QVERIFY2(
                differing >= 0 && differing <= 4,
                qPrintable(u"%1, %2: %3 pixels differ"_qs.arg(QString::fromLatin1(look), part.key())
                               .arg(differing)));
        }
    }

    // Signs up an owner who creates a project, and, for a cashier, an owner who invites them;
    // then opens the project as that person through the project list.
    void enterProjectAs(bool admin)
    {
        AuthenticationService &accounts = m_till->authentication;
        // Both accounts are created through the services directly, not the form. A code of 0 is
        // success.
        QCOMPARE(QCoro::waitFor(accounts.signUp(u"owner@shop.co"_qs, u"Shop@12345"_qs)).code, 0);
        QCOMPARE(QCoro::waitFor(accounts.signIn(u"owner@shop.co"_qs, u"Shop@12345"_qs)).code, 0);
        // createProject gives an optional card, checked before its project id is used.
        const auto card = QCoro::waitFor(m_till->loginFlow.createProject(u"Corner"_qs));
        QVERIFY(card);
        m_email = u"owner@shop.co"_qs;
        // For a cashier, the invitation is recorded on the project before that account signs up;
        // the owner logs out first.
        if (!admin) {
            UserProject invitation;
            invitation.userEmail = u"cash@shop.co"_qs;
            invitation.projectId = card->project.id;
            QCOMPARE(QCoro::waitFor(m_till->userProjectServices.addProjectToUser(
                                        u"cash@shop.co"_qs, invitation, [](UserProject) {}))
                         .code,
                     0);
            // The result of logOut is not checked.
            QCoro::waitFor(accounts.logOut());
            QCOMPARE(QCoro::waitFor(accounts.signUp(u"cash@shop.co"_qs, u"Shop@12345"_qs)).code, 0);
            m_email = u"cash@shop.co"_qs;
        } else {
            QCoro::waitFor(accounts.logOut());
        }
        // Whoever enterProjectAs chose now signs in through the real form and must see exactly one
        // project to open.
        LoginPage *login = m_window->loginPage();
        QTRY_COMPARE(login->view(), LoginPage::Form);
        login->emailInput()->setText(m_email);
        login->passwordInput()->setText(u"Shop@12345"_qs);
        login->signInButton()->click();
        QTRY_COMPARE(login->view(), LoginPage::Projects);
        QCOMPARE(login->projectTable()->cardModel()->rowCount(), 1);
        login->openProject(login->projectTable()->cardModel()->cards().first());
        QTRY_VERIFY(m_window->homePage());
    }

    // Passed to prepareEmulatedCloud on every start.
    LocalTimeSite m_timeSite;
    SystemClock m_clock;
    // The account enterProjectAs signed in; the logout test expects the remembered form to show it
    // again.
    QString m_email;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<MemoryCredentialStore> m_credentials;
    // Destroyed in cleanup after m_window, since each window is built on it.
    std::unique_ptr<AppContext> m_till;
    std::unique_ptr<TillWindow> m_window;
};

QTEST_MAIN(TestShell)
#include "tst_shell.moc"
