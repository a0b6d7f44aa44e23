#pragma once

#include "receipt/ticket_paper_setting.h"
#include "records/expected.h"
#include "records/project.h"
#include "records/ticket.h"
#include "reports/date_range.h"
#include "reports/sales_summary.h"

#include <QByteArray>
#include <QImage>
#include <QString>

namespace Tillbook {

// The signature printed at the end of every receipt and on the cable test page.
inline QString signatureAssetPath()
{
    return QStringLiteral(":/assets/images/sign.jpg");
}

// Replaces the Arabic letters of the receipt's transliteration table by their Latin letters
// ("حليب" gives "hlyb"); other characters stay.
QString normalizeArabic(const QString &text);

// Keeps only 7-bit ASCII, turns every run of whitespace into one space and trims both ends.
QString normalizeArabic2(const QString &text);

// The content of an image file (JPEG, PNG, GIF...) as pixels; `what` names the image in the
// message when it cannot be decoded.
Expected<QImage> decodeReceiptImage(const QByteArray &imageFile, const QString &what);

// The signature image file from the program's resources; fails when it is not there.
Expected<QByteArray> loadSignatureImageFile(const QString &path = signatureAssetPath());

// The complete ESC/POS byte stream of one ticket's receipt, laid out for the setting's paper,
// ending with `signatureImageFile` and a cut (and, on a sale with the cash drawer switched on,
// the drawer's pulse). Depends on nothing but its arguments (and the
// local time zone for the date). Any failure (an image that does not decode, an extra line the
// printer's character table cannot hold) fails the whole build: never a partial receipt.
Expected<QByteArray> buildTicketBytes(const Ticket &ticket, const TicketPaperSetting &setting,
                                      ProjectCurrency currency,
                                      const QByteArray &signatureImageFile);

// The same with the signature from the program's resources.
Expected<QByteArray> buildTicketBytes(const Ticket &ticket, const TicketPaperSetting &setting,
                                      ProjectCurrency currency);

// The end-of-day summary of a dashboard selection ("All", "All_separate" or a member's e-mail
// address) over the whole days of `period`: the shop's name, the period's first and last day,
// then sales, purchases, profit and ticket count, and with "All_separate" the same four for
// each member in `report`. The setting's paper and logo apply; no signature. Fails as
// buildTicketBytes does, never with a partial receipt.
Expected<QByteArray> buildSummaryBytes(const QString &shopName, const AllDateInRange &period,
                                       const QString &userSelection, const SummaryReport &report,
                                       const TicketPaperSetting &setting, ProjectCurrency currency);

// The cable test page: the centred signature image and a cut, without a reset and without text.
Expected<QByteArray> buildTestPageBytes(const QByteArray &signatureImageFile);

} // namespace Tillbook
