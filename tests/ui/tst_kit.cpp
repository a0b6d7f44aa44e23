/*
 * Qt Test suite that drives the kit widgets (inputs, password field, toasts, yes/no dialogs, theme
 * switching, info rows, frame callbacks and packaged pictures) through real events, grabs and
 * renders. All tests share one Session, a Translator built on it, and an Appearance created only
 * after the login translations load. Data-driven tests pair each `_data` slot with rows read back
 * by QFETCH. After every test, `cleanup` closes all top-level windows, flushes deferred deletions
 * and resets the look to English, so no window, toast or language setting carries into the next
 * test.
 */
#include "i18n/translator.h"
#include "kit/appearance.h"
#include "kit/dialogs.h"
#include "kit/icons.h"
#include "kit/info_row.h"
#include "kit/password.h"
#include "kit/screenshot.h"
#include "kit/simple_button.h"
#include "kit/simple_input.h"
#include "kit/special_text.h"
#include "kit/theme.h"
#include "kit/toast.h"
#include "kit/windows.h"
#include "session/session.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>
#include <optional>

using namespace Tillbook;

namespace {
// A list of texts written as one, separated by '|'.
QStringList texts(const char *joined)
{
    // An empty part stays in the list, so "|a|ab|ab" gives four entries, the first empty; the
    // trimmed row relies on this.
    return QString::fromUtf8(joined).split(QLatin1Char('|'));
}

// Types characters one key at a time, any script (QTest's key clicks take Latin-1 only).
void type(QWidget *widget, const QString &characters)
{
    // Each QChar goes out as the text of a Key_unknown press and release pair. Because sendEvent
    // delivers synchronously, the widget's content is already updated when this returns.
    for (const QChar character : characters) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(character));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(character));
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
    }
}
// A window that counts the frames it paints.
class PaintCounter : public QWidget
{
public:
    // Read by the frame-callback test to learn which frame a callback ran after.
    int paints = 0;

protected:
    // Only counts; nothing is drawn.
    void paintEvent(QPaintEvent *) override { ++paints; }
};
} // namespace

class TestKit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void simpleInputTyping_data();
    void simpleInputTyping();
    void simpleInputRebuild_data();
    void simpleInputRebuild();
    void passwordEyeShowsAndHides();

    void toastFloatsAboveDialogAndGoesAway();
    void toastTakesKeyboardFocusAway();
    void toastsStackInReadingDirection();

    void themeSwitchRestylesLive();
    void yesNoButtonsFollowReadingDirection_data();
    void yesNoButtonsFollowReadingDirection();
    void yesNoRunsOnlyTheChosenAction_data();
    void yesNoRunsOnlyTheChosenAction();
    void dialogNeedingAnAnswerStaysOpen();
    void infoRowStartsAtTheReadingStart_data();
    void infoRowStartsAtTheReadingStart();
    void afterNextFrameWaitsForTheFrame_data();
    void afterNextFrameWaitsForTheFrame();
    void packagedPictureReadsThePng_data();
    void packagedPictureReadsThePng();

private:
    // Declared before the translator so it is constructed first, since the translator is built
    // from it.
    Session m_session;
    Translator m_translator {m_session};
    // Created in initTestCase, after the login translations have loaded.
    std::unique_ptr<Appearance> m_appearance;
};

void TestKit::initTestCase()
{
    // If the login translations fail to load, the whole test case stops here, before Appearance
    // exists.
    QVERIFY(m_translator.loadLoginTrans());
    m_appearance = std::make_unique<Appearance>(m_session);
}

void TestKit::cleanup()
{
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows)
        window->close();
    // Closing can schedule deleteLater; flushing DeferredDelete here destroys those widgets before
    // the next test starts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Tests that switch to Arabic would otherwise leave their look set for the tests that follow.
    Screenshot::setLook(m_session, true, QStringLiteral("en"));
}

void TestKit::simpleInputTyping_data()
{
    QTest::addColumn<bool>("numbersOnly");
    QTest::addColumn<int>("maxLines");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QStringList>("actions");

    QTest::newRow("number with a point") << true << 1 << "12.5"
                                         << "12.5" << texts("1|12|12.|12.5");
    // The second '.' is dropped without a signal, so five keys give four actions: 1, 1., 1.2,
    // 1.23.
    QTest::newRow("second point ignored") << true << 1 << "1.2.3"
                                          << "1.23" << texts("1|1.|1.2|1.23");
    // Rejected letters emit nothing; only the two digits report.
    QTest::newRow("letters ignored") << true << 1 << "a1b2"
                                     << "12" << texts("1|12");
    QTest::newRow("digits of other scripts ignored") << true << 1
                                                     << QString::fromUtf8("\u0663"
                                                                          "4")
                                                     << "4" << texts("4");
    // A multi-line editor still filters: the 'x' is neither kept nor reported.
    QTest::newRow("several lines, numbers only") << true << 3 << "1.x2.3"
                                                 << "1.23" << texts("1|1.|1.2|1.23");
    // Content keeps the spaces but each action is trimmed: " " reports "", and " ab " reports "ab"
    // again.
    QTest::newRow("action gets the text trimmed") << false << 1 << " ab "
                                                  << " ab " << texts("|a|ab|ab");
    // The trailing space still emits a change, which trims to the same "x".
    QTest::newRow("several lines, trimmed") << false << 3 << "x "
                                            << "x " << texts("x|x");
}

void TestKit::simpleInputTyping()
{
    QFETCH(bool, numbersOnly);
    QFETCH(int, maxLines);
    QFETCH(QString, typed);
    QFETCH(QString, content);
    QFETCH(QStringList, actions);

    SimpleInput input(QStringLiteral("Price"), maxLines);
    input.setNumbersOnly(numbersOnly);
    // Multi-line exactly when more than one line is allowed.
    QCOMPARE(input.isMultiLine(), maxLines > 1);
    // Attached before typing so every emission from the keys is caught.
    QSignalSpy changes(&input, &SimpleInput::changed);
    type(input.editor(), typed);

    QCOMPARE(input.text(), content);
    QStringList received;
    // Each spy entry is the argument list of one emission; its first argument is the reported
    // text.
    for (const QList<QVariant> &call : std::as_const(changes))
        received.append(call.first().toString());
    QCOMPARE(received, actions);
}

void TestKit::simpleInputRebuild_data()
{
    QTest::addColumn<QString>("rebuiltWith");
    QTest::addColumn<QString>("content");

    QTest::newRow("\"0\" keeps what was typed") << "0"
                                                << "7";
    QTest::newRow("another text replaces it") << "5"
                                              << "5";
    QTest::newRow("an empty text empties it") << ""
                                              << "";
    QTest::newRow("only exactly \"0\" is kept back") << "0.0"
                                                     << "0.0";
}

void TestKit::simpleInputRebuild()
{
    QFETCH(QString, rebuiltWith);
    QFETCH(QString, content);

    SimpleInput input(QStringLiteral("Price"));
    input.setNumbersOnly(true);
    input.setText(QStringLiteral("0"));
    // A bare "0" set by the owner shows as empty.
    QCOMPARE(input.text(), QString()); // "0" is never shown, not even at first
    QTest::keyClicks(input.editor(), QStringLiteral("7"));
    // Attached after the user's "7" so only emissions from setText would count.
    QSignalSpy changes(&input, &SimpleInput::changed);

    // Traced rows: "0" leaves the typed "7", "5" replaces it, "" empties it, and "0.0" is shown as
    // given because it is not exactly "0".
    input.setText(rebuiltWith);
    QCOMPARE(input.text(), content);
    QCOMPARE(changes.count(), 0); // the owner's own text is no user change
}

void TestKit::passwordEyeShowsAndHides()
{
    Password password(m_translator, QStringLiteral("s3cret"));
    password.show();
    // Six bullets (U+2022), one per character of "s3cret".
    const QString dots(6, QChar(0x2022));
    QCOMPARE(password.displayText(), dots);
    QCOMPARE(password.placeholderText(), m_translator.trans(AppStrings::password));

    QSignalSpy changes(&password, &Password::changed);
    // The space is appended after the existing text and reported as one change.
    QTest::keyClick(&password, Qt::Key_Space);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.first().first().toString(), QStringLiteral("s3cret ")); // not trimmed

    // Captured before toggling; icons are compared by cacheKey below.
    const QIcon hiddenIcon = password.eyeAction()->icon();
    password.eyeAction()->trigger();
    QVERIFY(password.isRevealed());
    QCOMPARE(password.displayText(), QStringLiteral("s3cret "));
    QVERIFY(password.eyeAction()->icon().cacheKey() != hiddenIcon.cacheKey());

    password.eyeAction()->trigger();
    // Hidden again: seven bullets now, because of the added space.
    QCOMPARE(password.displayText(), QString(7, QChar(0x2022)));
    // Revealing and hiding changes only the display, never the stored text.
    QCOMPARE(password.text(), QStringLiteral("s3cret "));
}

void TestKit::toastFloatsAboveDialogAndGoesAway()
{
    QWidget window;
    window.resize(320, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Held by QPointer so later checks can tell whether the dialog was deleted.
    QPointer<YesNoDialog> dialog
        = showYesNoDialog(&window, m_translator, QStringLiteral("Delete the ticket?"), {});
    QVERIFY(dialog->isVisible());
    // Shown from inside the dialog, the toast still belongs to the whole window.
    QPointer<Toast> toast
        = showToast(dialog->noButton(), QStringLiteral("Saved"),
                    QStringLiteral("The ticket is stored."), 300, AppColors::greenColor());
    // The anchor is a button inside the dialog, yet the checks below expect the toast to be
    // parented to the outer window.
    QVERIFY(toast && toast->isVisible());
    QVERIFY(toast->isWindow());
    QCOMPARE(toast->parentWidget(), &window);
    QCOMPARE(toast->windowType(), Qt::ToolTip); // stacked over every other window
    // Both are top-level windows, so their geometries share one coordinate space; subtracting
    // gives the toast's place relative to the window.
    const QRect onWindow(toast->geometry().topLeft() - window.geometry().topLeft(), toast->size());
    // The toast sits 12 pixels below the window's top.
    QCOMPARE(onWindow.top(), 12);
    QVERIFY(toast->width() > dialog->width() - 10);

    // Where both cover the window the toast is what the user sees.
    const QRect dialogOnWindow(dialog->geometry().topLeft() - window.geometry().topLeft(),
                               dialog->size());
    // A point 6 pixels in from the toast's left and 3 above its bottom, so inside the toast.
    const QPoint shared(onWindow.left() + 6, onWindow.bottom() - 3);
    QVERIFY2(dialogOnWindow.contains(shared), "the dialog must reach under the toast");
    const QImage shot = Screenshot::render(&window);
    // If the dialog were painted over the toast, this pixel would not be the toast's green.
    QCOMPARE(shot.pixelColor(shared), AppColors::greenColor().dark);

    // The toast removes itself within ten seconds, while the dialog under it stays open.
    QTRY_VERIFY_WITH_TIMEOUT(toast.isNull(), 10000);
    QVERIFY(dialog && dialog->isVisible());
}

void TestKit::toastTakesKeyboardFocusAway()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *input = new SimpleInput(QStringLiteral("Name"));
    layout->addWidget(input);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    input->setFocus();
    // Focus arrives through the event loop, so this polls.
    QTRY_VERIFY(input->editor()->hasFocus());

    QPointer<Toast> toast
        = showToast(input, QStringLiteral("Error"), QString(), 10000, AppColors::redColor());
    QVERIFY(toast);
    QVERIFY(!input->editor()->hasFocus());
    // Focus is cleared, not handed to the toast.
    QCOMPARE(QApplication::focusWidget(), nullptr);
    QVERIFY(window.isActiveWindow()); // the toast does not take the window's activation
}

void TestKit::toastsStackInReadingDirection()
{
    // Set before the window is built so it is created right-to-left.
    Screenshot::setLook(m_session, true, QStringLiteral("ar"));
    QWidget window;
    window.resize(600, 400);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QPointer<Toast> first = showToast(&window, QStringLiteral("خطأ"), QStringLiteral("أولى"), 60000,
                                      AppColors::redColor());
    // Services reach the same stack through the notice presenter.
    ToastNoticePresenter notices(&window);
    notices.showNotice(
        {QStringLiteral("تم"), QStringLiteral("ثانية"), 60000, AppColors::greenColor()});
    // The host lists both toasts in stacking order, whichever way each was shown, so the
    // presenter's toast is the last entry.
    const QList<Toast *> shown = ToastHost::of(&window)->toasts();
    QCOMPARE(shown.size(), 2);
    QPointer<Toast> second = shown.last();
    QCOMPARE(second->titleLabel()->text(), QStringLiteral("تم"));
    // The second toast stacks below the first.
    QVERIFY(second->geometry().top() > first->geometry().bottom());
    QCOMPARE(first->layoutDirection(), Qt::RightToLeft);
    // The close icon sits at the end of the reading direction: on the left in Arabic.
    QVERIFY(first->closeButton()->geometry().right() < first->titleLabel()->geometry().left());

    // Kept so the remaining toast can be checked to have moved into this slot.
    const int top = first->geometry().top();
    QTest::mouseClick(first->closeButton(), Qt::LeftButton);
    // The close takes effect through the event loop, so this polls until the toast is deleted.
    QTRY_VERIFY(first.isNull());
    QCOMPARE(second->geometry().top(), top); // the others move up into the gap
}

void TestKit::themeSwitchRestylesLive()
{
    QStackedWidget pages;
    pages.addWidget(new QLabel(QStringLiteral("first page")));
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *text = new SpecialText(QStringLiteral("Total"), AppColors::white(), QFont::Bold, 16);
    auto *button = new SimpleButton(AppColors::greenColor(), QStringLiteral("OK"), 40, 12, 80);
    auto *input = new SimpleInput(QStringLiteral("Name"));
    layout->addWidget(text);
    layout->addWidget(button);
    layout->addWidget(input);
    pages.addWidget(page);
    // The second page is made current so the test can later show that the switch did not reset the
    // stack.
    pages.setCurrentIndex(1);
    pages.resize(300, 200);
    pages.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pages));
    QTest::keyClicks(input->editor(), QStringLiteral("Ali"));

    // Grabs a fresh image and samples (3,3), just inside the widget's edge.
    const auto pixelOf = [](QWidget *widget) {
        return widget->grab().toImage().pixelColor(3, 3);
    };
    QCOMPARE(QApplication::palette().color(QPalette::Window),
             AppColors::scaffoldBackgroundColor().dark);
    QCOMPARE(pixelOf(button), AppColors::greenColor().dark);
    QCOMPARE(pixelOf(input->editor()), AppColors::canvasColor2().dark);

    // Flipping the session flag restyles at once; the checks below follow with no event-loop wait.
    m_session.isDark.setValue(false);

    QCOMPARE(QApplication::palette().color(QPalette::Window),
             AppColors::scaffoldBackgroundColor().light);
    QCOMPARE(text->palette().color(QPalette::WindowText), AppColors::white().light);
    QCOMPARE(pixelOf(button), AppColors::greenColor().light);
    QCOMPARE(pixelOf(input->editor()), AppColors::canvasColor2().light);
    // The stack's own background also moves to the light scaffold colour.
    QCOMPARE(pixelOf(&pages), AppColors::scaffoldBackgroundColor().light);
    // Nothing was rebuilt: the page shown and what was typed are still there.
    QCOMPARE(pages.currentIndex(), 1);
    QCOMPARE(input->text(), QStringLiteral("Ali"));
}

void TestKit::yesNoButtonsFollowReadingDirection_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("rightToLeft");
    QTest::newRow("English") << "en" << false;
    QTest::newRow("Arabic") << "ar" << true;
}

void TestKit::yesNoButtonsFollowReadingDirection()
{
    QFETCH(QString, language);
    QFETCH(bool, rightToLeft);
    // Set before the window and dialog exist so both pick up the language's direction.
    Screenshot::setLook(m_session, true, language);
    QWidget window;
    window.resize(500, 400);
    window.show();

    YesNoDialog *dialog = showYesNoDialog(&window, m_translator, QStringLiteral("Delete it?"), {});
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->layoutDirection(), rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    QCOMPARE(dialog->yesButton()->text(), m_translator.trans(AppStrings::YES));
    const QRect yes = dialog->yesButton()->geometry();
    const QRect no = dialog->noButton()->geometry();
    // Fixed sizes: Yes is 120 wide, No 80, and the dialog 300.
    QCOMPARE(yes.width(), 120);
    QCOMPARE(no.width(), 80);
    QCOMPARE(dialog->width(), 300);
    // The row sits at the end of the reading direction, No before Yes, 9 pixels apart.
    if (rightToLeft) {
        QCOMPARE(yes.left(), 20);
        // QRect::right() is left + width − 1. With Yes at 20 and width 120, right is 139, so No
        // starts at 139 + 1 + 9 = 149.
        QCOMPARE(no.left(), yes.right() + 1 + 9);
    } else {
        // In left-to-right, Yes ends 20 pixels from the dialog's right: 300 − 1 − 20 = 279.
        QCOMPARE(yes.right(), dialog->width() - 1 - 20);
        QCOMPARE(yes.left(), no.right() + 1 + 9);
    }
    // A Latin message still starts at the reading start: where its ink is tells.
    const QImage message = dialog->messageLabel()->grab().toImage();
    // The top-left pixel is taken as the background. Any other colour counts as ink, and
    // firstInk/lastInk start out of range so an empty label leaves lastInk at −1.
    const QColor paper = message.pixelColor(0, 0);
    int firstInk = message.width();
    int lastInk = -1;
    for (int y = 0; y < message.height(); ++y) {
        for (int x = 0; x < message.width(); ++x) {
            if (message.pixelColor(x, y) != paper) {
                firstInk = std::min(firstInk, x);
                lastInk = std::max(lastInk, x);
            }
        }
    }
    QVERIFY(lastInk >= 0);
    // In right-to-left all ink must lie in the right half; in left-to-right, all in the left half.
    if (rightToLeft)
        QVERIFY(firstInk > message.width() / 2);
    else
        QVERIFY(lastInk < message.width() / 2);
}

void TestKit::yesNoRunsOnlyTheChosenAction_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("yesRuns");
    QTest::addColumn<int>("noRuns");
    QTest::newRow("Yes") << "yes" << 1 << 0;
    QTest::newRow("No") << "no" << 0 << 1;
    // No holds the focus when the dialog opens, so Enter answers No.
    QTest::newRow("Enter answers the focused No") << "enter" << 0 << 1;
    QTest::newRow("Escape") << "escape" << 0 << 0;
    QTest::newRow("click outside") << "outside" << 0 << 0;
}

void TestKit::yesNoRunsOnlyTheChosenAction()
{
    QFETCH(QString, answer);
    QFETCH(int, yesRuns);
    QFETCH(int, noRuns);

    QWidget window;
    window.resize(600, 400);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    int yes = 0;
    int no = 0;
    // Stays true only if each action that runs finds the dialog already hidden.
    bool closedFirst = true;
    QPointer<YesNoDialog> dialog;
    // The QPointer is declared before the lambdas capture it by reference, so when they run they
    // see the dialog assigned here.
    dialog = showYesNoDialog(
        &window, m_translator, QStringLiteral("Log out?"),
        [&] {
            ++yes;
            closedFirst = closedFirst && !dialog->isVisible();
        },
        [&] {
            ++no;
            closedFirst = closedFirst && !dialog->isVisible();
        });
    QVERIFY(QTest::qWaitForWindowExposed(dialog));

    if (answer == QLatin1StringView("yes"))
        QTest::mouseClick(dialog->yesButton(), Qt::LeftButton);
    else if (answer == QLatin1StringView("no"))
        QTest::mouseClick(dialog->noButton(), Qt::LeftButton);
    else if (answer == QLatin1StringView("enter")) {
        QVERIFY(dialog->noButton()->hasFocus());
        QTest::keyClick(dialog->noButton(), Qt::Key_Return);
    } else if (answer == QLatin1StringView("escape"))
        QTest::keyClick(dialog, Qt::Key_Escape);
    else
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));

    // Every answer, Escape and the outside click included, ends with the dialog deleted.
    QTRY_VERIFY(dialog.isNull());
    QCOMPARE(yes, yesRuns);
    QCOMPARE(no, noRuns);
    QVERIFY(closedFirst);
}

void TestKit::dialogNeedingAnAnswerStaysOpen()
{
    QWidget window;
    window.resize(600, 400);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Wrapped so that Escape and outside clicks must not dismiss it.
    QPointer<QDialog> dialog = dialogWrapper(new KitDialog(&window), Dismissal::AnswerRequired);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));

    QTest::keyClick(dialog, Qt::Key_Escape);
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
    // Lets any close those events queued take effect before checking.
    QCoreApplication::processEvents();
    QVERIFY(dialog && dialog->isVisible());

    dialog->accept(); // its own answer still closes it
    QTRY_VERIFY(dialog.isNull());
}

// Builds main(), which creates the application and runs every private slot. Its place in the file
// does not matter because all slots are declared in the class above.
QTEST_MAIN(TestKit)
void TestKit::infoRowStartsAtTheReadingStart_data()
{
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::addColumn<bool>("isTicket");
    QTest::newRow("left to right") << Qt::LeftToRight << false;
    QTest::newRow("right to left") << Qt::RightToLeft << false;
    QTest::newRow("ticket, left to right") << Qt::LeftToRight << true;
    QTest::newRow("ticket, right to left") << Qt::RightToLeft << true;
}

void TestKit::infoRowStartsAtTheReadingStart()
{
    QFETCH(Qt::LayoutDirection, direction);
    QFETCH(bool, isTicket);
    // A ticket's caption box is 90 wide whatever is asked.
    const int askedWidth = 40;
    // With 40 asked, a plain row's caption box is 40 wide and a ticket's is 90.
    const int labelWidth = isTicket ? 90 : askedWidth;
    const InfoRow row = buildInfoRow(u"Id"_qs, isTicket ? u"- Tea\n- Milk\n- Rice"_qs : u"Milk"_qs,
                                     askedWidth, isTicket);
    QCOMPARE(row.labelWidth(), labelWidth);
    // The ticket value has three lines, so the row must be at least three line spacings tall.
    QVERIFY(row.height() >= (isTicket ? 3 : 1) * QFontMetrics(row.valueFont()).lineSpacing());

    QImage image(400, row.height(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // Scoped so painting finishes before the pixels are read.
        QPainter painter(&image);
        row.paint(painter, image.rect(), direction, Qt::black);
    }
    // The inked columns of the caption box and of the value.
    const auto inked = [&image](int from, int to) {
        QList<int> columns;
        for (int x = std::max(0, from); x < std::min(image.width(), to); ++x) {
            for (int y = 0; y < image.height(); ++y) {
                if (qGray(image.pixel(x, y)) < 128) {
                    columns.append(x);
                    break;
                }
            }
        }
        return columns;
    };
    const bool rightToLeft = direction == Qt::RightToLeft;
    // In right-to-left the caption box is at the right end: 400 − 40 = 360 for a plain row, 400 −
    // 90 = 310 for a ticket.
    const int labelStart = rightToLeft ? image.width() - labelWidth : 0;
    const QList<int> caption = inked(labelStart, labelStart + labelWidth);
    const QList<int> value = rightToLeft ? inked(0, labelStart) : inked(labelWidth, image.width());
    QVERIFY(!caption.isEmpty());
    QVERIFY(!value.isEmpty());
    if (rightToLeft) {
        // The caption's ink reaches within 4 pixels of the right edge, at or past column 396.
        QVERIFY(caption.last() >= image.width() - 4);
        // The value sits against the caption box, not at the far edge.
        QVERIFY(value.last() >= labelStart - 6);
        // Plain right-to-left: the value must stay right of 200 − 40 = 160, so it does not run to
        // the far left.
        QVERIFY(value.first() > image.width() / 2 - labelWidth);
    } else {
        QVERIFY(caption.first() <= 3);
        QVERIFY(value.first() <= labelWidth + 6);
        // Plain left-to-right: the caption starts within 3 pixels of the left edge, and the value
        // starts by column 46 and ends before 240.
        QVERIFY(value.last() < image.width() / 2 + labelWidth);
    }
}

void TestKit::afterNextFrameWaitsForTheFrame_data()
{
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("showLater");
    QTest::addColumn<bool>("windowGoesFirst");
    QTest::newRow("shown window: after its frame") << true << false << false;
    QTest::newRow("window being shown: after its first frame") << false << true << false;
    QTest::newRow("hidden window: after a second") << false << false << false;
    QTest::newRow("window gone first: never") << true << false << true;
}

void TestKit::afterNextFrameWaitsForTheFrame()
{
    QFETCH(bool, shown);
    QFETCH(bool, showLater);
    QFETCH(bool, windowGoesFirst);
    // Held in a unique_ptr so one row can destroy the window mid-test.
    auto window = std::make_unique<PaintCounter>();
    window->resize(200, 100);
    auto *page = new QLabel(QStringLiteral("page"), window.get());
    if (shown) {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Waits for a first paint so paintsBefore counts a frame already drawn.
        QTRY_VERIFY(window->paints > 0);
    }
    const int paintsBefore = window->paints;
    std::optional<int> paintsWhenRun;
    QElapsedTimer waited;
    waited.start();
    // The callback records how many frames had been painted when it ran.
    afterNextFrame(page, [&] { paintsWhenRun = window->paints; });
    page->setText(QStringLiteral("home"));
    // The callback never runs synchronously inside the call.
    QVERIFY(!paintsWhenRun);
    if (showLater) {
        // The first frame comes with the exposure, not with an update request.
        window->show();
        QTRY_VERIFY_WITH_TIMEOUT(paintsWhenRun.has_value(), 5000);
        // Exactly one paint: the callback runs right after the first frame of the newly shown
        // window.
        QCOMPARE(*paintsWhenRun, 1);
        // Well under the roughly one-second wait that the hidden-window row shows.
        QVERIFY(waited.elapsed() < 900);
        return;
    }
    if (windowGoesFirst) {
        window.reset();
        // 1200 ms outlasts the hidden-window wait, yet the callback of a destroyed window never
        // runs.
        QTest::qWait(1200);
        QVERIFY(!paintsWhenRun);
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(paintsWhenRun.has_value(), 5000);
    if (shown) {
        QVERIFY(*paintsWhenRun > paintsBefore);
    } else {
        QCOMPARE(*paintsWhenRun, 0);
        // A hidden window paints nothing, and the callback runs only after at least 900 ms.
        QVERIFY(waited.elapsed() >= 900);
    }
}

void TestKit::packagedPictureReadsThePng_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    QTest::newRow("logo") << QStringLiteral(":/assets/images/logo.png") << QSize(182, 150);
    QTest::newRow("flag") << QStringLiteral(":/assets/images/ar.png") << QSize(120, 80);
    QTest::newRow("no flag for \"none\": empty, quietly")
        << QStringLiteral(":/assets/images/none.png") << QSize(0, 0);
}

void TestKit::packagedPictureReadsThePng()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    // "." matches any warning text, so any warning fails the row, including the row for the
    // missing picture.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    const QPixmap picture = Icons::packagedPicture(path);
    QCOMPARE(picture.size(), size);
    // Null exactly when the expected size is empty.
    QCOMPARE(picture.isNull(), size.isEmpty());
    // The same pixels as Qt's own reader gives.
    if (!picture.isNull())
        QCOMPARE(picture.toImage(), QPixmap::fromImage(QImage(path)).toImage());
}

#include "tst_kit.moc"
