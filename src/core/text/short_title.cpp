/*
 * Shortens a title to its first words and caps its length.
 */
#include "short_title.h"

#include <QRegularExpression>
#include <QStringList>

namespace Tillbook {

QString smartShortTitle(const QString &text, int maxLength, int maxWords)
{
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    const QStringList words = text.trimmed().split(whiteSpace);
    const QString joined = words.mid(0, maxWords).join(QLatin1Char(' '));
    // The dots come on top of the limit, so a limit of 12 can give 15 characters.
    if (joined.size() > maxLength)
        return joined.left(maxLength) + QStringLiteral("...");
    return joined;
}

} // namespace Tillbook
