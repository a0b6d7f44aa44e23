/*
 * Builds the receipt settings bound directly to session.ticketPaperSetting. Each control starts
 * from the setting and writes its change back, then calls changed(), which saves the whole setting
 * through TicketPaperSettingPrefs and redraws the preview. The preview runs a fixed sample ticket
 * through buildTicketBytes and renderReceipt, so it shows what the current settings would print,
 * and those bytes are kept for previewBytes(). The printing switch hides every detail below it,
 * and the price switch hides the price field. sideBySide chooses a left-to-right or a
 * top-to-bottom layout, both inside one vertically scrolling area.
 */
#include "custom_ticket_page.h"

#include "app_context.h"
#include "image_card.h"
#include "kit/menu_selectable_text.h"
#include "kit/simple_input.h"
#include "kit/switch_button.h"
#include "kit/theme.h"
#include "other_data_widget.h"
#include "receipt/receipt_builder.h"
#include "receipt/receipt_preview.h"
#include "records/map_values.h"
#include "text/number_text.h"

#include <QBoxLayout>
#include <QLabel>
#include <QScrollArea>

namespace Tillbook {

namespace {

// Rendered receipts wider than this are scaled down to it. The label's minimum width adds 12 for
// its 6 pixel padding on each side.
constexpr int previewWidth = 372;

// A caption over its content, on the panel colour.
QWidget *card(QWidget *content, const QString &caption = {})
{
    // The frame fills its background with the theme-bound canvas colour, and the caption row is
    // added only when a caption is given.
    auto *frame = new QWidget;
    frame->setAutoFillBackground(true);
    Theme::bindColor(frame, QPalette::Window, AppColors::canvasColor1());
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(10, 8, 10, 8);
    if (!caption.isEmpty()) {
        auto *title = new QLabel(caption, frame);
        title->setFont(Theme::font(15, QFont::Bold));
        layout->addWidget(title);
    }
    layout->addWidget(content);
    return frame;
}

// The sale the preview shows: two lines, as the shop would print them today.
Ticket sampleTicket()
{
    // The date is taken at each call, so the preview's date follows the clock on every redraw.
    Ticket ticket;
    ticket.id = QStringLiteral("T-1700000000000");
    ticket.dateTime = QDateTime::currentDateTime();
    ticket.operationType = OperationType::sell;
    ticket.items = {
        TicketItem {QStringLiteral("P-1"), QStringLiteral("piece"), QStringLiteral("Milk 1L"), 3.5,
                    2},
        TicketItem {QStringLiteral("P-2"), QStringLiteral("kg"), QStringLiteral("Bread"), 1.25, 1}};
    // The total is set by hand: 3.5 by 2 plus 1.25 by 1 gives 8.25, agreeing with the two lines.
    ticket.totalPrice = 8.25;
    return ticket;
}

} // namespace

CustomTicketPage::CustomTicketPage(AppContext &till, bool sideBySide, QWidget *parent)
    : QWidget(parent)
    , m_till(till)
    , m_scroll(new QScrollArea(this))
    , m_printing(new SwitchButton(till.translator.trans(AppStrings::Printing_Status)))
    , m_details(new QWidget)
    , m_priceCondition(new SwitchButton(till.translator.trans(AppStrings::Price_Condition)))
    , m_price(new SimpleInput(QStringLiteral("0.0")))
    , m_paper(new MenuSelectableText(till.translator, {u"mm80"_qs, u"mm58"_qs},
                                     enumName(till.session.ticketPaperSetting.ticketSize)))
    , m_otherData(new OtherDataWidget(till.translator, till.session.ticketPaperSetting.otherData))
    , m_cashDrawer(new SwitchButton(till.translator.trans(AppStrings::Open_cash_drawer)))
    , m_preview(new QLabel)
{
    setObjectName(QStringLiteral("CustomTicketPage"));
    TicketPaperSetting &setting = till.session.ticketPaperSetting;
    // The three switches share the bold 15 point caption font used by the cards.
    for (SwitchButton *button : {m_printing, m_priceCondition, m_cashDrawer})
        button->setFont(Theme::font(15, QFont::Bold));
    m_printing->setChecked(setting.printingIsEnabled);
    m_priceCondition->setChecked(setting.priceConditionIsActive);
    m_cashDrawer->setChecked(setting.openCashDrawer);
    m_price->setNumbersOnly(true);
    m_price->setFixedHeight(45);
    // shortestDecimal turns the stored price back into input text.
    m_price->setText(shortestDecimal(setting.price));

    auto *price = new QWidget;
    auto *priceLayout = new QVBoxLayout(price);
    priceLayout->setContentsMargins(0, 0, 0, 0);
    priceLayout->addWidget(m_priceCondition);
    priceLayout->addWidget(m_price);

    auto *details = new QVBoxLayout(m_details);
    details->setContentsMargins(0, 0, 0, 0);
    details->setSpacing(10);
    details->addWidget(card(price));
    details->addWidget(card(m_paper, till.translator.trans(AppStrings::Paper_Size)));
    details->addWidget(card(m_otherData));
    // The three image cards are created in the order logo, storeName, thankYou, which is the order
    // imageCard(index) returns them in. Each writes its own slot, and its settingChanged reaches
    // changed() for saving and redrawing.
    for (const TicketImageType slot :
         {TicketImageType::logo, TicketImageType::storeName, TicketImageType::thankYou}) {
        auto *image = new ImageCard(till, slot);
        m_images.append(image);
        details->addWidget(card(image));
        connect(image, &ImageCard::settingChanged, this, &CustomTicketPage::changed);
    }
    details->addWidget(card(m_cashDrawer));

    auto *settings = new QWidget;
    auto *settingsLayout = new QVBoxLayout(settings);
    settingsLayout->setContentsMargins(0, 0, 6, 0);
    settingsLayout->setSpacing(10);
    settingsLayout->addWidget(card(m_printing));
    settingsLayout->addWidget(m_details);

    m_preview->setObjectName(QStringLiteral("receiptPreview"));
    m_preview->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_preview->setWordWrap(true);
    m_preview->setMinimumWidth(previewWidth + 12); // the paper and its padding
    // The paper stays white in both themes, as it comes out of the printer.
    m_preview->setStyleSheet(QStringLiteral("background: white; color: #930D1E; padding: 6px"));
    auto *previewCard = card(m_preview, till.translator.trans(AppStrings::Receipt_preview));

    auto *content = new QWidget;
    auto *contentLayout
        = new QBoxLayout(sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(10);
    contentLayout->addWidget(settings, 0, Qt::AlignTop);
    contentLayout->addWidget(previewCard, 0, Qt::AlignTop);
    m_scroll->setWidget(content);
    // With the content resizing to the area and the horizontal bar off, the content follows the
    // area's width and only scrolls vertically.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);
    // Only once they have a parent: a widget without one would show as a window of its own.
    m_price->setVisible(setting.priceConditionIsActive);
    m_details->setVisible(setting.printingIsEnabled);
    redrawPreview();

    // Each handler writes the session setting first, so changed() saves and draws the new value.
    connect(m_printing, &SwitchButton::toggled, this, [this](bool on) {
        m_till.session.ticketPaperSetting.printingIsEnabled = on;
        m_details->setVisible(on);
        changed();
    });
    connect(m_priceCondition, &SwitchButton::toggled, this, [this](bool on) {
        m_till.session.ticketPaperSetting.priceConditionIsActive = on;
        m_price->setVisible(on);
        changed();
    });
    connect(m_price, &SimpleInput::changed, this, [this](const QString &text) {
        m_till.session.ticketPaperSetting.price = toDouble(text);
        changed();
    });
    connect(m_paper, &MenuSelectableText::chosen, this, [this](const QString &name) {
        // A name that matches no TicketSize falls back to mm80.
        m_till.session.ticketPaperSetting.ticketSize
            = enumFromName<TicketSize>(name).value_or(TicketSize::mm80);
        changed();
    });
    connect(m_otherData, &OtherDataWidget::linesChanged, this,
            [this](const QList<OtherDataItem> &lines) {
                m_till.session.ticketPaperSetting.otherData = lines;
                changed();
            });
    connect(m_cashDrawer, &SwitchButton::toggled, this, [this](bool on) {
        m_till.session.ticketPaperSetting.openCashDrawer = on;
        changed();
    });
}

void CustomTicketPage::changed()
{
    Session &session = m_till.session;
    // A failed save shows the store's last error as a red notice. The preview is redrawn either
    // way.
    if (!TicketPaperSettingPrefs::save(session.ticketPaperSetting, m_till.preferencesStore,
                                       session.ticketPaperSetting))
        m_till.notices.showNotice({m_till.translator.trans(AppStrings::Error),
                                   m_till.preferencesStore.lastError(), 4000,
                                   AppColors::redColor()});
    redrawPreview();
}

void CustomTicketPage::redrawPreview()
{
    const TicketPaperSetting &setting = m_till.session.ticketPaperSetting;
    // With no current project, the sample is priced in ProjectCurrency::DOLAR.
    const ProjectCurrency currency = m_till.session.currentProject
        ? m_till.session.currentProject->projectCurrency
        : ProjectCurrency::DOLAR;
    const auto bytes = buildTicketBytes(sampleTicket(), setting, currency);
    // When building the bytes fails, previewBytes becomes empty.
    m_previewBytes = bytes ? *bytes : QByteArray();
    // A build failure is carried into drawn, so either failure reaches the same text path.
    const auto drawn = bytes ? renderReceipt(*bytes, setting.ticketSize)
                             : Expected<QImage>::failure(bytes.error());
    // The error text replaces the picture, with the pixmap cleared first.
    if (!drawn) {
        m_preview->setPixmap({});
        m_preview->setText(drawn.error());
        return;
    }
    // 80 mm paper is drawn at the width of 58 mm, so both fit the page.
    const QImage image = drawn->width() > previewWidth
        ? drawn->scaledToWidth(previewWidth, Qt::SmoothTransformation)
        : *drawn;
    m_preview->setText({});
    m_preview->setPixmap(QPixmap::fromImage(image));
}

} // namespace Tillbook
