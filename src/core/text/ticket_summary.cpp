/*
 * Builds one fixed-width text line per ticket item, with title, quantity, unit and price, and
 * joins the lines.
 */
#include "ticket_summary.h"

#include "latin_to_arabic.h"
#include "number_text.h"
#include "short_title.h"

#include <QStringList>

namespace Tillbook {

QString formatTicketsProductInfo(const Ticket &ticket, const TicketSummaryOptions &options)
{
    const bool small = options.isSmallScreen;
    const bool arabic = options.languageCode == QLatin1StringView("ar");
    const int titleWidth = small ? 7 : 12;

    QStringList lines;
    lines.reserve(ticket.items.size());
    for (const TicketItem &item : ticket.items) {
        QString title = smartShortTitle(item.title, small ? 14 : 24, small ? 2 : 6);
        // Titles are forced to exactly titleWidth characters. With a width of 12, "Green Tomatoes"
        // becomes "Green Tomat.", and shorter titles are padded with spaces.
        if (title.size() > titleWidth)
            title = title.left(titleWidth - 1) + QLatin1Char('.');
        else
            title = title.leftJustified(titleWidth);
        QString unit = item.unite.leftJustified(3);
        if (arabic) {
            // Transliteration comes after padding, so the padding spaces stay.
            title = latinToArabic(title);
            // Here the unit is not padded to three characters.
            unit = options.translateUnit ? options.translateUnit(item.unite) : item.unite;
        }
        const QString quantity = shortestDecimal(item.quantity).rightJustified(2);
        const QString price = twoDecimals(item.unitPrice).rightJustified(6);
        lines.append(u"- " + title + u" x " + quantity + u' ' + unit + u" | " + price + u' '
                     + options.currencyLabel);
    }
    // Trimming drops the trailing space left when the currency label is empty.
    return lines.join(QLatin1Char('\n')).trimmed();
}

} // namespace Tillbook
