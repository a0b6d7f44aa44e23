/*
 * Produces and shows a printable summary. showSummaryPreview loads the summary for the chosen user
 * and period, builds receipt bytes with the project's title and currency, and renders those bytes
 * to an image. The error from the first step that fails becomes the text shown in place of the
 * image. AlertSummaryPreview shows the image or that text. Its print button sends the stored bytes
 * to the cable printer asynchronously and closes the dialog only on success.
 */
#include "summary_preview.h"

#include "app_context.h"
#include "kit/simple_button.h"
#include "kit/theme.h"
#include "receipt/receipt_builder.h"
#include "receipt/receipt_preview.h"
#include "reports/sales_summary.h"
#include "reports/ticket_source.h"

#include <QCoroTask>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QVBoxLayout>

namespace Tillbook {

AlertSummaryPreview::AlertSummaryPreview(AppContext &till, const QByteArray &bytes,
                                         const QImage &preview, const QString &problem,
                                         QWidget *parent)
    : KitDialog(parent)
    , m_till(till)
    , m_bytes(bytes)
    , m_picture(new QLabel)
    , m_cancel(new SimpleButton(AppColors::black38(), till.translator.trans(AppStrings::CANCEL), 40,
                                14, 120))
    , m_print(new SimpleButton(AppColors::accent(), till.translator.trans(AppStrings::Print), 40,
                               14, 120))
{
    setObjectName(QStringLiteral("AlertSummaryPreview"));
    auto *title = new QLabel(till.translator.trans(AppStrings::Print_summary), this);
    title->setFont(Theme::font(18, QFont::Bold));
    title->setAlignment(Qt::AlignCenter);
    m_picture->setObjectName(QStringLiteral("summaryPicture"));
    m_picture->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Without a preview, the problem text takes the picture's place and Print is disabled, even
    // when bytes were built.
    if (preview.isNull()) {
        m_picture->setText(problem);
        m_picture->setWordWrap(true);
        m_print->setEnabled(false);
    } else {
        m_picture->setPixmap(QPixmap::fromImage(preview));
    }
    auto *scroll = new QScrollArea(this);
    scroll->setWidget(m_picture);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The paper stays white in both themes, as it comes out of the printer.
    scroll->setStyleSheet(QStringLiteral("background: white"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_print);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(12);
    layout->addWidget(title);
    layout->addWidget(scroll, 1);
    layout->addLayout(buttons);

    // With no parent window, a height of 700 is assumed.
    QWidget *window = parent ? parent->window() : nullptr;
    const int windowHeight = window ? window->height() : 700;
    // The dialog is 60 pixels wider than the paper; with no image, a paper width of 372 is
    // assumed.
    const int paperWidth = preview.isNull() ? 372 : preview.width();
    // The height is the window height less 60, capped at 760 and at least 300. E.g. a 700-pixel
    // window gives 640, and a 1000-pixel window gives 760.
    setFixedSize(paperWidth + 60, std::max(300, std::min(windowHeight - 60, 760)));
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_print, &QPushButton::clicked, this, &AlertSummaryPreview::print);
}

void AlertSummaryPreview::print()
{
    // A click while a send is pending does nothing, and so does a click when there are no bytes.
    if (m_printing || m_bytes.isEmpty())
        return;
    const Translator &t = m_till.translator;
    // With no printer chosen, a notice asks for one and nothing is sent.
    if (m_till.session.cablePrinterName.isEmpty()) {
        m_till.notices.showNotice({t.trans(AppStrings::Error), t.trans(AppStrings::Select_printer),
                                   4000, AppColors::redColor()});
        return;
    }
    // The flag and the disabled button both prevent a second send of the same bytes while the
    // first is in flight.
    m_printing = true;
    m_print->setEnabled(false);
    QCoro::connect(m_till.printers->sendRawToPrinter(m_till.session.cablePrinterName, m_bytes),
                   this, [this](const Result &result) {
                       m_printing = false;
                       // On failure the button is enabled again so the user can retry, and the
                       // dialog stays open.
                       if (!result.isSuccess()) {
                           m_print->setEnabled(true);
                           m_till.notices.showNotice({m_till.translator.trans(AppStrings::Error),
                                                      result.message, 4000, AppColors::redColor()});
                           return;
                       }
                       accept();
                   });
}

AlertSummaryPreview *showSummaryPreview(QWidget *context, AppContext &till,
                                        const QString &userSelection, const AllDateInRange &period)
{
    const StoreTicketSource source(till.tickets);
    const auto report = loadSummary(source, till.session, userSelection, period);
    QString problem;
    QByteArray bytes;
    QImage preview;
    if (!report) {
        problem = report.error();
    } else {
        // With no open project, a default Project supplies the title and the currency.
        const Project project = till.session.currentProject.value_or(Project());
        const auto built
            = buildSummaryBytes(project.businessTitle, period, userSelection, *report,
                                till.session.ticketPaperSetting, project.projectCurrency);
        if (!built) {
            problem = built.error();
        } else {
            bytes = *built;
            const auto drawn = renderReceipt(bytes, till.session.ticketPaperSetting.ticketSize);
            if (drawn)
                preview = *drawn;
            else
                problem = drawn.error();
        }
    }
    auto *dialog = new AlertSummaryPreview(till, bytes, preview, problem, context);
    dialogWrapper(dialog, Dismissal::Dismissible);
    // open shows the dialog window-modal and returns at once, so the caller gets the dialog back
    // while it is still showing.
    dialog->open();
    return dialog;
}

} // namespace Tillbook
