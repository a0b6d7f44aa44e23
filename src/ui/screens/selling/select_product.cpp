/*
 * The product picker: a search field over a stack that shows either the tile grid or a centred
 * text, inside a panel painted in the theme's panel colour. Nothing is read at construction;
 * showEvent waits one event-loop turn after the first show so the panel paints before the products
 * are read. Each edit of the search filters the full list m_all into m_shown and the grid. A tap
 * reaches picked through the grid's changed signal; in a page it rereads the products and emits
 * changed. AlertSelectProduct sizes a dialog from the main window and puts a button under the
 * picker, and selectProductDialog opens it and runs its callback once when it ends.
 */
#include "select_product.h"

#include "app_context.h"
#include "kit/simple_button.h"
#include "kit/simple_input.h"
#include "kit/special_text.h"
#include "kit/theme.h"
#include "kit/windows.h"
#include "screens/home_page.h"
#include "select_product_list.h"

#include <QPainter>
#include <QShowEvent>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace Tillbook {

namespace {

// Used for the panel's inner margins, the dialog's bottom margin and, taken twice, the search
// field's width on small screens.
constexpr int panelMargin = 9;
constexpr int gap = 6;
// Also the height of the dialog's select button, so that the button and the field match.
constexpr int searchHeight = 40;
// The room a dialog leaves around it in its window.
constexpr int dialogInsetX = 40;
constexpr int dialogInsetY = 24;

// The picker's panel: its background in the theme's panel colour.
class Panel : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), Theme::pick(AppColors::canvasColor1()));
    }
};

} // namespace

// A blank or whitespace-only text returns the input unchanged. Example: " Cola " becomes the query
// "cola", which finds the title "Coca Cola"; the query "123" finds the barcode "01234", because
// barcodes are matched by containment and not only as whole codes.
QList<Product> searchProducts(const QList<Product> &products, const QString &text)
{
    const QString query = text.trimmed().toLower();
    if (query.isEmpty())
        return products;
    QList<Product> found;
    for (const Product &product : products) {
        if (product.title.toLower().contains(query) || product.barcode.contains(query))
            found.append(product);
    }
    return found;
}

// The grid starts with no products and the stack on the empty text. Embedded, that text says no
// product was found; in the dialog it shows the Search prompt. Without a given picture source the
// grid uses the till's picture loader.
SelectProduct::SelectProduct(AppContext &till, bool isSale, Mode mode, PictureSource *pictures,
                             QWidget *parent)
    : QWidget(parent)
    , m_till(till)
    , m_isSale(isSale)
    , m_mode(mode)
    , m_search(new SimpleInput(till.translator.trans(AppStrings::Search), 1, this))
    , m_grid(buildSelectProductList(till.session, {}, isSale,
                                    pictures ? pictures : &till.pictureLoader, this))
    , m_empty(new SpecialText(till.translator.trans(mode == Mode::Embedded
                                                        ? AppStrings::NO_PRODUCT_FOUND
                                                        : AppStrings::Search),
                              AppColors::white54(), QFont::Normal, 16, QString(), this))
    , m_stack(new QStackedLayout)
{
    setObjectName(QStringLiteral("SelectProduct"));
    m_search->setObjectName(QStringLiteral("selectProductSearch"));
    m_search->setFixedHeight(searchHeight);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);

    auto *panel = new Panel(this);
    auto *inner = new QVBoxLayout(panel);
    // In the dialog the button follows the grid after the usual gap.
    inner->setContentsMargins(panelMargin, panelMargin, panelMargin,
                              mode == Mode::Dialog ? 0 : panelMargin);
    inner->setSpacing(gap);
    // The dialog gives the field its width and centres it.
    inner->addWidget(m_search, 0, mode == Mode::Dialog ? Qt::AlignHCenter : Qt::Alignment());
    m_stack->addWidget(m_empty);
    m_stack->addWidget(m_grid);
    inner->addLayout(m_stack, 1);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(panel);

    // Each edit filters m_all, not the list on show, so deleting characters widens the result
    // again.
    connect(m_search, &SimpleInput::changed, this,
            [this](const QString &text) { showList(searchProducts(text)); });
    connect(m_grid, &SelectProductList::changed, this, &SelectProduct::picked);
}

void SelectProduct::setPictureSource(PictureSource *pictures)
{
    m_grid->setPictureSource(pictures);
}

QList<Product> SelectProduct::searchProducts(const QString &text) const
{
    return Tillbook::searchProducts(m_all, text);
}

void SelectProduct::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous shows, such as a window restored by the system, read nothing. A dialog reads
    // only once, so its search result holds, and a read already queued is not queued a second
    // time.
    if (event->spontaneous() || (m_loaded && m_mode == Mode::Dialog) || m_loadPending)
        return;
    if (m_loaded) {
        // Shown again in a page: products may have been added or sold meanwhile.
        reloadProduct();
        return;
    }
    // The first frame shows the panel; the products come right after it.
    m_loadPending = true;
    // With this as the context, the queued read is dropped if the picker is destroyed before it
    // runs.
    QTimer::singleShot(0, this, [this] {
        m_loadPending = false;
        loadProduct();
    });
}

void SelectProduct::loadProduct()
{
    auto products = m_till.products.getAllActiveProducts();
    // On a failed read a red notice shows the error for 4000 ms and the picker goes on with an
    // empty list.
    if (!products) {
        m_till.notices.showNotice({m_till.translator.trans(AppStrings::Error), products.error(),
                                   4000, AppColors::redColor()});
        products = QList<Product>();
    }
    // Set even when the read failed, so the next show in a page reads again.
    m_loaded = true;
    m_all = std::move(*products);
    // Shows every product whatever text is in the field, so a pick drops the filter until the text
    // is edited.
    showList(m_all);
    // The choice rests on the full list, not the filtered one: a search that matches nothing
    // leaves an empty grid on show, not the empty text.
    m_stack->setCurrentWidget(m_all.isEmpty() ? static_cast<QWidget *>(m_empty) : m_grid);
}

void SelectProduct::reloadProduct()
{
    loadProduct();
    // The tiles repaint so that their red marks follow the basket as it is now.
    m_grid->refreshSelection();
}

void SelectProduct::showList(const QList<Product> &products)
{
    m_shown = products;
    m_grid->showProducts(products);
}

void SelectProduct::picked()
{
    // The dialog neither reloads nor signals; its opener learns of the change through the closed
    // callback.
    if (m_mode == Mode::Dialog)
        return;
    // Every pick brings the whole list back; the typed text stays until it is edited. The
    // tapped tile has repainted itself: nothing else changed.
    loadProduct();
    Q_EMIT changed();
}

AlertSelectProduct::AlertSelectProduct(AppContext &till, bool isSale, QWidget *parent)
    : KitDialog(parent)
    , m_picker(new SelectProduct(till, isSale, SelectProduct::Mode::Dialog, nullptr, this))
{
    setObjectName(QStringLiteral("AlertSelectProduct"));
    QWidget *window = mainWindowOf(parent);
    // Without a main window the dialog is sized as if the window were 900×700, which gives an
    // 820×652 dialog.
    const QSize area = window ? window->size() : QSize(900, 700);
    // Example: a 1280×800 window gives a 1200×752 dialog (40 off each side, 24 off top and
    // bottom); neither side goes below 200.
    const QSize size(std::max(200, area.width() - 2 * dialogInsetX),
                     std::max(200, area.height() - 2 * dialogInsetY));
    const bool small = area.width() < HomePage::smallScreenWidth;
    // If the 1280 window is not below the small-screen width, the field and the button are 426
    // wide (a third of the window); on a small screen they are 1182 wide, the dialog's width less
    // both panel margins.
    const int fieldWidth = small ? size.width() - 2 * panelMargin : area.width() / 3;
    m_picker->searchInput()->setFixedWidth(fieldWidth);
    m_select = new SimpleButton(AppColors::buttonAddBlue(),
                                till.translator.trans(AppStrings::SELECT_PRODUCT), searchHeight, 12,
                                fieldWidth, this);
    m_select->setObjectName(QStringLiteral("selectProductButton"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, panelMargin);
    layout->setSpacing(gap);
    layout->addWidget(m_picker, 1);
    layout->addWidget(m_select, 0, Qt::AlignHCenter);
    setFixedSize(size);
}

AlertSelectProduct *selectProductDialog(QWidget *context, AppContext &till,
                                        std::function<void()> closed, bool isSale)
{
    auto *dialog = new AlertSelectProduct(till, isSale, mainWindowOf(context));
    dialogWrapper(dialog);
    // The button accepts; Escape or a click outside end the dialog in other ways, and finished is
    // emitted for each of them.
    QObject::connect(dialog->selectButton(), &QPushButton::clicked, dialog, &QDialog::accept);
    // Told once, however the dialog ends.
    auto told = std::make_shared<bool>(false);
    QObject::connect(dialog, &QDialog::finished, dialog, [told, closed] {
        if (!std::exchange(*told, true) && closed)
            closed();
    });
    dialog->show();
    return dialog;
}

} // namespace Tillbook
