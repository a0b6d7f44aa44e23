#pragma once

#include <QDialog>

#include <functional>

class QLabel;

namespace Tillbook {

class SimpleButton;
class Translator;

// Whether a dialog may be closed without an answer: by Escape or a click outside it.
enum class Dismissal { Dismissible, AnswerRequired };

// Every dialog of the program is shown through this: laid out in the reading direction of the
// language (right to left in Arabic) and centred over the window that opened it. A
// dismissible dialog closes on Escape or on a click outside it (it floats as a popup); one
// that needs an answer ignores both. Returns the dialog.
QDialog *dialogWrapper(QDialog *dialog, Dismissal dismissal = Dismissal::Dismissible);

// Shows an editor that needs an answer, made over the window of `context`. It closes with the
// screen that opened it (a language change rebuilds the screens) without calling back into
// it; otherwise `onClosed` runs when it closes, whichever button closed it.
void showTiedToOpener(QDialog *dialog, QWidget *context, std::function<void()> onClosed);

// A frameless dialog with square corners on the page background, outlined so it stands out
// from the page behind it.
class KitDialog : public QDialog
{
public:
    explicit KitDialog(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A question with a No and a Yes button (Yes in the destructive red). The keyboard starts on
// No: a barcode scanner's Enter must never confirm a deletion by accident.
class YesNoDialog : public KitDialog
{
    Q_OBJECT

public:
    YesNoDialog(const Translator &translator, const QString &message, QWidget *parent = nullptr);

    SimpleButton *yesButton() const { return m_yes; }
    SimpleButton *noButton() const { return m_no; }
    QLabel *messageLabel() const { return m_message; }

private:
    QLabel *m_message;
    SimpleButton *m_no;
    SimpleButton *m_yes;
};

// An error message with no button: Escape or a click outside closes it.
class ErrorCatched : public KitDialog
{
public:
    explicit ErrorCatched(const QString &message, QWidget *parent = nullptr);

    QLabel *messageLabel() const { return m_message; }

private:
    QLabel *m_message;
};

// Asks a yes/no question over the context's window. Yes closes the dialog and then runs onYes;
// No closes it and then runs onNo; closing it any other way runs neither.
YesNoDialog *showYesNoDialog(QWidget *context, const Translator &translator, const QString &message,
                             std::function<void()> onYes, std::function<void()> onNo = {});

ErrorCatched *showErrorCatchedDialog(QWidget *context, const QString &message);

} // namespace Tillbook
