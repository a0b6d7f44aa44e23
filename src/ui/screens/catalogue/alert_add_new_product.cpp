/*
 * Adds or edits a product in a dialog whose image box shows a spinner, a local preview, a picture
 * loaded from an address, or a placeholder. Picking a file goes through MyImagePicker. The bytes
 * are shrunk and decoded on a worker thread, and a round counter drops any result overtaken by a
 * later pick or a cancel. Picking from the web replaces the image address. save checks the draft,
 * fixes one product id for the dialog's lifetime and awaits saveProduct. The outcome updates the
 * image state, and only a saved outcome closes the dialog. The content sits in a scroll area sized
 * to the window.
 */
#include "alert_add_new_product.h"

#include "alert_select_type_image.h"
#include "app_context.h"
#include "images/picture_compression.h"
#include "kit/custom_circular_progress.h"
#include "kit/editor_buttons.h"
#include "kit/menu_selectable_text.h"
#include "kit/my_image.h"
#include "kit/simple_button.h"
#include "kit/simple_input.h"
#include "kit/switch_button.h"
#include "kit/theme.h"
#include "kit/windows.h"
#include "my_image_picker.h"
#include "screens/home_page.h"
#include "select_image.h"

#include <QCoroTask>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QtConcurrent>

namespace Tillbook {

namespace {

// The width used on wide windows; a window narrower than HomePage::smallScreenWidth gives the
// dialog its full width.
constexpr int dialogWidth = 350;
// Both sides of the image box, and the size handed to its address view.
constexpr int boxSize = 100;
constexpr int margin = 16;
constexpr int fieldHeight = 45;

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(Theme::font(13, QFont::Bold));
    return label;
}

// A picture scaled to fill the whole rectangle, cut to its middle.
void drawCovering(QPainter &painter, const QRect &rect, const QImage &image)
{
    // A null image draws nothing, leaving the box empty inside its rounded clip.
    if (image.isNull())
        return;
    // Takes the smallest size that covers the box: a 200×100 image in a 100×100 box becomes
    // 200×100, centred, so 50 px are cut off each side.
    const QSize covering = image.size().scaled(rect.size(), Qt::KeepAspectRatioByExpanding);
    QRect target(QPoint(), covering);
    target.moveCenter(rect.center());
    painter.drawImage(target, image);
}

// The picked file shrunk as the upload will shrink it, decoded for the box.
QImage previewOf(const QByteArray &bytes)
{
    // Called through QtConcurrent in takePickedBytes, so the compression never blocks the window.
    return QImage::fromData(compressToTargetSize(bytes));
}

} // namespace

// The address view starts with no address and stays hidden until refresh picks the Address state.
ProductImageBox::ProductImageBox(PictureSource &pictures, QWidget *parent)
    : QAbstractButton(parent)
    , m_progress(new CustomCircularProgress(this))
    , m_addressView(new MyImage(pictures, QString(), boxSize, this))
{
    setObjectName(QStringLiteral("productImageBox"));
    setFixedSize(boxSize, boxSize);
    setCursor(Qt::PointingHandCursor);
    // Centres the spinner using its size hint.
    m_progress->move((boxSize - m_progress->sizeHint().width()) / 2,
                     (boxSize - m_progress->sizeHint().height()) / 2);
    m_progress->resize(m_progress->sizeHint());
    // With nothing set yet this settles on the placeholder.
    refresh();
}

void ProductImageBox::setBusy(bool busy)
{
    m_busy = busy;
    refresh();
}

void ProductImageBox::setPreview(const QImage &preview)
{
    m_preview = preview;
    refresh();
}

void ProductImageBox::clearPreview()
{
    m_preview = QImage();
    refresh();
}

void ProductImageBox::setAddress(const QString &address)
{
    m_address = address;
    refresh();
}

ProductImageBox::Shows ProductImageBox::shows() const
{
    // The priority is busy, then preview, then address, then placeholder. A box holding both a
    // preview and an address shows the preview.
    if (m_busy)
        return Shows::Busy;
    if (!m_preview.isNull())
        return Shows::Preview;
    if (!m_address.isEmpty())
        return Shows::Address;
    return Shows::Placeholder;
}

void ProductImageBox::refresh()
{
    const Shows now = shows();
    m_progress->setVisible(now == Shows::Busy);
    // The view receives the address only when it is the one shown.
    if (now == Shows::Address)
        m_addressView->setAddress(m_address);
    m_addressView->setVisible(now == Shows::Address);
    update();
}

void ProductImageBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath corners;
    // Clips every painting below to the box's 8 px rounded corners.
    corners.addRoundedRect(QRectF(rect()), 8, 8);
    painter.setClipPath(corners);
    switch (shows()) {
    case Shows::Preview:
        drawCovering(painter, rect(), m_preview);
        break;
    case Shows::Placeholder:
        paintProductPlaceholder(painter, rect());
        break;
    case Shows::Busy:
    case Shows::Address:
        break; // the ring or the picture view draws itself
    }
    if (hasFocus()) {
        // The focus ring is drawn without the clip, inset 1 px so the 2 px pen stays inside the
        // box.
        painter.setClipping(false);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
    }
}

AlertAddNewProduct::AlertAddNewProduct(AppContext &till, std::optional<Product> edited,
                                       QWidget *parent)
    : KitDialog(parent)
    , m_till(till)
    , m_edited(std::move(edited))
    , m_picker(new MyImagePicker(till.translator, till.notices, this))
{
    setObjectName(QStringLiteral("AlertAddNewProduct"));
    const Translator &t = till.translator;
    // Edit mode starts from the product's values, add mode from an empty draft; the image address
    // is kept apart because picks change it.
    const ProductDraft start = m_edited ? ProductDraft::of(*m_edited) : ProductDraft();
    m_imageUrl = start.imageUrl;

    auto *content = new QWidget;
    m_heading = new QLabel(t.trans(m_edited ? AppStrings::Update_Product : AppStrings::ADD_PRODUCT),
                           content);
    m_heading->setFont(Theme::font(20, QFont::Bold));
    m_heading->setAlignment(Qt::AlignCenter);

    m_imageBox = new ProductImageBox(till.pictureLoader, content);
    m_imageBox->setAddress(m_imageUrl);
    m_title = new SimpleInput(t.trans(AppStrings::TITLE), 1, content);
    m_title->setObjectName(QStringLiteral("productTitle"));
    m_title->setText(start.title);
    m_title->setFixedHeight(fieldHeight);

    // Offers the unit names from castUnitType, with the draft's unit preselected.
    m_unit = new MenuSelectableText(t, castUnitType(), start.unitName, content);
    m_unit->setObjectName(QStringLiteral("productUnit"));
    m_unit->setFixedHeight(fieldHeight);
    const auto priceInput = [&](const QString &text, const QString &name) {
        // The price fields share an untranslated "0.00" hint and accept numbers only.
        auto *input = new SimpleInput(QStringLiteral("0.00"), 1, content);
        input->setObjectName(name);
        input->setNumbersOnly(true);
        input->setText(text);
        input->setFixedHeight(fieldHeight);
        return input;
    };
    m_buy = priceInput(start.buyPrice, QStringLiteral("buyPrice"));
    m_sell = priceInput(start.sellPrice, QStringLiteral("sellPrice"));
    m_barcode = new SimpleInput(t.trans(AppStrings::CODE_BAR), 1, content);
    m_barcode->setObjectName(QStringLiteral("productBarcode"));
    m_barcode->setText(start.barcode);
    m_barcode->setFixedHeight(fieldHeight);

    m_error = new QLabel(content);
    m_error->setObjectName(QStringLiteral("productError"));
    m_error->setFont(Theme::font(12));
    m_error->setWordWrap(true);
    m_error->setAlignment(Qt::AlignCenter);
    Theme::setStyleRole(m_error, "kitRole", QStringLiteral("errorLine"));
    m_error->hide();

    m_buttons
        = new EditorButtons(t.trans(AppStrings::CANCEL),
                            t.trans(m_edited ? AppStrings::UPDATE : AppStrings::ADD), content);
    m_cancel = m_buttons->cancelButton();
    m_save = m_buttons->saveButton();
    m_cancel->setObjectName(QStringLiteral("cancelProduct"));
    m_save->setObjectName(QStringLiteral("saveProduct"));

    // Unit, buy and sell side by side, each under its caption; a thin line after the unit.
    const auto column = [&](AppStrings text, QWidget *field) {
        auto *layout = new QVBoxLayout;
        layout->setSpacing(4);
        layout->addWidget(caption(t.trans(text), content));
        layout->addWidget(field);
        return layout;
    };
    auto *divider = new QFrame(content);
    divider->setFrameShape(QFrame::VLine);
    divider->setEnabled(false);
    auto *prices = new QHBoxLayout;
    prices->setSpacing(8);
    prices->addLayout(column(AppStrings::UNITE, m_unit), 4);
    prices->addWidget(divider);
    prices->addLayout(column(AppStrings::BUY, m_buy), 3);
    prices->addLayout(column(AppStrings::SALE, m_sell), 3);

    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(12);
    layout->addWidget(m_heading);
    layout->addWidget(m_imageBox, 0, Qt::AlignHCenter);
    layout->addWidget(m_title);
    layout->addLayout(prices);
    layout->addLayout(column(AppStrings::CODE_BAR, m_barcode));
    if (m_edited) {
        // Exists only in edit mode; draft() treats a missing switch as active.
        m_active = new SwitchButton(t.trans(AppStrings::switch_Enable_Product), content);
        m_active->setObjectName(QStringLiteral("productActive"));
        m_active->setChecked(start.isActive);
        layout->addWidget(m_active);
    }
    layout->addWidget(m_error);
    layout->addWidget(m_buttons);
    layout->addStretch(1); // an error line appearing moves nothing above it

    // The form scrolls vertically when the window is too short to show it whole.
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("productScroll"));
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(1, 1, 1, 1);
    outer->addWidget(scroll);

    QWidget *window = mainWindowOf(parent);
    const int windowWidth = window ? window->width() : 900;
    const int windowHeight = window ? window->height() : 700;
    const int width = windowWidth < HomePage::smallScreenWidth ? windowWidth : dialogWidth;
    // Two pixels less than the dialog, leaving room for the outer layout's 1 px margin on each
    // side.
    content->setMinimumWidth(width - 2);
    // The error line may appear later: leave it room so the buttons never move off screen.
    const int wanted = content->sizeHint().height() + 40;
    // Window 700 and wanted 600 gives min(660, 600) = 600. Window 400 gives 360, and the rest
    // scrolls. The height never drops below 200.
    setFixedSize(width, std::min(std::max(200, windowHeight - 40), wanted));

    connect(m_imageBox, &QAbstractButton::clicked, this, [this] {
        // The chooser runs one of the two pick paths; each sets the box busy until it ends.
        showSelectTypeImageDialog(
            this, m_till.translator, [this] { pickFromFile(); }, [this] { pickFromWeb(); });
    });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &AlertAddNewProduct::save);
    m_title->setFocus();
}

ProductDraft AlertAddNewProduct::draft() const
{
    ProductDraft draft;
    // Every text field is trimmed except the unit, which comes from the menu as selected.
    draft.title = m_title->text().trimmed();
    draft.unitName = m_unit->selectedText();
    draft.buyPrice = m_buy->text().trimmed();
    draft.sellPrice = m_sell->text().trimmed();
    draft.barcode = m_barcode->text().trimmed();
    draft.imageUrl = m_imageUrl;
    draft.pickedBytes = m_pickedBytes;
    draft.pickedMimeType = m_pickedMimeType;
    draft.isActive = m_active ? m_active->isChecked() : true;
    return draft;
}

// Drives only the image box; the save buttons follow setSaving instead.
void AlertAddNewProduct::setBusy(bool busy)
{
    m_imageBox->setBusy(busy);
}

void AlertAddNewProduct::pickFromFile()
{
    // The box stays busy until a cancel arrives or a finished preview clears it.
    setBusy(true);
    MyImagePicker::Callbacks callbacks;
    callbacks.onCancelled = [this] {
        // Raising the round discards a preview still being shrunk. A cancel also forgets a file
        // picked earlier, so the box falls back to the address or the placeholder.
        ++m_previewRound;
        m_pickedBytes.clear();
        m_pickedMimeType.clear();
        m_imageBox->clearPreview();
        setBusy(false);
    };
    callbacks.onMimeType = [this](const QString &mimeType) {
        m_pickedMimeType = mimeType;
    };
    callbacks.onBytes = [this](const QByteArray &bytes) {
        takePickedBytes(bytes);
    };
    m_picker->pickImage(this, std::move(callbacks));
}

void AlertAddNewProduct::takePickedBytes(const QByteArray &bytes)
{
    // The preview is shrunk as the upload will be, away from the window's thread.
    const int round = ++m_previewRound;
    auto *watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, bytes, round] {
        // The watcher is deleted after this slot in every case, including a dropped round.
        watcher->deleteLater();
        if (round != m_previewRound)
            return;
        // The bytes are stored only when their preview is shown, so the upload always matches what
        // the box displays.
        m_pickedBytes = bytes;
        m_imageBox->setPreview(watcher->result());
        setBusy(false);
        Q_EMIT previewReady();
    });
    watcher->setFuture(QtConcurrent::run(previewOf, bytes));
}

void AlertAddNewProduct::pickFromWeb()
{
    // The box shows the address from now on; a file picked before still goes up at save.
    m_imageBox->clearPreview();
    setBusy(true);
    selectImageDialog(this, m_till.translator, [this](const QString &address) {
        // An empty answer keeps the previous address, and busy is cleared either way.
        if (!address.isEmpty()) {
            m_imageUrl = address;
            m_imageBox->setAddress(address);
        }
        setBusy(false);
    });
}

void AlertAddNewProduct::showError(AppStrings text)
{
    // The line stays visible with this text until another failed check replaces it.
    m_error->setText(m_till.translator.trans(text));
    m_error->show();
}

void AlertAddNewProduct::setSaving(bool saving)
{
    m_saving = saving;
    m_buttons->setSaving(saving);
}

void AlertAddNewProduct::save()
{
    // A press while a save is running is ignored.
    if (m_saving)
        return;
    const ProductDraft entries = draft();
    // A failed check only shows the error: nothing is sent, and the buttons stay usable.
    if (const std::optional<AppStrings> problem = checkProductDraft(entries)) {
        showError(*problem);
        return;
    }
    setSaving(true);
    // The id is fixed on the first attempt and reused on retries. Edit mode takes the product's id
    // when it has one, otherwise a new one built from the clock.
    if (m_id.isEmpty())
        m_id = m_edited && m_edited->id ? *m_edited->id : newProductId(m_till.clock);
    QCoro::connect(saveProduct(m_till, entries, m_id, m_edited), this,
                   [this](const ProductSaveOutcome &outcome) {
                       // The outcome's image address is kept even when the save failed.
                       m_imageUrl = outcome.imageUrl;
                       if (outcome.uploaded) {
                           // Up once is enough; the box goes on showing the same picture.
                           m_pickedBytes.clear();
                           m_pickedMimeType.clear();
                       }
                       // A preview on screen stays; otherwise the box shows the address now held.
                       if (m_imageBox->shows() != ProductImageBox::Shows::Preview)
                           m_imageBox->setAddress(m_imageUrl);
                       setSaving(false);
                       // An unsaved outcome leaves the dialog open with its entries for another
                       // try.
                       if (outcome.saved)
                           accept();
                   });
}

AlertAddNewProduct *showAddProductDialog(QWidget *context, AppContext &till,
                                         std::function<void()> onClosed,
                                         std::optional<Product> product)
{
    // The dialog's parent is the context's main window, not the context itself.
    auto *dialog = new AlertAddNewProduct(till, std::move(product), mainWindowOf(context));
    showTiedToOpener(dialog, context, std::move(onClosed));
    return dialog;
}

} // namespace Tillbook
