#pragma once

#include "kit/dialogs.h"

#include <QHash>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QKeyEvent;

namespace Tillbook {

// A numeric keypad for a basket line's new quantity: on-screen keys and the physical keyboard
// (main row, numeric pad, comma or period for the decimal comma). Enter produces the number;
// an empty entry means one unit.
class Keypad : public QWidget
{
    Q_OBJECT

public:
    using ValueCallback = std::function<void(double)>;

    explicit Keypad(ValueCallback onValue, QWidget *parent = nullptr);

    // The texts of the two keys that are not typed into the entry.
    static inline const QString backspaceKey = QStringLiteral("\u232B");
    static inline const QString enterKey = QStringLiteral("\u21B5");

    // The single way in for both the on-screen and the physical keys.
    void onKeyTap(const QString &key);
    // The key text a physical key press stands for; nothing for keys the keypad ignores.
    static std::optional<QString> handleKey(const QKeyEvent &event);

    const QString &entry() const { return m_entry; }
    QString displayedText() const;
    // The on-screen key of a key text, for tests and screenshots.
    QAbstractButton *keyButton(const QString &key) const { return m_keys.value(key); }

    // The number an entry stands for; nothing when it is not one ("," alone, two commas...).
    static std::optional<double> valueOf(const QString &entry);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QAbstractButton *addKey(const QString &key);
    void refreshDisplay();

    ValueCallback m_onValue;
    QString m_entry;
    QWidget *m_display;
    QHash<QString, QAbstractButton *> m_keys;
};

// The keypad's dialog: square corners, between 200 x 250 and 400 x 500.
class AlertKeypad : public KitDialog
{
    Q_OBJECT

public:
    AlertKeypad(Keypad::ValueCallback onValue, QWidget *parent = nullptr);

    Keypad *keypad() const { return m_keypad; }

private:
    Keypad *m_keypad;
};

// Opens the keypad over the context's window. When it produces a value, onValue gets it and
// then the dialog closes; closing it any other way calls nothing.
AlertKeypad *showKeypad(QWidget *context, Keypad::ValueCallback onValue);

} // namespace Tillbook
