#pragma once

#include <QTest>

namespace Tillbook {

// Types as a keyboard-wedge scanner does: one key every `delay` ms, a line feed as Return.
inline void scan(QWidget *widget, const QString &text, int delay = 5)
{
    for (const QChar character : text) {
        if (character == u'\n')
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_Return, QStringLiteral("\n"),
                                Qt::NoModifier, delay);
        else
            QTest::keyClick(widget, character.toLatin1(), Qt::NoModifier, delay);
    }
}

} // namespace Tillbook
