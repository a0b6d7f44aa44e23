#pragma once

#include "records/ticket.h"

#include <QString>

#include <functional>

namespace Tillbook {

// What the ticket summary depends on besides the ticket, so it runs without any screen.
struct TicketSummaryOptions
{
    QString languageCode = QStringLiteral("en");
    bool isSmallScreen = false;
    // Shown after every price: the text of the currency label of the open project.
    QString currencyLabel;
    // Translates a unit name ("kg") as a menu text; used in Arabic only.
    std::function<QString(const QString &)> translateUnit;
};

// One aligned text line per ticket line ("- Tomatoes     x 2.0 kg  |   3.50 DH"), joined by
// line feeds. Shown in a monospace font the columns line up for Latin titles. In Arabic the
// titles are transliterated and the units translated.
QString formatTicketsProductInfo(const Ticket &ticket, const TicketSummaryOptions &options);

} // namespace Tillbook
