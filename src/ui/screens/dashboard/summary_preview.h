#pragma once

#include "kit/dialogs.h"
#include "reports/date_range.h"

#include <QByteArray>

class QLabel;

namespace Tillbook {

class AppContext;
class SimpleButton;

// The day's summary receipt as the printer would print it, with a button that sends it to the
// chosen printer.
class AlertSummaryPreview : public KitDialog
{
    Q_OBJECT

public:
    // `bytes` are the receipt; `preview` what renderReceipt drew of them, or an error text.
    AlertSummaryPreview(AppContext &till, const QByteArray &bytes, const QImage &preview,
                        const QString &problem, QWidget *parent = nullptr);

    const QByteArray &bytes() const { return m_bytes; }
    QLabel *picture() const { return m_picture; }
    SimpleButton *printButton() const { return m_print; }
    bool isPrinting() const { return m_printing; }

    void print();

private:
    AppContext &m_till;
    QByteArray m_bytes;
    QLabel *m_picture;
    SimpleButton *m_cancel;
    SimpleButton *m_print;
    bool m_printing = false;
};

// Builds the summary receipt of a dashboard selection over the whole days of `period` from the
// open ticket box and opens its preview; a failure to read or build shows the error instead.
AlertSummaryPreview *showSummaryPreview(QWidget *context, AppContext &till,
                                        const QString &userSelection, const AllDateInRange &period);

} // namespace Tillbook
