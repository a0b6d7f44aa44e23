#pragma once

#include "records/enum_names.h"
#include "records/expected.h"

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace Tillbook {

class PreferencesStore;

// Paper roll widths a receipt is laid out for; stored by value name.
enum class TicketSize { mm58, mm80 };

template<>
struct EnumTraits<TicketSize>
{
    static constexpr std::string_view typeName = "TicketSize";
    static constexpr std::array<std::string_view, 2> names = {"mm58", "mm80"};
};

// The image slots of a receipt. Never stored: it addresses one slot's three fields.
enum class TicketImageType { logo, storeName, thankYou };

template<>
struct EnumTraits<TicketImageType>
{
    static constexpr std::string_view typeName = "TicketImageType";
    static constexpr std::array<std::string_view, 3> names = {"logo", "storeName", "thankYou"};
};

// One extra receipt line, printed as "key : value".
struct OtherDataItem
{
    QString key;
    QString value;

    // "key" absent or null reads as ""; "value" must be a text.
    static Expected<OtherDataItem> fromMap(const QVariantMap &map);
    QVariantMap toMap() const;

    bool operator==(const OtherDataItem &) const = default;
};

// Everything that shapes a printed receipt. One per installation, shared by every project and
// account. The member initialisers are the first-run values (nothing stored yet).
struct TicketPaperSetting
{
    TicketSize ticketSize = TicketSize::mm80;
    bool printingIsEnabled = true;
    bool priceConditionIsActive = false;
    double price = 0.0;
    bool logoImageIsActive = false;
    // Image files as picked (encoded file content, not pixels) and their MIME types.
    std::optional<QByteArray> logoImageBytes;
    std::optional<QString> logoImageExtension;
    bool storeNameImageIsActive = false;
    std::optional<QByteArray> storeNameImageBytes;
    std::optional<QString> storeNameImageExtension;
    bool thankImageIsActive = false;
    std::optional<QByteArray> thankImageBytes;
    std::optional<QString> thankImageExtension;
    QList<OtherDataItem> otherData;
    // Sale receipts end with the pulse that opens the cash drawer wired to the printer. Kept
    // under a key of its own, written only when on, so older readers never meet it.
    bool openCashDrawer = false;

    // The three fields of one image slot, for code that works on "a slot".
    struct ImageSlot
    {
        bool *isActive;
        std::optional<QByteArray> *bytes;
        std::optional<QString> *extension;
    };
    ImageSlot imageSlot(TicketImageType type);
    // The slot's image when it is to be printed: active and holding bytes.
    std::optional<QByteArray> printableImage(TicketImageType type) const;

    // Whether a ticket of this total is printed at all (master switch and price condition; the
    // condition wants the total strictly above the threshold).
    bool printsTicketOfTotal(double totalPrice) const;

    // Fourteen entries (fifteen with the cash drawer on); the images as standard Base64 or null. A
    // QVariantMap keeps its keys sorted: toJson is the one that keeps the field order.
    QVariantMap toMap() const;
    // Compact JSON text of the map, keys in field order, "price" always with a fraction part.
    QString toJson() const;

    // Missing or null keys take the per-key defaults, which differ from the first-run values:
    // a record without "ticketSize" (or naming no size) is 58 mm paper. Fails, saying why, on
    // values this program never writes (a non-bool flag, bad Base64, an "otherData" element
    // that is not an object or whose "value" is not a text).
    static Expected<TicketPaperSetting> fromMap(const QVariantMap &map);
    // Also fails when the text is not valid JSON or not a JSON object.
    static Expected<TicketPaperSetting> fromJson(const QString &json);

    bool operator==(const TicketPaperSetting &) const = default;
};

// Pixel size an image slot accepts (the settings dialog checks it when an image is picked).
QSize requiredImageSize(TicketImageType type);

// Bounds of a receipt picture besides the paper's width: a raster taller than this, or a file
// larger, is no receipt picture and would cost the printer and the till dearly.
constexpr int maximumReceiptImageHeight = 2000;
constexpr qsizetype maximumReceiptImageFileBytes = 2 * 1024 * 1024;

// Why a picture cannot go on a receipt of this paper (too wide for its dots, too tall, or too
// large a file), or nothing when it can. Reads the image's header only; a picture whose header
// gives no size is left to the receipt builder, which says it cannot be decoded.
std::optional<QString> receiptImageProblem(const QByteArray &imageFile, TicketSize paper);

// An image slot emptied at load because its picture does not fit the paper.
struct RefusedReceiptImage
{
    TicketImageType slot;
    QString reason;
};

// MIME type kept with a picked image, from the file name's ending (compared case-sensitively).
QString imageMimeTypeForFileName(const QString &fileName);

// The setting as kept in the preferences, under PreferenceKeys::ticketPaperSetting.
namespace TicketPaperSettingPrefs {

// The stored setting, or the first-run values when none is stored. A stored value this program
// could not have written is returned as an error: start-up decides what to do with it. A
// picture that does not fit the paper (receiptImageProblem) is left out, its slot turned off,
// and listed in `refused` for the user to be told; the rest of the setting stands.
Expected<TicketPaperSetting> load(const PreferencesStore &store,
                                  QList<RefusedReceiptImage> *refused = nullptr);

// Makes `setting` the program-wide value first, then writes it. Returns whether the write
// succeeded (store.lastError() says why not); the program-wide value is changed either way.
bool save(const TicketPaperSetting &setting, PreferencesStore &store,
          TicketPaperSetting &programWide);

} // namespace TicketPaperSettingPrefs

} // namespace Tillbook
