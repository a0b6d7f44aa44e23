/*
 * Drives the selling keypad dialog through its on-screen buttons and through physical key events.
 * It checks which value, if any, reaches the callback passed to showKeypad, and what text the
 * keypad keeps showing. The data-driven entries case registers each shared row twice, once for
 * each input way, then adds rows that only a physical keyboard can type. press turns a token into
 * a button click or a key click on the focused keypad. Other cases cover key releases, shortcuts
 * and auto-repeat in handleKey, closing with Escape, and the mirrored layout in a right-to-left
 * language. cleanup closes every top-level window and restores the English look, so no case
 * inherits another's dialog or language.
 */
#include "i18n/translator.h"
#include "kit/appearance.h"
#include "kit/screenshot.h"
#include "screens/selling/keypad.h"
#include "session/session.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QTest>

#include <memory>

using namespace Tillbook;

namespace {

// A key as the test names it: "3" the main-row digit, "n3" the numeric pad's, "," and "." the
// comma and period keys, "n." the pad's decimal key, "bs" Backspace, "ret" Return, "ent" the
// pad's Enter, "a" a letter. On screen, "bs" and "ret" are the two icon keys.
void press(Keypad *keypad, const QString &token, bool onScreen)
{
    if (onScreen) {
        // Only "bs" and "ret" need mapping to the keypad's named key constants; every other token
        // is used as the button's key text unchanged.
        const QString key = token == u"bs"_qs ? Keypad::backspaceKey
            : token == u"ret"_qs              ? Keypad::enterKey
                                              : token;
        QAbstractButton *button = keypad->keyButton(key);
        // A failing QVERIFY2 or QCOMPARE returns only from press, so the caller has to check
        // QTest::currentTestFailed after each call.
        QVERIFY2(button, qPrintable(token));
        QTest::mouseClick(button, Qt::LeftButton);
        return;
    }
    // Physical keys go to whatever has the focus: the keypad must hold it.
    QWidget *target = QApplication::focusWidget();
    QCOMPARE(target, keypad);
    Qt::KeyboardModifiers modifiers;
    QString name = token;
    // Two-character tokens starting with n are pad keys: "n3" is sent as '3' with KeypadModifier,
    // and "n." as '.' with KeypadModifier. "ent" has three characters and is handled below.
    if (name.size() == 2 && name.startsWith(u'n')) {
        modifiers = Qt::KeypadModifier;
        name = name.mid(1);
    }
    if (name == u"bs"_qs)
        QTest::keyClick(target, Qt::Key_Backspace);
    else if (name == u"ret"_qs)
        QTest::keyClick(target, Qt::Key_Return);
    else if (name == u"ent"_qs)
        QTest::keyClick(target, Qt::Key_Enter, Qt::KeypadModifier);
    else
        QTest::keyClick(target, name.at(0).toLatin1(), modifiers);
}

} // namespace

class TestKeypad : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Translations are loaded once for the whole run; every later case depends on them.
        QVERIFY(m_translator.loadLoginTrans());
        m_appearance = std::make_unique<Appearance>(m_session);
    }

    void cleanup()
    {
        const QList<QWidget *> windows = QApplication::topLevelWidgets();
        for (QWidget *window : windows)
            window->close();
        // Flushes pending deferred deletions, so windows scheduled for deletion on close are gone
        // before the next case starts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Puts English back, because layoutFollowsReadingDirection switches the language for its
        // own rows.
        Screenshot::setLook(m_session, true, u"en"_qs);
    }

    void entries_data()
    {
        QTest::addColumn<bool>("onScreen");
        QTest::addColumn<QStringList>("keys");
        // An empty produced list means the dialog must still be open at the end, showing the text
        // in the shown column.
        QTest::addColumn<QList<double>>("produced");
        QTest::addColumn<QString>("shown");

        using Values = QList<double>;
        for (const bool onScreen : {false, true}) {
            const char *way = onScreen ? "on screen" : "physical";
            // Prefixes each row name with the input way and fills in the onScreen column, so one
            // call yields rows such as "physical: zero" and "on screen: zero".
            const auto row = [&](const char *name) -> QTestData & {
                return QTest::addRow("%s: %s", way, name) << onScreen;
            };
            // Return on an empty entry still produces 1.0, although the display shows "0".
            row("empty gives one unit") << QStringList {u"ret"_qs} << Values {1.0} << u"0"_qs;
            row("zero") << QStringList {u"0"_qs, u"ret"_qs} << Values {0.0} << u"0"_qs;
            row("decimal comma") << QStringList {u"1"_qs, u"2"_qs, u","_qs, u"5"_qs, u"ret"_qs}
                                 << Values {12.5} << u"12,5"_qs;
            row("comma first") << QStringList {u","_qs, u"5"_qs, u"ret"_qs} << Values {0.5}
                               << u",5"_qs;
            row("comma last") << QStringList {u"5"_qs, u","_qs, u"ret"_qs} << Values {5.0}
                              << u"5,"_qs;
            row("leading zeros") << QStringList {u"0"_qs, u"0"_qs, u"7"_qs, u"ret"_qs}
                                 << Values {7.0} << u"007"_qs;
            row("three parts stay open for correcting")
                << QStringList {u"1"_qs, u","_qs, u"2"_qs, u","_qs, u"3"_qs, u"ret"_qs} << Values {}
                << u"1,2,3"_qs;
            // "1,2," is refused like three parts; Backspace drops the trailing comma and Return
            // then produces 1.2.
            row("corrected after a refusal")
                << QStringList {u"1"_qs, u","_qs, u"2"_qs, u","_qs, u"ret"_qs, u"bs"_qs, u"ret"_qs}
                << Values {1.2} << u"1,2"_qs;
            row("a comma alone is no number")
                << QStringList {u","_qs, u"ret"_qs} << Values {} << u","_qs;
            row("backspace on empty does nothing")
                << QStringList {u"bs"_qs, u"bs"_qs, u"9"_qs, u"ret"_qs} << Values {9.0} << u"9"_qs;
            row("backspace takes the last character")
                << QStringList {u"4"_qs, u"2"_qs, u"bs"_qs} << Values {} << u"4"_qs;
            row("backspace back to empty shows zero")
                << QStringList {u"4"_qs, u"bs"_qs} << Values {} << u"0"_qs;
        }
        // These rows exist only for the physical way: there are no on-screen buttons for the
        // numeric pad, the period or letters.
        QTest::newRow("physical: numeric pad and main row, pad Enter")
            << false << QStringList {u"n3"_qs, u"4"_qs, u"ent"_qs} << QList<double> {34.0}
            << u"34"_qs;
        QTest::newRow("physical: period types a comma")
            << false << QStringList {u"2"_qs, u"."_qs, u"5"_qs} << QList<double> {} << u"2,5"_qs;
        QTest::newRow("physical: pad decimal types a comma")
            << false << QStringList {u"n1"_qs, u"n."_qs, u"n5"_qs, u"ent"_qs} << QList<double> {1.5}
            << u"1,5"_qs;
        QTest::newRow("physical: letters are ignored")
            << false << QStringList {u"1"_qs, u"a"_qs, u"2"_qs, u"ret"_qs} << QList<double> {12.0}
            << u"12"_qs;
    }

    void entries()
    {
        QFETCH(bool, onScreen);
        QFETCH(QStringList, keys);
        QFETCH(QList<double>, produced);
        QFETCH(QString, shown);

        QWidget window;
        window.resize(600, 500);
        window.show();
        // The window must be active so that the keypad can take the focus that physical key
        // presses are sent to.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QList<double> values;
        // QPointer, because the dialog may be deleted once it produces a value; it then reads as
        // null.
        QPointer<AlertKeypad> dialog
            = showKeypad(&window, [&values](double value) { values.append(value); });
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        Keypad *keypad = dialog->keypad();
        for (const QString &key : keys) {
            press(keypad, key, onScreen);
            if (QTest::currentTestFailed())
                return;
            // The dialog closes as soon as a value is produced.
            if (!values.isEmpty())
                break;
        }

        // values holds at most one entry, since the loop stops at the first produced value.
        QCOMPARE(values, produced);
        // Flushes deferred deletions first, so a dialog that deleted itself has already nulled the
        // QPointer.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (produced.isEmpty()) {
            QVERIFY(dialog && dialog->isVisible());
            QCOMPARE(keypad->displayedText(), shown);
            // entry() is empty when the "0" on display is only the placeholder, and "0" when a 0
            // key was typed. For example, "4" then "bs" shows "0" with an empty entry, while the
            // "zero" row has an entry of "0".
            QCOMPARE(keypad->entry(),
                     shown == u"0"_qs && !keys.contains(u"0"_qs) ? QString() : shown);
        } else {
            QVERIFY(!dialog || !dialog->isVisible());
        }
    }

    void keyUpAndShortcutsTypeNothing()
    {
        Keypad keypad({});
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_5, Qt::NoModifier, u"5"_qs);
        // A release carries the text "5" yet types nothing; only presses count.
        QVERIFY(!Keypad::handleKey(release));
        QKeyEvent shortcut(QEvent::KeyPress, Qt::Key_5, Qt::ControlModifier, u"5"_qs);
        QVERIFY(!Keypad::handleKey(shortcut));
        // A held key repeats: every repeat types.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, u"5"_qs, true);
        // The last constructor argument marks the press as an auto-repeat.
        QCOMPARE(Keypad::handleKey(repeat), u"5"_qs);
    }

    void escapeClosesWithoutAValue()
    {
        QWidget window;
        window.resize(600, 500);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        bool called = false;
        QPointer<AlertKeypad> dialog = showKeypad(&window, [&called](double) { called = true; });
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        // A 7 is typed first, so closing with Escape discards a non-empty entry.
        QTest::keyClick(dialog->keypad(), Qt::Key_7);
        QTest::keyClick(dialog->keypad(), Qt::Key_Escape);
        QVERIFY(!dialog || !dialog->isVisible());
        QVERIFY(!called);
    }

    void layoutFollowsReadingDirection_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("rightToLeft");
        QTest::newRow("English") << u"en"_qs << false;
        QTest::newRow("Arabic") << u"ar"_qs << true;
    }

    void layoutFollowsReadingDirection()
    {
        QFETCH(QString, language);
        QFETCH(bool, rightToLeft);
        Screenshot::setLook(m_session, true, language);
        QWidget window;
        window.resize(700, 600);
        window.show();
        AlertKeypad *dialog = showKeypad(&window, {});
        QVERIFY(QTest::qWaitForWindowExposed(dialog));

        const QSize size = dialog->keypad()->size();
        QVERIFY(size.width() >= 200 && size.width() <= 400);
        QVERIFY(size.height() >= 250 && size.height() <= 500);
        // Maps each key's centre into dialog coordinates, so keys in different layouts of the
        // keypad can be compared.
        const auto centre = [dialog](const QString &key) {
            QAbstractButton *button = dialog->keypad()->keyButton(key);
            return button->mapTo(dialog, button->rect().center());
        };
        // The digits read from the reading start, the two big keys stand at its end.
        QCOMPARE(centre(u"7"_qs).x() < centre(u"9"_qs).x(), !rightToLeft);
        QCOMPARE(centre(Keypad::enterKey).x() > centre(u"9"_qs).x(), !rightToLeft);
        QVERIFY(centre(Keypad::backspaceKey).y() < centre(Keypad::enterKey).y());
        // Backspace a quarter of the key block's height, enter the other three quarters.
        const int backspace = dialog->keypad()->keyButton(Keypad::backspaceKey)->height();
        const int enter = dialog->keypad()->keyButton(Keypad::enterKey)->height();
        // Allows three pixels for layout rounding: a 60-pixel Backspace passes with an Enter of
        // 177 to 183 pixels.
        QVERIFY(qAbs(enter - 3 * backspace) <= 3);
    }

private:
    Session m_session;
    // Built from m_session, which is declared above it and is therefore constructed first.
    Translator m_translator {m_session};
    std::unique_ptr<Appearance> m_appearance;
};

QTEST_MAIN(TestKeypad)
#include "tst_keypad.moc"
