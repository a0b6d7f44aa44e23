#include "product_draft.h"

#include "app_context.h"
#include "records/enum_names.h"
#include "records/map_values.h"
#include "session/clock.h"
#include "text/number_text.h"
#include "theme/app_colors.h"

#include <cmath>

namespace Tillbook {

namespace {

// A price as the editor stores it: digits with at most one point and at least one digit,
// finite. Nothing for a lone "." or a text so long it overflows.
std::optional<double> priceOf(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 0)
        return std::nullopt;
    return value;
}

} // namespace

ProductDraft ProductDraft::of(const Product &product)
{
    ProductDraft draft;
    draft.title = product.title;
    draft.unitName = enumName(product.unit);
    draft.buyPrice = shortestDecimal(product.buyPrice);
    draft.sellPrice = shortestDecimal(product.sellPrice);
    draft.barcode = product.barcode;
    draft.imageUrl = product.imageUrl;
    draft.isActive = product.isActive;
    return draft;
}

std::optional<AppStrings> checkProductDraft(const ProductDraft &draft)
{
    if (draft.title.trimmed().isEmpty() || draft.buyPrice.trimmed().isEmpty()
        || draft.sellPrice.trimmed().isEmpty() || draft.unitName == u"All"
        || !enumFromName<UnitType>(draft.unitName))
        return AppStrings::Product_required;
    const std::optional<double> buy = priceOf(draft.buyPrice);
    const std::optional<double> sell = priceOf(draft.sellPrice);
    if (!buy || !sell)
        return AppStrings::Product_required;
    if (*sell < *buy)
        return AppStrings::Sell_C;
    return std::nullopt;
}

QString newProductId(const Clock &clock)
{
    return u"P-" + QString::number(clock.currentMSecsSinceEpoch());
}

Product productOfDraft(const ProductDraft &draft, const QString &id,
                       const std::optional<Product> &edited, const Clock &clock)
{
    const QDateTime now = clock.currentDateTimeUtc();
    Product product;
    if (edited) {
        // Fields the editor does not show (description, category...) stay as they were.
        product = *edited;
        if (!product.dateTime.isValid())
            product.dateTime = now;
    } else {
        product.stock = 0.0;
        product.dateTime = now;
    }
    product.id = id;
    product.title = draft.title;
    product.unit = enumFromName<UnitType>(draft.unitName).value_or(UnitType::piece);
    product.buyPrice = priceOf(draft.buyPrice).value_or(0.0);
    product.sellPrice = priceOf(draft.sellPrice).value_or(0.0);
    product.barcode = draft.barcode.trimmed().isEmpty() ? QStringLiteral("none") : draft.barcode;
    product.imageUrl = draft.imageUrl;
    product.isActive = edited ? draft.isActive : true;
    product.hasExpiration = false;
    product.updatedAt = now;
    return product;
}

QCoro::Task<ProductSaveOutcome> saveProduct(AppContext &till, ProductDraft draft, QString id,
                                            std::optional<Product> edited)
{
    const Translator &t = till.translator;
    ProductSaveOutcome outcome;
    outcome.imageUrl = draft.imageUrl;
    const auto tellFailure = [&till, &t](AppStrings title, const QString &message, int ms) {
        till.notices.showNotice({t.trans(title), message, ms, AppColors::redColor()});
    };

    if (!draft.pickedBytes.isEmpty()) {
        QString address;
        auto uploading = till.pictures.uploadTheImage(
            draft.pickedMimeType, draft.pickedBytes, id,
            [&address](const QUrl &url) { address = url.toString(); });
        const Result uploaded = co_await uploading;
        if (uploaded.code != 0) {
            tellFailure(AppStrings::Error, uploaded.message, 4000);
            co_return outcome;
        }
        outcome.uploaded = true;
        outcome.imageUrl = address;
        draft.imageUrl = address;
    }

    const Product product = productOfDraft(draft, id, edited, till.clock);
    if (product.barcode != u"none") {
        for (const Product &other : std::as_const(till.session.products)) {
            // Only an edited product may keep its own barcode.
            const bool itself = edited && other.id == product.id;
            if (!itself && other.barcode == product.barcode) {
                tellFailure(AppStrings::Duplicate_Barcode,
                            other.title + u' ' + t.trans(AppStrings::same_bar_code) + u" ["
                                + product.barcode + u']',
                            2000);
                co_return outcome;
            }
        }
    }

    auto writing = edited ? till.productService.updateProductCloud(product)
                          : till.productService.addProductCloud(product);
    const Result written = co_await writing;
    if (written.code != 0) {
        tellFailure(AppStrings::Error, written.message, 4000);
        co_return outcome;
    }

    // One durable write that also refreshes products, allProducts and the page's list.
    auto storing = till.products.addOrUpdateProducts({product});
    const Result stored = co_await storing;
    if (stored.code != 0) {
        // The cloud has it: the next synchronisation brings it here, and a retry stores it.
        tellFailure(AppStrings::Error, stored.message, 4000);
        co_return outcome;
    }
    till.notices.showNotice({t.trans(edited ? AppStrings::Update_Success : AppStrings::Add_Success),
                             written.message, 2500, AppColors::greenColor()});
    outcome.saved = true;
    co_return outcome;
}

} // namespace Tillbook
