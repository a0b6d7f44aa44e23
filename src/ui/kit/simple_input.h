#pragma once

#include <QString>
#include <QWidget>

class QLineEdit;
class QPlainTextEdit;

namespace Tillbook {

// The longest leading part of a text made of digits with at most one decimal point: what a
// numbers-only field keeps of what was typed or pasted ("1.2.3" gives "1.2", "12a3" "12").
QString numbersOnlyPrefix(const QString &text);

// The plain text field of the forms: one line, or several when maxLines is above 1.
class SimpleInput : public QWidget
{
    Q_OBJECT

public:
    // One line, or a multi-line editor when maxLines is above 1. The owner sizes it (the forms
    // use 45 pixels for one line) and gives its text with setText().
    explicit SimpleInput(const QString &hint, int maxLines = 1, QWidget *parent = nullptr);

    // Keeps only digits with at most one decimal point, from what is typed or pasted.
    void setNumbersOnly(bool numbersOnly);
    bool isNumbersOnly() const { return m_numbersOnly; }

    // What the owner gives on each rebuild. "0" means "nothing to show": the content the user
    // typed stays. Setting text never calls the change action.
    void setText(const QString &text);
    QString text() const;

    bool isMultiLine() const { return m_multiLine != nullptr; }
    QWidget *editor() const;

Q_SIGNALS:
    // The content changed by the user, trimmed of leading and trailing white space.
    void changed(const QString &trimmedText);
    // Enter in a one-line field: the form may submit.
    void submitted();

protected:
    void changeEvent(QEvent *event) override;

private:
    void multiLineEdited();
    void alignToReadingStart();

    QLineEdit *m_line = nullptr;
    QPlainTextEdit *m_multiLine = nullptr;
    bool m_numbersOnly = false;
    QString m_lastContent;
};

} // namespace Tillbook
