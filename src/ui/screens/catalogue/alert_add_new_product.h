#pragma once

#include "kit/dialogs.h"
#include "product_draft.h"

#include <QAbstractButton>
#include <QImage>
#include <QPointer>

#include <functional>
#include <optional>

class QLabel;

namespace Tillbook {

class AppContext;
class CustomCircularProgress;
class EditorButtons;
class MenuSelectableText;
class MyImage;
class MyImagePicker;
class PictureSource;
class SimpleButton;
class SimpleInput;
class SwitchButton;

// The editor's picture, 100 by 100 with rounded corners, showing in this order: the turning
// ring while a picture is being chosen or prepared, the picked picture, the picture at the
// product's address, or the no-picture placeholder. A click asks where a picture comes from.
class ProductImageBox : public QAbstractButton
{
    Q_OBJECT

public:
    enum class Shows { Busy, Preview, Address, Placeholder };

    ProductImageBox(PictureSource &pictures, QWidget *parent = nullptr);

    void setBusy(bool busy);
    void setPreview(const QImage &preview);
    void clearPreview();
    void setAddress(const QString &address);
    Shows shows() const;
    const QImage &preview() const { return m_preview; }
    MyImage *addressView() const { return m_addressView; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    bool m_busy = false;
    QImage m_preview;
    QString m_address;
    CustomCircularProgress *m_progress;
    MyImage *m_addressView;
};

// Creates a product or changes one: the entries, the picture, and a save that writes the cloud
// first and this computer's store only once the cloud took it. Only a button closes it; it
// also closes when the screen that opened it goes away.
class AlertAddNewProduct : public KitDialog
{
    Q_OBJECT

public:
    // Add mode without a product, edit mode with one.
    AlertAddNewProduct(AppContext &till, std::optional<Product> edited, QWidget *parent = nullptr);

    bool isAddMode() const { return !m_edited; }
    bool isSaving() const { return m_saving; }
    // The entries as they stand, with the picture waiting for upload.
    ProductDraft draft() const;

    QLabel *heading() const { return m_heading; }
    ProductImageBox *imageBox() const { return m_imageBox; }
    SimpleInput *titleInput() const { return m_title; }
    MenuSelectableText *unitMenu() const { return m_unit; }
    SimpleInput *buyInput() const { return m_buy; }
    SimpleInput *sellInput() const { return m_sell; }
    SimpleInput *barcodeInput() const { return m_barcode; }
    // Edit mode only.
    SwitchButton *activeSwitch() const { return m_active; }
    QLabel *errorLine() const { return m_error; }
    SimpleButton *cancelButton() const { return m_cancel; }
    SimpleButton *saveButton() const { return m_save; }
    MyImagePicker *picker() const { return m_picker; }

    // A click on the picture box leads here: the picture from a file or from the web.
    void pickFromFile();
    void pickFromWeb();

Q_SIGNALS:
    // A picked picture was read and its preview made: the box shows it.
    void previewReady();

private:
    void save();
    void setSaving(bool saving);
    void showError(AppStrings text);
    void setBusy(bool busy);
    void takePickedBytes(const QByteArray &bytes);

    AppContext &m_till;
    const std::optional<Product> m_edited;
    // Made at the first save that gets that far and kept: a save tried again after a lost
    // answer from the cloud writes the same product, never a second one.
    QString m_id;
    bool m_saving = false;
    // The picture from a file, waiting for upload, and whether the box shows its preview.
    QByteArray m_pickedBytes;
    QString m_pickedMimeType;
    QString m_imageUrl;
    // Tells the answer of a superseded preview from the current one.
    int m_previewRound = 0;

    QLabel *m_heading;
    ProductImageBox *m_imageBox;
    SimpleInput *m_title;
    MenuSelectableText *m_unit;
    SimpleInput *m_buy;
    SimpleInput *m_sell;
    SimpleInput *m_barcode;
    SwitchButton *m_active = nullptr;
    QLabel *m_error;
    EditorButtons *m_buttons;
    SimpleButton *m_cancel;
    SimpleButton *m_save;
    MyImagePicker *m_picker;
};

// Opens the editor over the context's window, for a new product (none given) or to change
// `product`. `onClosed` runs when it closes by Cancel or after a save, while the context
// still exists.
AlertAddNewProduct *showAddProductDialog(QWidget *context, AppContext &till,
                                         std::function<void()> onClosed,
                                         std::optional<Product> product = std::nullopt);

} // namespace Tillbook
