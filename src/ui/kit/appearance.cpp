/*
 * Applies the session's theme and layout direction at construction, then again each time the dark
 * setting or the current locale notifies a change.
 */
#include "appearance.h"

#include "session/session.h"
#include "theme.h"

#include <QGuiApplication>

namespace Tillbook {

Appearance::Appearance(Session &session, QObject *parent)
    : QObject(parent)
    , m_session(session)
{
    // Applied once here so the look is right before any change arrives.
    applyTheme();
    applyDirection();
    connect(&session.isDark, &NotifierSignals::changed, this, &Appearance::applyTheme);
    connect(&session.languageController.currentLocale, &NotifierSignals::changed, this,
            &Appearance::applyDirection);
}

void Appearance::applyTheme()
{
    Theme::apply(m_session.isDark.value());
}

void Appearance::applyDirection()
{
    QGuiApplication::setLayoutDirection(m_session.languageController.isArabic() ? Qt::RightToLeft
                                                                                : Qt::LeftToRight);
}

} // namespace Tillbook
