/*
 * Builds the printer dialog: a technology menu and a cog button sit above a stack that holds one
 * page per technology. The pages are added in the same order as the technologies list, so a list
 * index and a stack index name the same page. showPage is the one place a page is switched: it
 * updates the menu text, the stack and the dialog's fixed size. That size is narrow, except on the
 * receipt page when the opening window is wide enough. Choosing from the menu also saves the
 * technology in the preferences, and the cog does not. selectPrinterDialog shows the dialog
 * non-modal and attaches a closer that ends it on Escape or on a press in the opener's window.
 */
#include "alert_select_printer.h"

#include "app_context.h"
#include "bluetooth_printer_page.h"
#include "cable_printer_page.h"
#include "custom_ticket_page.h"
#include "kit/icons.h"
#include "kit/menu_selectable_text.h"
#include "network_printer_page.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace Tillbook {

namespace {

// The order must match the order in which the constructor adds pages to m_pages, because page()
// and showPage translate names to stack indexes through this list.
const QStringList technologies {QStringLiteral("Cable"), QStringLiteral("Bluetooth"),
                                QStringLiteral("Tcp_Ip"), QStringLiteral("Custom_Ticket")};

// The dialog's width on windows narrow enough to lose it, and where the receipt page has room
// for its preview beside the settings.
constexpr int dialogWidth = 400;
// The wide size is used only when the room is at least 870 wide, that is this width plus 40.
// Otherwise m_wide equals m_narrow and the receipt page stacks its preview under the settings.
constexpr int wideDialogWidth = 830;

// A cog on the 24 by 24 grid: the receipt settings.
void paintCog(QPainter &painter, const QColor &color)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 2.4, Qt::SolidLine, Qt::RoundCap));
    painter.translate(12, 12);
    // Eight strokes from radius 7.2 to 10, turned 45 degrees each about the centre (12, 12), make
    // the teeth. The two circles are the rim and the hub.
    for (int tooth = 0; tooth < 8; ++tooth) {
        painter.drawLine(QPointF(0, -7.2), QPointF(0, -10));
        painter.rotate(45);
    }
    painter.drawEllipse(QPointF(0, 0), 6.6, 6.6);
    painter.drawEllipse(QPointF(0, 0), 2.6, 2.6);
}

// Closes the dialog on Escape and on a press in the window that opened it, as a popup would; a
// popup itself closes as soon as the picture picker's file dialog opens over it.
class OutsidePressCloser : public QObject
{
public:
    // Parented to the dialog, so it is destroyed with it. Because it filters the whole
    // application, it sees key and mouse events addressed to any widget.
    OutsidePressCloser(QDialog *dialog, QWidget *window)
        : QObject(dialog)
        , m_dialog(dialog)
        , m_window(window)
    {
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        // Escape counts only when it goes to a widget inside the dialog. It is consumed, so no
        // widget in the dialog also handles it.
        if (event->type() == QEvent::KeyPress && widget && widget->window() == m_dialog
            && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            m_dialog->close();
            return true;
        }
        // m_window is a QPointer: once the opening window is destroyed it reads null, and presses
        // pass through untouched.
        if (event->type() == QEvent::MouseButtonPress && widget && m_window
            && widget->window() == m_window) {
            m_dialog->close();
            return true;
        }
        return false;
    }

private:
    QDialog *m_dialog;
    QPointer<QWidget> m_window;
};

} // namespace

AlertSelectPrinter::AlertSelectPrinter(AppContext &till, QWidget *parent)
    : KitDialog(parent)
    , m_till(till)
    , m_menu(new MenuSelectableText(till.translator, technologies, technologies.first()))
    , m_settings(new QToolButton)
    , m_pages(new QStackedWidget)
{
    setObjectName(QStringLiteral("AlertSelectPrinter"));
    QWidget *window = parent ? parent->window() : nullptr;
    // With no parent window, the sizes are worked out from an assumed 1280 by 800.
    const QSize room = window ? window->size() : QSize(1280, 800);
    // The room's height less 40, kept within 300..720. For example, a 900 high window gives 720, a
    // 500 high one gives 460 and a 250 high one gives 300.
    const int height = std::max(300, std::min(room.height() - 40, 720));
    m_narrow = QSize(std::min(dialogWidth, room.width()), height);
    // For example, a 1280 wide window gives 400 by h narrow and 830 by h wide. An 850 wide window
    // falls short of 870, so both sizes are 400 by h.
    m_wide = room.width() >= wideDialogWidth + 40 ? QSize(wideDialogWidth, height) : m_narrow;

    m_cable = new CablePrinterPage(till);
    m_bluetooth = new BluetoothPrinterPage(till);
    m_network = new NetworkPrinterPage(till);
    // The receipt page lays out side by side only when a distinct wide size exists.
    m_custom = new CustomTicketPage(till, m_wide != m_narrow);
    for (QWidget *page : {static_cast<QWidget *>(m_cable), static_cast<QWidget *>(m_bluetooth),
                          static_cast<QWidget *>(m_network), static_cast<QWidget *>(m_custom)})
        m_pages->addWidget(page);

    m_settings->setObjectName(QStringLiteral("printerSettings"));
    m_settings->setAutoRaise(true);
    m_settings->setIconSize(QSize(26, 26));
    m_settings->setCursor(Qt::PointingHandCursor);
    m_settings->setToolTip(till.translator.trans(AppStrings::Custom_Ticket));
    m_settings->setIcon(Icons::drawn(paintCog, AppColors::white()));
    auto *top = new QHBoxLayout;
    top->addWidget(m_menu, 1);
    top->addWidget(m_settings);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    layout->addLayout(top);
    layout->addWidget(m_pages, 1);
    // Opens on "Cable" at the narrow size. The dialog is not yet visible, so showPage does not
    // move it.
    showPage(technologies.first());

    // The menu remembers the technology for the next start; the cog only shows the page.
    connect(m_menu, &MenuSelectableText::chosen, this, [this](const QString &name) {
        m_till.preferences.putTechnologyPrinter(name);
        showPage(name);
    });
    connect(m_settings, &QToolButton::clicked, this,
            [this] { showPage(QStringLiteral("Custom_Ticket")); });
}

QString AlertSelectPrinter::page() const
{
    // QList::value gives an empty string for an index outside the list, such as -1 from an empty
    // stack.
    return technologies.value(m_pages->currentIndex());
}

void AlertSelectPrinter::showPage(const QString &name)
{
    // An unknown name makes indexOf return -1, which max turns into 0, so it falls back to
    // "Cable".
    const int index = std::max(0, int(technologies.indexOf(name)));
    m_menu->setInitialText(technologies.at(index));
    m_pages->setCurrentIndex(index);
    // The centre is read before setFixedSize changes the geometry.
    const QPoint centre = geometry().center();
    setFixedSize(m_pages->currentWidget() == m_custom ? m_wide : m_narrow);
    // Growing for the preview keeps the dialog centred where it was.
    if (isVisible())
        move(centre - QPoint(width() / 2, height() / 2));
}

AlertSelectPrinter *selectPrinterDialog(QWidget *context, AppContext &till)
{
    auto *dialog = new AlertSelectPrinter(till, context);
    // dialogWrapper runs first, and the modality is then set to non-modal after it.
    dialogWrapper(dialog, Dismissal::AnswerRequired);
    // Non-modal, so the opener's window still receives presses, which the closer turns into a
    // close.
    dialog->setModal(false);
    // Without a context there is no window to watch, so no closer is attached and Escape is not
    // handled by one.
    if (context)
        new OutsidePressCloser(dialog, context->window());
    dialog->show();
    return dialog;
}

} // namespace Tillbook
