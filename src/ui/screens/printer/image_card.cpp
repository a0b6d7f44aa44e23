/*
 * Shows one receipt image slot (logo, store name or thank-you). It has a switch for the slot's
 * active flag, a fixed-size box showing the stored picture, and a note giving the required size.
 * Its state lives in session.ticketPaperSetting.imageSlot(slot), whose fields are written through,
 * and refresh() redraws from that slot together with m_loading. pick() runs the image picker, and
 * takePicture accepts only images whose size equals requiredImageSize exactly. It then stores the
 * bytes and MIME type and emits settingChanged. A pick that ends in bytes or in a cancel emits
 * pickFinished.
 */
#include "image_card.h"

#include "app_context.h"
#include "kit/custom_circular_progress.h"
#include "kit/dialogs.h"
#include "kit/switch_button.h"
#include "kit/theme.h"
#include "screens/catalogue/my_image_picker.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace Tillbook {

namespace {

AppStrings captionOf(TicketImageType slot)
{
    // thankYou, and any value outside the three cases, falls through to Thank_you.
    switch (slot) {
    case TicketImageType::logo:
        return AppStrings::Logo;
    case TicketImageType::storeName:
        return AppStrings::Store_Name;
    case TicketImageType::thankYou:
        break;
    }
    return AppStrings::Thank_you;
}

} // namespace

ImageCard::ImageCard(AppContext &till, TicketImageType slot, QWidget *parent)
    : QWidget(parent)
    , m_till(till)
    , m_slot(slot)
    , m_switch(new SwitchButton(till.translator.trans(captionOf(slot)), this))
    , m_box(new QPushButton(this))
    , m_progress(new CustomCircularProgress(m_box))
    , m_note(new QLabel(this))
    , m_picker(new MyImagePicker(till.translator, till.notices, this))
{
    setObjectName(QStringLiteral("ImageCard_") + enumName(slot));
    // The box is fixed at the required image size, so an accepted picture fills it exactly.
    const QSize size = requiredImageSize(slot);
    const QString caption = till.translator.trans(captionOf(slot));
    m_switch->setFont(Theme::font(15, QFont::Bold));
    m_switch->setChecked(*m_till.session.ticketPaperSetting.imageSlot(slot).isActive);
    m_box->setObjectName(QStringLiteral("imageBox"));
    m_box->setFixedSize(size);
    m_box->setFlat(true);
    m_box->setCursor(Qt::PointingHandCursor);
    m_box->setIconSize(size);
    // Centres the spinner inside the box, which is its parent.
    m_progress->move((size.width() - m_progress->width()) / 2,
                     (size.height() - m_progress->height()) / 2);
    m_note->setText(QStringLiteral("* %1 image must have [ height=%2 | width=%3 ]")
                        .arg(caption)
                        .arg(size.height())
                        .arg(size.width()));
    m_note->setFont(Theme::font(11));
    m_note->setWordWrap(true);
    Theme::bindColor(m_note, QPalette::WindowText, AppColors::white54());

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(m_switch);
    layout->addWidget(m_box, 0, Qt::AlignHCenter);
    layout->addWidget(m_note);
    refresh();

    connect(m_switch, &SwitchButton::toggled, this, [this](bool on) {
        *m_till.session.ticketPaperSetting.imageSlot(m_slot).isActive = on;
        refresh();
        Q_EMIT settingChanged();
    });
    connect(m_box, &QPushButton::clicked, this, &ImageCard::pick);
}

// Gives width by height, while the note under the box gives height then width.
QString ImageCard::sizeError(TicketImageType slot)
{
    const QSize size = requiredImageSize(slot);
    return QStringLiteral("Image size is incorrect.\nRequired: %1 x %2")
        .arg(size.width())
        .arg(size.height());
}

void ImageCard::pick()
{
    // A second click while a pick is running is ignored.
    if (m_loading)
        return;
    m_loading = true;
    // Cleared so that a type from an earlier pick is not stored with new bytes if the picker
    // reports none.
    m_mimeType.clear();
    refresh();
    MyImagePicker::Callbacks callbacks;
    callbacks.onMimeType = [this](const QString &mimeType) {
        m_mimeType = mimeType;
    };
    // takePicture stores whatever m_mimeType holds at the moment the bytes arrive.
    callbacks.onBytes = [this](const QByteArray &bytes) {
        takePicture(bytes, m_mimeType);
    };
    callbacks.onCancelled = [this] {
        m_loading = false;
        refresh();
        Q_EMIT pickFinished();
    };
    m_picker->pickImage(this, std::move(callbacks));
}

void ImageCard::takePicture(const QByteArray &bytes, const QString &mimeType)
{
    m_loading = false;
    const QImage image = QImage::fromData(bytes);
    // For example, an image one pixel off the required size fails like unreadable data. Nothing is
    // stored, the old picture stays, and an error dialog shows the required size.
    if (image.isNull() || image.size() != requiredImageSize(m_slot)) {
        refresh();
        showErrorCatchedDialog(this, sizeError(m_slot));
    } else {
        // Writing through the slot's fields changes the setting held in the session, which
        // refresh() then reads back.
        const TicketPaperSetting::ImageSlot slot
            = m_till.session.ticketPaperSetting.imageSlot(m_slot);
        *slot.bytes = bytes;
        *slot.extension = mimeType;
        refresh();
        Q_EMIT settingChanged();
    }
    Q_EMIT pickFinished();
}

void ImageCard::refresh()
{
    const TicketPaperSetting::ImageSlot slot = m_till.session.ticketPaperSetting.imageSlot(m_slot);
    // An inactive slot hides the box and the note but keeps its stored bytes.
    m_box->setVisible(*slot.isActive);
    m_note->setVisible(*slot.isActive);
    m_progress->setVisible(m_loading);
    QPixmap picture;
    // While loading, no picture is drawn and only the spinner shows.
    if (!m_loading && slot.bytes->has_value())
        picture.loadFromData(**slot.bytes);
    m_box->setIcon(picture.isNull() ? QIcon() : QIcon(picture));
    // "Select Image" appears only when there is no picture and no pick is running.
    m_box->setText(picture.isNull() && !m_loading ? QStringLiteral("Select Image") : QString());
    // The empty box is light grey in both themes, as a sheet waiting for its picture.
    m_box->setStyleSheet(picture.isNull()
                             ? QStringLiteral("background: #E0E0E0; color: #505050; border: none")
                             : QStringLiteral("border: none"));
}

} // namespace Tillbook
