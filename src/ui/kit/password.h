#pragma once

#include <QLineEdit>

class QAction;

namespace Tillbook {

class Translator;

// The password field: hidden as dots at first, with an eye button at the end that shows or
// hides the text (an open eye while hidden, a crossed eye while shown).
class Password : public QLineEdit
{
    Q_OBJECT

public:
    Password(const Translator &translator, const QString &initialText = {},
             QWidget *parent = nullptr);

    bool isRevealed() const { return echoMode() == QLineEdit::Normal; }
    void setRevealed(bool revealed);
    QAction *eyeAction() const { return m_eye; }

Q_SIGNALS:
    // Every change by the user, with the whole content: spaces count in a password.
    void changed(const QString &text);

protected:
    void changeEvent(QEvent *event) override;

private:
    void updateEyeIcon();

    QAction *m_eye;
};

} // namespace Tillbook
