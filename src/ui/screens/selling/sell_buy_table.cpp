/*
 * The basket table of the sale or purchase page. BasketRowModel holds no rows of its own and reads
 * the session's basket on each call, so a basket change reaches the view through reload or
 * dataChanged. BasketRowDelegate paints each row, and BasketRowList turns presses into taps, which
 * open the quantity keypad, and long presses, which ask whether to remove the row. A hidden
 * one-pixel line edit keeps the keyboard focus to take the scanner's keys. The event filter times
 * those keys, and once the text has been quiet for scanQuietMs, scanQuietTimeOver decides whether
 * a finished code is there. doSomething then looks the code up, adds the product or shows a
 * notice, plays a sound and refreshes the table. Below the rows a totals bar and the sale button
 * follow the basket, and the focus is sent back to the scan input after dialogs, page changes,
 * shows and clicks.
 */
#include "sell_buy_table.h"

#include "app_context.h"
#include "i18n/translate_text_menu.h"
#include "keypad.h"
#include "kit/custom_circular_progress.h"
#include "kit/dialogs.h"
#include "kit/my_image.h"
#include "kit/simple_button.h"
#include "kit/theme.h"
#include "selling/scan_sounds.h"
#include "text/number_text.h"
#include "text/short_title.h"
#include "theme/row_colors.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCoroTask>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyleHints>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace Tillbook {

namespace {

// Each row's painted area is inset by this much above and below, which leaves 6 pixels between two
// rows.
constexpr int rowGap = 3;
constexpr int rowPadding = 8;
constexpr int pictureGap = 10;
// The four info lines take 80 pixels, centred against the picture.
constexpr int lineHeight = 20;
constexpr int buttonHeight = 35;
// Longer than any barcode; what a stuck key sends beyond it is dropped.
constexpr int scanMaxLength = 512;
// Keys closer than this on average come from a scanner, which may send no Enter at the end.
constexpr qint64 scannerKeyGapMs = 60;
// A half-typed code left this long is forgotten when the next key comes.
constexpr qint64 staleScanMs = 2000;
// The notice shows this much of a code that matched nothing.
constexpr int shownCodeLength = 40;

QRect rowArea(const QRect &cell)
{
    // Example: a 300×100 cell at (0,0) gives a 300×94 row area starting at y 3.
    return cell.adjusted(0, rowGap, 0, -rowGap);
}

bool isTextInput(const QWidget *widget)
{
    // A mouse click into one of these may keep the focus; a click anywhere else gives it back to
    // the scan input.
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QTextEdit *>(widget)
        || qobject_cast<const QPlainTextEdit *>(widget)
        || qobject_cast<const QAbstractSpinBox *>(widget);
}

} // namespace

BasketRowModel::BasketRowModel(Session &session, bool isSale, QObject *parent)
    : QAbstractListModel(parent)
    , m_session(session)
    , m_isSale(isSale)
{ }

Basket &BasketRowModel::basket() const
{
    // Read from the session on each call, so the model never shows a stale copy, but views only
    // learn of changes through reload or dataChanged.
    return basketOf(m_session, m_isSale);
}

const Product &BasketRowModel::product(int row) const
{
    return basket().products().at(row);
}

double BasketRowModel::quantity(int row) const
{
    return basket().quantity(product(row).id.value_or(QString()));
}

void BasketRowModel::reload()
{
    // The rows already live in the basket, so the reset has nothing to change in between: it only
    // makes the views drop what they hold and ask again.
    beginResetModel();
    endResetModel();
}

void BasketRowModel::pictureChanged(const QString &address)
{
    const QList<Product> &products = basket().products();
    // The same picture can belong to several rows, and each of them repaints.
    for (int row = 0; row < products.size(); ++row) {
        if (products[row].imageUrl == address)
            Q_EMIT dataChanged(index(row), index(row));
    }
}

int BasketRowModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(basket().products().size());
}

QVariant BasketRowModel::data(const QModelIndex &index, int role) const
{
    // Guards against a row index past the basket's end, such as when the basket shrinks before the
    // view is reset.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole || role == Qt::ToolTipRole)
        return product(index.row()).title;
    return {};
}

BasketRowDelegate::BasketRowDelegate(const Translator &translator, bool isSale,
                                     PictureSource *pictures, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_translator(translator)
    , m_isSale(isSale)
    , m_pictures(pictures)
{ }

QList<InfoRow> BasketRowDelegate::rowLines(const Product &product, double quantity) const
{
    const QString currency = u' ' + m_translator.trans(AppStrings::DH);
    // The sale basket uses the sell price and the purchase basket the buy price; the line total is
    // quantity times that price, so 2.5 at a price of 4 gives 10, formatted by twoDecimals.
    const double price = m_isSale ? product.sellPrice : product.buyPrice;
    const QString unit = translateTextMenu(enumName(product.unit), m_translator);
    return {
        buildInfoRow(m_translator.trans(AppStrings::Name), smartShortTitle(product.title, 12, 3),
                     labelWidth),
        buildInfoRow(m_translator.trans(AppStrings::P_Unite), twoDecimals(price) + currency,
                     labelWidth),
        buildInfoRow(m_translator.trans(AppStrings::Qte),
                     u"x " + shortestDecimal(quantity) + u' ' + unit, labelWidth),
        buildInfoRow(m_translator.trans(AppStrings::T_Price),
                     twoDecimals(quantity * price) + currency, labelWidth),
    };
}

QSize BasketRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // Every row has the same fixed height, which the list's uniform item sizes rely on.
    return {option.rect.width(), rowHeight};
}

QRect BasketRowDelegate::pictureRect(const QRect &cell, Qt::LayoutDirection direction)
{
    const QRect row = rowArea(cell);
    const int top = row.top() + (row.height() - pictureSize) / 2;
    // Left to right the picture sits rowPadding in from the row's left edge; right to left its
    // right edge sits rowPadding in from the row's right edge, the +1 because QRect::right() is
    // one less than left plus width. In both cases it is centred vertically in the row area.
    const int left = direction == Qt::RightToLeft ? row.right() - rowPadding - pictureSize + 1
                                                  : row.left() + rowPadding;
    return {left, top, pictureSize, pictureSize};
}

void BasketRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const
{
    const auto *model = static_cast<const BasketRowModel *>(index.model());
    const Product &product = model->product(index.row());
    const Qt::LayoutDirection direction = option.direction;
    const QRect row = rowArea(option.rect);

    painter->save();
    painter->fillRect(row, Theme::pick(generateColorSellBy(index.row(), product)));
    painter->setPen(QPen(Theme::pick(AppColors::accentCanvasColor()), 2));
    // The 2-pixel pen is inset by one pixel so that its whole width stays inside the row area.
    painter->drawRect(QRectF(row).adjusted(1, 1, -1, -1));

    const QRect square = pictureRect(option.rect, direction);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath rounded;
    rounded.addRoundedRect(square, 5, 5);
    painter->setClipPath(rounded);
    if (product.imageUrl.isEmpty() || !m_pictures) {
        paintProductPlaceholder(*painter, square);
    } else {
        painter->fillRect(square, Theme::pick(AppColors::canvasColor2()));
        if (paintPicture(*painter, square, *m_pictures, product.imageUrl)
            == PictureSource::Status::Loading)
            m_paintedLoading = true;
    }
    painter->restore();

    const QList<InfoRow> lines = rowLines(product, model->quantity(index.row()));
    // The info lines are centred as a block on the picture's middle.
    const int top = square.top() + (pictureSize - int(lines.size()) * lineHeight) / 2;
    const QColor text = Theme::pick(AppColors::white());
    for (int number = 0; number < lines.size(); ++number) {
        const int lineTop = top + number * lineHeight;
        // Right to left the text runs from the row's left padding to pictureGap before the
        // picture; left to right it runs from pictureGap after the picture to the row's right
        // padding.
        const QRect area = direction == Qt::RightToLeft
            ? QRect(QPoint(row.left() + rowPadding, lineTop),
                    QPoint(square.left() - pictureGap, lineTop + lineHeight - 1))
            : QRect(QPoint(square.right() + pictureGap, lineTop),
                    QPoint(row.right() - rowPadding, lineTop + lineHeight - 1));
        lines[number].paint(*painter, area, direction, text);
    }
    painter->restore();
}

BasketRowList::BasketRowList(QWidget *parent)
    : QListView(parent)
    , m_scroll(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("BasketRowList"));
    // The keyboard belongs to the scan input.
    setFocusPolicy(Qt::NoFocus);
    // Taps and holds are handled by this list's own mouse handlers, so the view keeps no
    // selection.
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(false);
    viewport()->setCursor(Qt::PointingHandCursor);
    verticalScrollBar()->setSingleStep(24);

    m_hold.setSingleShot(true);
    m_hold.setInterval(QGuiApplication::styleHints()->mousePressAndHoldInterval());
    // A hold takes the pressed row and clears it, so the release that follows emits no tap.
    connect(&m_hold, &QTimer::timeout, this, [this] {
        const int row = std::exchange(m_pressedRow, -1);
        if (row >= 0)
            Q_EMIT rowLongPressed(row);
    });
    m_scroll->setDuration(500);
    m_scroll->setEasingCurve(QEasingCurve::InOutCubic);
    // The animation drives the scroll bar from the start value to 0 over 500 ms.
    connect(m_scroll, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { verticalScrollBar()->setValue(value.toInt()); });
}

void BasketRowList::scrollToTopAnimated()
{
    // Any running scroll is stopped first so that two animations never fight; at the top nothing
    // starts.
    m_scroll->stop();
    const int from = verticalScrollBar()->value();
    if (from == 0)
        return;
    m_scroll->setStartValue(from);
    m_scroll->setEndValue(0);
    m_scroll->start();
}

void BasketRowList::mousePressEvent(QMouseEvent *event)
{
    // Every press clears the previous one, so a press with another button or on empty space leads
    // to no tap and no hold.
    m_pressedRow = -1;
    if (event->button() == Qt::LeftButton) {
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid()) {
            m_pressedRow = index.row();
            m_pressedAt = event->position().toPoint();
            m_hold.start();
        }
    }
    // Not passed on to QListView, so the view's own press handling never runs.
    event->accept();
}

void BasketRowList::mouseMoveEvent(QMouseEvent *event)
{
    // A drag is no tap and no hold.
    if (m_pressedRow >= 0
        && (event->position().toPoint() - m_pressedAt).manhattanLength()
            > QApplication::startDragDistance()) {
        m_pressedRow = -1;
        m_hold.stop();
    }
    event->accept();
}

void BasketRowList::mouseReleaseEvent(QMouseEvent *event)
{
    m_hold.stop();
    const int row = std::exchange(m_pressedRow, -1);
    event->accept();
    // A tap counts only if the release is over the row that was pressed; after a hold or a drag
    // there is no pressed row left.
    if (row >= 0 && indexAt(event->position().toPoint()).row() == row)
        Q_EMIT rowTapped(row);
}

void BasketRowList::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second click of a double click arrives as this event and not as a press, so it starts no
    // tap: a double click taps once.
    event->accept();
}

void BasketRowList::paintEvent(QPaintEvent *event)
{
    auto *delegate = static_cast<BasketRowDelegate *>(itemDelegate());
    delegate->startPaint();
    QListView::paintEvent(event);
    // Pictures still loading: their rings turn, a frame or so at a time.
    if (delegate->paintedLoading())
        QTimer::singleShot(40, viewport(), qOverload<>(&QWidget::update));
}

SellBuyTable::SellBuyTable(AppContext &till, bool isSale, int pageIndex, QWidget *parent)
    : QWidget(parent)
    , m_till(till)
    , m_isSale(isSale)
    , m_pageIndex(pageIndex)
    , m_scanInput(new QLineEdit(this))
    , m_model(new BasketRowModel(till.session, isSale, this))
    , m_delegate(new BasketRowDelegate(till.translator, isSale, &till.pictureLoader, this))
    , m_list(new BasketRowList)
    , m_empty(new QLabel(till.translator.trans(AppStrings::SCAN_PRODUCT)))
    , m_rows(new QStackedWidget)
    , m_count(new QLabel)
    , m_total(new QLabel)
    , m_bottom(new QStackedWidget)
{
    setObjectName(isSale ? QStringLiteral("SaleTable") : QStringLiteral("PurchaseTable"));

    // The scan input: one pixel, no frame, no visible text or cursor, outside the layout.
    m_scanInput->setObjectName(QStringLiteral("scanInput"));
    // Kept outside the layout at one pixel, so it can hold the focus without taking any room.
    m_scanInput->setGeometry(0, 0, 1, 1);
    m_scanInput->setFrame(false);
    // Characters beyond 512 are dropped by the field itself.
    m_scanInput->setMaxLength(scanMaxLength);
    m_scanInput->setContextMenuPolicy(Qt::NoContextMenu);
    // Keys reach the field directly, not through an input method that could hold them back.
    m_scanInput->setAttribute(Qt::WA_InputMethodEnabled, false);
    m_scanInput->setStyleSheet(QStringLiteral(
        "QLineEdit { background: transparent; color: transparent; border: none;"
        " selection-background-color: transparent; selection-color: transparent; }"));
    // The filter times each key and watches the field's loss of focus.
    m_scanInput->installEventFilter(this);
    m_scanTimer.setSingleShot(true);
    // Single-shot, restarted by each key press and each change of the text, so it fires only after
    // scanQuietMs of quiet.
    m_scanTimer.setInterval(scanQuietMs);
    connect(&m_scanTimer, &QTimer::timeout, this, &SellBuyTable::scanQuietTimeOver);
    connect(m_scanInput, &QLineEdit::textChanged, this, &SellBuyTable::scanTextChanged);
    // The time base for all key timestamps in the event filter.
    m_sinceKey.start();

    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    setPictureSource(&till.pictureLoader);
    connect(m_list, &BasketRowList::rowTapped, this, &SellBuyTable::editQuantity);
    connect(m_list, &BasketRowList::rowLongPressed, this, &SellBuyTable::askRemove);

    m_empty->setObjectName(QStringLiteral("scanProduct"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    m_empty->setFont(Theme::font(16));
    Theme::bindColor(m_empty, QPalette::WindowText, AppColors::white54());
    m_rows->addWidget(m_list);
    m_rows->addWidget(m_empty);

    // The totals bar: "Total" at the reading start, the count and the amount at the end.
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("totalsBar"));
    bar->setAutoFillBackground(true);
    Theme::bindColor(bar, QPalette::Window, AppColors::canvasColor1());
    auto *caption = new QLabel(till.translator.trans(AppStrings::Total));
    caption->setFont(Theme::font(15, QFont::Bold));
    m_count->setObjectName(QStringLiteral("productCount"));
    m_count->setFont(Theme::font(14));
    m_total->setObjectName(QStringLiteral("basketTotal"));
    m_total->setFont(Theme::font(15, QFont::Bold));
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(10, 8, 10, 8);
    barLayout->setSpacing(0);
    barLayout->addWidget(caption);
    barLayout->addStretch(1);
    barLayout->addWidget(m_count);
    barLayout->addSpacing(16);
    barLayout->addWidget(m_total);

    // Below the bar: the sale button, the ring while busy, or a space for a member without
    // the right to make this kind of ticket.
    m_bottom->setFixedHeight(buttonHeight);
    // The right is checked once, at construction: without it the bottom holds only an empty
    // widget, and the sale button is never built.
    if (maySell()) {
        m_button = new SimpleButton(
            AppColors::canvasColor2(),
            till.translator.trans(isSale ? AppStrings::Sale : AppStrings::Stock), buttonHeight, 15);
        m_button->setObjectName(QStringLiteral("saleButton"));
        m_button->setMinimumWidth(0);
        m_button->setMaximumWidth(QWIDGETSIZE_MAX);
        m_button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_button->setFocusPolicy(Qt::NoFocus);
        connect(m_button, &QPushButton::clicked, this, &SellBuyTable::sell);
        // Page 0 is the button and page 1 the busy ring; setBusy switches between them.
        m_bottom->addWidget(m_button);
        auto *ring = new QWidget;
        auto *ringLayout = new QHBoxLayout(ring);
        ringLayout->setContentsMargins(0, 0, 0, 0);
        ringLayout->addWidget(new CustomCircularProgress, 0, Qt::AlignCenter);
        m_bottom->addWidget(ring);
    } else {
        m_bottom->addWidget(new QWidget);
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(m_rows, 1);
    layout->addWidget(bar);
    layout->addWidget(m_bottom);
    // Raised above siblings added after it, so no other widget covers it.
    m_scanInput->raise();
    reload();
}

SellBuyTable::~SellBuyTable()
{
    // Done before QWidget's destructor deletes the children, so events the input gets while it is
    // being deleted no longer reach this object's filter.
    m_scanTimer.stop();
    m_scanInput->removeEventFilter(this);
}

void SellBuyTable::setPictureSource(PictureSource *pictures)
{
    // The previous source's connection is dropped, so only the current source's picture changes
    // reach the model.
    disconnect(m_pictureConnection);
    m_delegate->setPictureSource(pictures);
    if (pictures)
        m_pictureConnection = connect(pictures, &PictureSource::pictureChanged, m_model,
                                      &BasketRowModel::pictureChanged);
    m_list->viewport()->update();
}

bool SellBuyTable::maySell() const
{
    const auto &membership = m_till.session.currentMembership;
    // No current membership means no right to make either kind of ticket.
    return membership && (m_isSale ? membership->canSell : membership->canBuy);
}

void SellBuyTable::reload()
{
    m_model->reload();
    m_rows->setCurrentWidget(m_model->rowCount() ? static_cast<QWidget *>(m_list) : m_empty);
    refreshTotal();
}

void SellBuyTable::refreshList()
{
    reload();
    m_list->scrollToTopAnimated();
    focusScanInput();
}

void SellBuyTable::refreshTotal()
{
    const Basket &basket = m_model->basket();
    const Translator &translator = m_till.translator;
    m_count->setText(QString::number(basket.productCount()) + u' '
                     + translator.trans(AppStrings::Product));
    m_total->setText(twoDecimals(basket.total(m_isSale)) + u' ' + translator.trans(AppStrings::DH));
    if (m_button) {
        // Grey with an arrow cursor while the basket is empty, then red for a sale or green for a
        // purchase.
        m_button->setBackground(basket.isEmpty() ? AppColors::canvasColor2()
                                    : m_isSale   ? AppColors::redColor()
                                                 : AppColors::greenColor());
        m_button->setCursor(basket.isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
    }
}

void SellBuyTable::scanTextChanged()
{
    // Each change of the text restarts the quiet time, as each key does in the filter.
    m_scanTimer.start();
}

void SellBuyTable::scanQuietTimeOver()
{
    QString code = m_scanInput->text();
    code.remove(u'\n');
    code = code.trimmed();
    // Typed slowly by hand and not ended with Enter yet: the person is still typing.
    const bool byScanner
        = m_keyCount > 1 && (m_lastKeyMs - m_firstKeyMs) / (m_keyCount - 1) < scannerKeyGapMs;
    // A code typed by hand waits for Enter: the text and the key counts stay, and the next key
    // restarts the timer.
    if (!code.isEmpty() && !m_enterTyped && !byScanner)
        return;
    m_keyCount = 0;
    m_enterTyped = false;
    // An Enter on its own leaves nothing once the code is trimmed, and the field is simply
    // cleared.
    if (code.isEmpty()) {
        m_scanInput->clear();
        m_scanTimer.stop();
        return;
    }
    doSomething(code);
    m_scanInput->clear();
    m_scanTimer.stop();
}

void SellBuyTable::doSomething(const QString &code)
{
    const QList<Product> &products = m_till.session.products;
    // The barcode must match exactly, capitals included; if two products share a barcode, the
    // first one in the session's list is the one found.
    const auto found
        = std::find_if(products.cbegin(), products.cend(),
                       [&code](const Product &product) { return product.barcode == code; });
    if (found == products.cend()) {
        const Translator &translator = m_till.translator;
        // A stuck key's thousands of characters would make the notice a wall of text.
        const QString shown = code.size() > shownCodeLength
            ? code.left(shownCodeLength) + QStringLiteral("…")
            : code;
        m_till.notices.showNotice(
            {translator.trans(AppStrings::NO_PRODUCT_FOUND),
             shown + u"  " + translator.trans(AppStrings::Bar_code_none_valid), 1200,
             AppColors::redColor()});
        playScanFailed();
    } else {
        addProductToSellBuyList(m_till.session, *found, m_isSale);
        playScan();
    }
    // Runs whether or not the code was found, so the table scrolls to the top and the focus
    // returns to the scan input after each scan.
    refreshList();
}

void SellBuyTable::editQuantity(int row)
{
    // Rows come from the list's signals; one past the basket's end is ignored.
    if (row < 0 || row >= m_model->rowCount())
        return;
    // The id is kept rather than the row, since the row may have moved by the time the keypad
    // answers.
    const QString productId = m_model->product(row).id.value_or(QString());
    // The keypad outlives this call, and its answer does nothing if the table is gone by then.
    QPointer<SellBuyTable> self(this);
    showKeypad(this, [self, productId](double quantity) {
        if (!self)
            return;
        Basket &basket = self->m_model->basket();
        // The picker may have taken the product out while the keypad was open.
        if (basket.contains(productId)) {
            basket.setQuantity(productId, quantity);
            const QList<Product> &products = basket.products();
            // The row is looked up again by id, and only that row repaints.
            for (int index = 0; index < products.size(); ++index) {
                if (products[index].id == productId)
                    Q_EMIT self->m_model->dataChanged(self->m_model->index(index),
                                                      self->m_model->index(index));
            }
        }
        // The total is refreshed even when the product is gone, which keeps it matched to the
        // basket.
        self->refreshTotal();
        // Once the keypad has gone, so that the focus does not go back to it.
        QTimer::singleShot(0, self, [self] {
            if (self)
                self->focusScanInput();
        });
    });
}

void SellBuyTable::askRemove(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    // A copy, since removing the product changes the basket that the model's reference points
    // into.
    const Product product = m_model->product(row);
    const Translator &translator = m_till.translator;
    const QString question = translator.trans(AppStrings::Delete) + u' ' + product.title + u' '
        + translator.trans(AppStrings::from_list);
    QPointer<SellBuyTable> self(this);
    showYesNoDialog(this, translator, question, [self, product] {
        if (!self)
            return;
        removeProductFromSellBuyList(self->m_till.session, product, self->m_isSale);
        self->reload();
        // Emitted after the reload, so that receivers of changed, such as the page's picker, see
        // the table already matched to the basket.
        Q_EMIT self->changed();
        QTimer::singleShot(0, self, [self] {
            if (self)
                self->focusScanInput();
        });
    });
}

void SellBuyTable::setBusy(bool busy)
{
    m_busy = busy;
    // Only a table with a sale button has the ring page, so the placeholder table never switches.
    if (m_button)
        m_bottom->setCurrentIndex(busy ? 1 : 0);
}

void SellBuyTable::sell()
{
    // No ticket without the right, while one is being made, or for an empty basket.
    if (!maySell() || m_busy || m_model->basket().isEmpty())
        return;
    setBusy(true);
    // Ticket creation reads the whole basket before its first wait and then runs on by
    // itself: the basket is emptied at once.
    QCoro::connect(m_till.ticketCreation.upTicket(m_isSale), QCoreApplication::instance(),
                   [](const std::optional<Ticket> &) {});
    setBusy(false);
    videTableAfterSellOrBuyDone(m_till.session, m_isSale);
    reload();
    Q_EMIT changed();
    focusScanInput();
}

void SellBuyTable::selectedPageChanged(int pageIndex)
{
    // Only the table whose page index matches the page now selected takes the scanner's input.
    m_pageShown = pageIndex == m_pageIndex;
    if (m_pageShown) {
        // Deferred one turn, so the focus is set after the page switch has finished.
        QTimer::singleShot(0, this, &SellBuyTable::focusScanInput);
        return;
    }
    // A code half-read when the page was left belongs to no page any more.
    m_scanTimer.stop();
    m_keyCount = 0;
    m_enterTyped = false;
    m_scanInput->clear();
    // Without the focus, keys typed on other pages never reach this input.
    m_scanInput->clearFocus();
}

void SellBuyTable::focusScanInput()
{
    // Does nothing while the page is hidden, so focus requests queued before a page change are
    // dropped.
    if (m_pageShown && isVisible())
        m_scanInput->setFocus(Qt::OtherFocusReason);
}

void SellBuyTable::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Deferred, so the focus is set once the show has been fully handled.
    QTimer::singleShot(0, this, &SellBuyTable::focusScanInput);
}

bool SellBuyTable::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_scanInput)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const qint64 now = m_sinceKey.elapsed();
        // Example: "12" is typed, 3 seconds pass and "3" comes: the field is cleared before it
        // takes the key, so the code starts afresh as "3".
        if (m_keyCount > 0 && now - m_lastKeyMs > staleScanMs && !m_enterTyped) {
            m_keyCount = 0;
            m_scanInput->clear();
        }
        if (m_keyCount == 0)
            m_firstKeyMs = now;
        m_lastKeyMs = now;
        ++m_keyCount;
        // Enter is recognised by its key code or by a newline or return character, whichever the
        // scanner sends.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->text() == u"\n"
            || key->text() == u"\r")
            m_enterTyped = true;
        // Every key counts towards the quiet time, also those a full input drops: a stuck
        // key is read once, after it is released.
        m_scanTimer.start();
    } else if (event->type() == QEvent::FocusOut) {
        const auto *focus = static_cast<QFocusEvent *>(event);
        // Only a loss of focus caused by a mouse click is undone; other losses of focus are left
        // as they are.
        if (focus->reason() == Qt::MouseFocusReason) {
            // A click on a button or the list keeps the scanner's input; a click into another
            // text field moves the typing there.
            QTimer::singleShot(0, this, [this] {
                const QWidget *now = QApplication::focusWidget();
                // A click into a text field, or a focus that moved to another window such as a
                // dialog, keeps that focus.
                if (now && (isTextInput(now) || now->window() != window()))
                    return;
                focusScanInput();
            });
        }
    }
    // The filter never eats an event, so the field still handles every key and focus change
    // itself.
    return false;
}

} // namespace Tillbook
