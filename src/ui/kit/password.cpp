/*
 * A QLineEdit in password echo mode with a trailing eye action. setRevealed switches the echo mode
 * and the eye's icon together, and the text is re-aligned to the reading start whenever the layout
 * direction changes.
 */
#include "password.h"

#include "i18n/translator.h"
#include "icons.h"
#include "theme.h"

#include <QAction>
#include <QEvent>

namespace Tillbook {

Password::Password(const Translator &translator, const QString &initialText, QWidget *parent)
    : QLineEdit(initialText, parent)
    , m_eye(new QAction(this))
{
    setProperty("kitRole", QStringLiteral("password"));
    setEchoMode(QLineEdit::Password);
    setPlaceholderText(translator.trans(AppStrings::password));
    setFont(Theme::font(12));
    setAlignment(Theme::readingStart(layoutDirection()) | Qt::AlignVCenter);
    addAction(m_eye, QLineEdit::TrailingPosition);
    // Toggles from the current echo mode, so it stays right even after setEchoMode is called from
    // outside.
    connect(m_eye, &QAction::triggered, this, [this] { setRevealed(!isRevealed()); });
    // textEdited fires only for user edits, not for setText, so filling the field in code emits no
    // changed.
    connect(this, &QLineEdit::textEdited, this, &Password::changed);
    updateEyeIcon();
}

void Password::setRevealed(bool revealed)
{
    setEchoMode(revealed ? QLineEdit::Normal : QLineEdit::Password);
    updateEyeIcon();
}

void Password::updateEyeIcon()
{
    m_eye->setIcon(Icons::eye(isRevealed(), AppColors::white54()));
}

void Password::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LayoutDirectionChange)
        setAlignment(Theme::readingStart(layoutDirection()) | Qt::AlignVCenter);
    // The base class still gets every event, the direction change included.
    QLineEdit::changeEvent(event);
}

} // namespace Tillbook
