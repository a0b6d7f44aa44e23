/*
 * Stores and restores the receipt printing setting. It converts to and from a QVariantMap and a
 * JSON text with a fixed key order, handles the image slots and their size checks, and loads from
 * and saves to the preferences. fromJson parses the text and hands the object to fromMap, which
 * reads each field with defaults through a MapReader; toJson writes the same keys back by hand.
 * TicketPaperSettingPrefs::load also empties any stored picture that does not fit the paper and
 * reports it through an optional list.
 */
#include "ticket_paper_setting.h"

#include "escpos_generator.h"
#include "prefs/preference_keys.h"
#include "prefs/preferences_store.h"
#include "records/map_values.h"
#include "text/number_text.h"

#include <QBuffer>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace Tillbook {

namespace {

// Prefix of the error messages, so they name the failing record.
const QString recordName = QStringLiteral("TicketPaperSetting");

namespace Key {
// Key names shared by toMap, toJson and fromMap; renaming one changes the stored format, and text
// stored earlier no longer matches.
const QString ticketSize = QStringLiteral("ticketSize");
const QString printingIsEnabled = QStringLiteral("printingIsEnabled");
const QString priceConditionIsActive = QStringLiteral("priceConditionIsActive");
const QString price = QStringLiteral("price");
const QString logoImageIsActive = QStringLiteral("logoImageIsActive");
const QString logoImageBytes = QStringLiteral("logoImageBytes");
const QString logoImageExtension = QStringLiteral("logoImageExtension");
const QString storeNameImageIsActive = QStringLiteral("storeNameImageIsActive");
const QString storeNameImageBytes = QStringLiteral("storeNameImageBytes");
const QString storeNameImageExtension = QStringLiteral("storeNameImageExtension");
const QString thankImageIsActive = QStringLiteral("thankImageIsActive");
const QString thankImageBytes = QStringLiteral("thankImageBytes");
const QString thankImageExtension = QStringLiteral("thankImageExtension");
const QString otherData = QStringLiteral("otherData");
const QString openCashDrawer = QStringLiteral("openCashDrawer");
const QString key = QStringLiteral("key");
const QString value = QStringLiteral("value");
} // namespace Key

// Absent bytes become a null QVariant rather than an empty string, which keeps absent and empty
// apart in the map.
QVariant base64OrNull(const std::optional<QByteArray> &bytes)
{
    if (!bytes)
        return QVariant::fromValue(nullptr);
    return QString::fromLatin1(bytes->toBase64());
}

// True both for a missing key (an invalid QVariant) and for a null value.
bool isAbsent(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}

// Decodes strictly: a character outside the Base64 alphabet fails the reader with the key named
// instead of being skipped. toLatin1 turns any non-Latin-1 character into '?', which then fails
// the same way.
std::optional<QByteArray> readImageBytes(MapReader &reader, const QString &key)
{
    const std::optional<QString> text = reader.optionalText(key);
    if (!text)
        return std::nullopt;
    const auto strict = QByteArray::AbortOnBase64DecodingErrors;
    const auto decoded = QByteArray::fromBase64Encoding(text->toLatin1(), strict);
    if (!decoded) {
        reader.fail(QStringLiteral("%1: key \"%2\" is not Base64 text").arg(recordName, key));
        return std::nullopt;
    }
    return *decoded;
}

// A JSON string literal, escaped the way the JSON writer escapes it.
QString jsonString(const QString &text)
{
    const QByteArray array = QJsonDocument(QJsonArray {text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

QString jsonBool(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString jsonStringOrNull(const std::optional<QString> &text)
{
    return text ? jsonString(*text) : QStringLiteral("null");
}

// Same Base64 form as base64OrNull, quoted as a JSON string.
QString jsonBase64OrNull(const std::optional<QByteArray> &bytes)
{
    return bytes ? jsonString(QString::fromLatin1(bytes->toBase64())) : QStringLiteral("null");
}

} // namespace

// key may be missing and reads as empty text. value is required, so an item without it fails the
// whole setting that contains it.
Expected<OtherDataItem> OtherDataItem::fromMap(const QVariantMap &map)
{
    MapReader reader(map, QStringLiteral("OtherDataItem"));
    OtherDataItem item;
    item.key = reader.textOr(Key::key, QString());
    item.value = reader.requiredText(Key::value);
    if (!reader.ok())
        return Expected<OtherDataItem>::failure(reader.error());
    return item;
}

QVariantMap OtherDataItem::toMap() const
{
    return {{Key::key, key}, {Key::value, value}};
}

// Returns pointers into this setting, so load can switch a slot off and clear its bytes and
// extension through one handle; they stay valid while this object lives.
TicketPaperSetting::ImageSlot TicketPaperSetting::imageSlot(TicketImageType type)
{
    switch (type) {
    case TicketImageType::logo:
        return {&logoImageIsActive, &logoImageBytes, &logoImageExtension};
    case TicketImageType::storeName:
        return {&storeNameImageIsActive, &storeNameImageBytes, &storeNameImageExtension};
    case TicketImageType::thankYou:
        // thankYou, and any value outside the enum, fall through to the thank-you slot.
        break;
    }
    return {&thankImageIsActive, &thankImageBytes, &thankImageExtension};
}

// A slot that is switched on but holds no bytes gives nothing, just like one that is switched off.
std::optional<QByteArray> TicketPaperSetting::printableImage(TicketImageType type) const
{
    switch (type) {
    case TicketImageType::logo:
        return logoImageIsActive ? logoImageBytes : std::nullopt;
    case TicketImageType::storeName:
        return storeNameImageIsActive ? storeNameImageBytes : std::nullopt;
    case TicketImageType::thankYou:
        break;
    }
    return thankImageIsActive ? thankImageBytes : std::nullopt;
}

// Strictly above the threshold: with price 50, a total of 50 prints nothing and 50.01 prints. With
// the condition off every total prints; with printing off none does.
bool TicketPaperSetting::printsTicketOfTotal(double totalPrice) const
{
    return printingIsEnabled && (!priceConditionIsActive || totalPrice > price);
}

// Writes the enum by its name, optional texts and bytes as null when absent, and the extra lines
// as a list of maps. openCashDrawer is written only when true, and fromMap reads its absence as
// false.
QVariantMap TicketPaperSetting::toMap() const
{
    QVariantList items;
    for (const OtherDataItem &item : otherData)
        items.append(item.toMap());
    QVariantMap map {
        {Key::ticketSize, enumName(ticketSize)},
        {Key::printingIsEnabled, printingIsEnabled},
        {Key::priceConditionIsActive, priceConditionIsActive},
        {Key::price, price},
        {Key::logoImageIsActive, logoImageIsActive},
        {Key::logoImageBytes, base64OrNull(logoImageBytes)},
        {Key::logoImageExtension, nullable(logoImageExtension)},
        {Key::storeNameImageIsActive, storeNameImageIsActive},
        {Key::storeNameImageBytes, base64OrNull(storeNameImageBytes)},
        {Key::storeNameImageExtension, nullable(storeNameImageExtension)},
        {Key::thankImageIsActive, thankImageIsActive},
        {Key::thankImageBytes, base64OrNull(thankImageBytes)},
        {Key::thankImageExtension, nullable(thankImageExtension)},
        {Key::otherData, items},
    };
    if (openCashDrawer)
        map.insert(Key::openCashDrawer, true);
    return map;
}

QString TicketPaperSetting::toJson() const
{
    // Written by hand because QJsonDocument sorts the keys and writes 0.0 as 0; the stored
    // text keeps the field order and a fraction part on the price.
    QStringList items;
    for (const OtherDataItem &item : otherData)
        items.append(QStringLiteral("{\"key\":%1,\"value\":%2}")
                         .arg(jsonString(item.key), jsonString(item.value)));
    // JSON has no NaN or infinity; such a price is written as null, which reads back as 0.
    const QString priceText
        = std::isfinite(price) ? shortestDecimal(price) : QStringLiteral("null");
    // Same field order as toMap, with openCashDrawer again only when true, and last.
    QList<std::pair<QString, QString>> fields = {
        {Key::ticketSize, jsonString(enumName(ticketSize))},
        {Key::printingIsEnabled, jsonBool(printingIsEnabled)},
        {Key::priceConditionIsActive, jsonBool(priceConditionIsActive)},
        {Key::price, priceText},
        {Key::logoImageIsActive, jsonBool(logoImageIsActive)},
        {Key::logoImageBytes, jsonBase64OrNull(logoImageBytes)},
        {Key::logoImageExtension, jsonStringOrNull(logoImageExtension)},
        {Key::storeNameImageIsActive, jsonBool(storeNameImageIsActive)},
        {Key::storeNameImageBytes, jsonBase64OrNull(storeNameImageBytes)},
        {Key::storeNameImageExtension, jsonStringOrNull(storeNameImageExtension)},
        {Key::thankImageIsActive, jsonBool(thankImageIsActive)},
        {Key::thankImageBytes, jsonBase64OrNull(thankImageBytes)},
        {Key::thankImageExtension, jsonStringOrNull(thankImageExtension)},
        {Key::otherData, QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']')},
    };
    if (openCashDrawer)
        fields.append({Key::openCashDrawer, jsonBool(true)});
    QStringList members;
    // Keys also pass through jsonString, so they are quoted the same way as values.
    for (const auto &[key, value] : fields)
        members.append(jsonString(key) + QLatin1Char(':') + value);
    return QLatin1Char('{') + members.join(QLatin1Char(',')) + QLatin1Char('}');
}

// Reads every scalar field first and checks the reader once after all of them. otherData is read
// next; each element must be an object and is read by its own fromMap, and the first bad element
// fails the whole setting.
Expected<TicketPaperSetting> TicketPaperSetting::fromMap(const QVariantMap &map)
{
    MapReader reader(map, recordName);
    TicketPaperSetting setting;

    // Any value that names no paper size reads as the narrow roll.
    const QVariant size = map.value(Key::ticketSize);
    setting.ticketSize = TicketSize::mm58;
    // A value that is not text (a number, null or missing) also falls back to mm58, without an
    // error.
    if (size.typeId() == QMetaType::QString)
        setting.ticketSize = enumFromName<TicketSize>(size.toString()).value_or(TicketSize::mm58);

    // The defaults passed here are printing on and every other switch off.
    setting.printingIsEnabled = reader.boolOr(Key::printingIsEnabled, true);
    setting.priceConditionIsActive = reader.boolOr(Key::priceConditionIsActive, false);
    setting.price = reader.lenientNumber(Key::price); // typed: a numeric text, else 0
    setting.logoImageIsActive = reader.boolOr(Key::logoImageIsActive, false);
    setting.logoImageBytes = readImageBytes(reader, Key::logoImageBytes);
    setting.logoImageExtension = reader.optionalText(Key::logoImageExtension);
    setting.storeNameImageIsActive = reader.boolOr(Key::storeNameImageIsActive, false);
    setting.storeNameImageBytes = readImageBytes(reader, Key::storeNameImageBytes);
    setting.storeNameImageExtension = reader.optionalText(Key::storeNameImageExtension);
    setting.thankImageIsActive = reader.boolOr(Key::thankImageIsActive, false);
    setting.thankImageBytes = readImageBytes(reader, Key::thankImageBytes);
    setting.thankImageExtension = reader.optionalText(Key::thankImageExtension);
    setting.openCashDrawer = reader.boolOr(Key::openCashDrawer, false);
    if (!reader.ok())
        return Expected<TicketPaperSetting>::failure(reader.error());

    // A missing or null otherData leaves the list empty; only a present value has to be a list.
    if (isAbsent(map.value(Key::otherData)))
        return setting;
    const QVariantList elements = reader.requiredList(Key::otherData);
    if (!reader.ok())
        return Expected<TicketPaperSetting>::failure(reader.error());
    for (const QVariant &element : elements) {
        // One element that is not an object fails the whole setting; nothing is skipped.
        if (element.typeId() != QMetaType::QVariantMap)
            return Expected<TicketPaperSetting>::failure(
                QStringLiteral("%1: an \"otherData\" element is not an object").arg(recordName));
        const Expected<OtherDataItem> item = OtherDataItem::fromMap(element.toMap());
        if (!item)
            return Expected<TicketPaperSetting>::failure(item.error());
        setting.otherData.append(*item);
    }
    return setting;
}

Expected<TicketPaperSetting> TicketPaperSetting::fromJson(const QString &json)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return Expected<TicketPaperSetting>::failure(
            QStringLiteral("%1 is not valid JSON: %2").arg(recordName, parseError.errorString()));
    // Valid JSON that is an array or a scalar is refused; only an object goes on to fromMap.
    if (!document.isObject())
        return Expected<TicketPaperSetting>::failure(
            QStringLiteral("%1 is not a JSON object").arg(recordName));
    return fromMap(document.object().toVariantMap());
}

QSize requiredImageSize(TicketImageType type)
{
    // The logo slot asks for 300 × 200 pixels, every other slot for 300 × 111.
    return type == TicketImageType::logo ? QSize(300, 200) : QSize(300, 111);
}

// Returns a message when the file is refused, and nothing when it is accepted or its size cannot
// be read; the caller decides what a refusal does. Example with a 372-dot paper: a 400 × 100
// picture is refused for its width, while 372 × 100 passes.
std::optional<QString> receiptImageProblem(const QByteArray &imageFile, TicketSize paper)
{
    if (imageFile.size() > maximumReceiptImageFileBytes)
        return QStringLiteral("a file of %1 bytes; at most %2 are taken")
            .arg(imageFile.size())
            .arg(maximumReceiptImageFileBytes);
    // The header gives the size: a picture far too large is never decoded.
    QBuffer buffer;
    buffer.setData(imageFile);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    // A header with no readable size passes here; decoding decides later and fails for an empty or
    // unknown file.
    if (!size.isValid())
        return std::nullopt;
    const int widthDots = PaperGeometry::of(paper).widthDots;
    if (size.width() > widthDots || size.height() > maximumReceiptImageHeight)
        return QStringLiteral("%1 x %2 pixels; the %3 paper takes at most %4 x %5")
            .arg(size.width())
            .arg(size.height())
            .arg(enumName(paper))
            .arg(widthDots)
            .arg(maximumReceiptImageHeight);
    return std::nullopt;
}

QString imageMimeTypeForFileName(const QString &fileName)
{
    if (fileName.endsWith(QLatin1StringView(".jpg"))
        || fileName.endsWith(QLatin1StringView(".jpeg")))
        return QStringLiteral("image/jpeg");
    if (fileName.endsWith(QLatin1StringView(".png")))
        return QStringLiteral("image/png");
    if (fileName.endsWith(QLatin1StringView(".gif")))
        return QStringLiteral("image/gif");
    return QStringLiteral("application/octet-stream");
}

namespace TicketPaperSettingPrefs {

// With no stored key, returns the default setting; a stored value that is not text, or not a valid
// setting, fails. Each slot holding bytes is rechecked against the setting's paper. A slot that
// does not fit is emptied and switched off, and reported in refused when a list is given. The
// stored text itself is left unchanged.
Expected<TicketPaperSetting> load(const PreferencesStore &store,
                                  QList<RefusedReceiptImage> *refused)
{
    if (!store.contains(PreferenceKeys::ticketPaperSetting))
        return TicketPaperSetting {};
    const std::optional<QString> text = store.getString(PreferenceKeys::ticketPaperSetting);
    if (!text)
        return Expected<TicketPaperSetting>::failure(
            QStringLiteral("The stored ticket paper setting is not a text"));
    Expected<TicketPaperSetting> setting = TicketPaperSetting::fromJson(*text);
    if (!setting)
        return setting;
    for (const TicketImageType type :
         {TicketImageType::logo, TicketImageType::storeName, TicketImageType::thankYou}) {
        const TicketPaperSetting::ImageSlot slot = setting->imageSlot(type);
        // Slots with no bytes are skipped even when switched on.
        if (!*slot.bytes)
            continue;
        const std::optional<QString> problem
            = receiptImageProblem(**slot.bytes, setting->ticketSize);
        if (!problem)
            continue;
        *slot.isActive = false;
        // Bytes and extension are cleared together, so the slot keeps no extension without a file.
        slot.bytes->reset();
        slot.extension->reset();
        if (refused)
            refused->append({type, *problem});
    }
    return setting;
}

bool save(const TicketPaperSetting &setting, PreferencesStore &store,
          TicketPaperSetting &programWide)
{
    // The dialog passes the program-wide record itself; assigning it to itself is harmless.
    programWide = setting;
    // programWide is updated even when the store refuses to write; the return value is the store's
    // result.
    return store.setString(PreferenceKeys::ticketPaperSetting, programWide.toJson());
}

} // namespace TicketPaperSettingPrefs

} // namespace Tillbook
