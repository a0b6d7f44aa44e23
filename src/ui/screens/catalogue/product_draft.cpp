/*
 * saveProduct runs each step of a save in turn: picture upload, barcode check, cloud write, then
 * local store. Each step is awaited and the first failure ends the save with a red notice. The
 * outcome records how far it got, so the uploaded picture's address and the upload itself survive
 * a later failure.
 */
#include "product_draft.h"

#include "app_context.h"
#include "records/enum_names.h"
#include "records/map_values.h"
#include "session/clock.h"
#include "theme/app_colors.h"

namespace Tillbook {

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
        // The uploaded address arrives through this callback, not through the Result.
        auto uploading = till.pictures.uploadTheImage(
            draft.pickedMimeType, draft.pickedBytes, id,
            [&address](const QUrl &url) { address = url.toString(); });
        const Result uploaded = co_await uploading;
        if (uploaded.code != 0) {
            tellFailure(AppStrings::Error, uploaded.message, 4000);
            co_return outcome;
        }
        // Set before the later steps so a failing write still tells the editor the bytes need not
        // go up again.
        outcome.uploaded = true;
        outcome.imageUrl = address;
        draft.imageUrl = address;
    }

    const Product product = productOfDraft(draft, id, edited, till.clock);
    // The barcode "none" is exempt from the check, so any number of products can carry it.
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
    // The success notice carries the cloud write's message.
    till.notices.showNotice({t.trans(edited ? AppStrings::Update_Success : AppStrings::Add_Success),
                             written.message, 2500, AppColors::greenColor()});
    outcome.saved = true;
    co_return outcome;
}

} // namespace Tillbook
