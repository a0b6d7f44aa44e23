/*
 * Turns product writes and downloads into document-store calls run through m_course, which
 * supplies the project id, the time limits and the translated texts, and turns a failure into a
 * Result. Each operation builds its document path from the project id, hands a call or a download
 * to m_course, and maps the outcome onto a Result whose messages start with the operation's
 * prefix. Downloads first pass their records to the receiver. Only after that is the next cut-off
 * saved in the preferences.
 */
#include "product_service.h"

#include "cloud_path.h"
#include "prefs/app_preferences.h"
#include "session/session.h"

namespace Tillbook {

ProductService::ProductService(CloudBackend backend, Session &session, AppPreferences &preferences,
                               const Translator &translator, CloudTimeLimits limits)
    : m_course(backend, session, translator, limits)
    , m_preferences(preferences)
{ }

QCoro::Task<Result> ProductService::addProductCloud(Product product)
{
    auto writing = write(std::move(product), false);
    co_return co_await writing;
}

QCoro::Task<Result> ProductService::updateProductCloud(Product product)
{
    auto writing = write(std::move(product), true);
    co_return co_await writing;
}

QCoro::Task<Result> ProductService::addProductsCloud(QList<Product> products)
{
    const QString prefix = QStringLiteral("Failed to add products: ");
    const auto projectId = m_course.projectId(prefix);
    if (const Result *refused = std::get_if<Result>(&projectId))
        co_return *refused;
    DocumentWrites writes;
    writes.reserve(products.size());
    // Paths are built for every product before anything is sent. If one product's path is refused,
    // the whole batch fails and the cloud receives nothing.
    for (const Product &product : std::as_const(products)) {
        const auto path
            = CloudPath::product(std::get<QString>(projectId), product.id.value_or(QString()));
        if (!path)
            co_return Result::error(prefix + path.error());
        writes.append({*path, product.toMap()});
    }
    // The writes are captured by value, so the call owns them for as long as m_course keeps it.
    CloudServiceCourse::Call<QDateTime> call = [writes](DocumentStore &store) {
        return store.setDocuments(writes);
    };
    // A batch carries many documents: it gets the time a download gets.
    auto running = m_course.run(std::move(call), m_course.limits().download, prefix);
    const auto outcome = co_await running;
    if (const Result *failed = std::get_if<Result>(&outcome))
        co_return *failed;
    co_return Result::success(m_course.text(AppStrings::Added_successfully));
}

QCoro::Task<Result> ProductService::getAllProductsCloud(Receiver receiver)
{
    auto downloading = download(std::nullopt, std::move(receiver));
    co_return co_await downloading;
}

QCoro::Task<Result> ProductService::getNewProductsCloud(QDateTime cutOff, Receiver receiver)
{
    auto downloading = download(cutOff, std::move(receiver));
    co_return co_await downloading;
}

// `update` picks updateDocument, otherwise setDocument. The prefix and the success text follow the
// same choice.
QCoro::Task<Result> ProductService::write(Product product, bool update)
{
    const QString prefix = update ? QStringLiteral("Failed to updated product: ")
                                  : QStringLiteral("Failed to add product: ");
    const auto projectId = m_course.projectId(prefix);
    if (const Result *refused = std::get_if<Result>(&projectId))
        co_return *refused;
    const auto path
        = CloudPath::product(std::get<QString>(projectId), product.id.value_or(QString()));
    if (!path)
        co_return Result::error(prefix + path.error());
    const QString documentPath = *path;
    const QVariantMap fields = product.toMap();
    CloudServiceCourse::Call<QDateTime> call
        = [documentPath, fields, update](DocumentStore &store) {
              return update ? store.updateDocument(documentPath, fields)
                            : store.setDocument(documentPath, fields);
          };
    auto running = m_course.run(std::move(call), m_course.limits().write, prefix);
    const auto outcome = co_await running;
    if (const Result *failed = std::get_if<Result>(&outcome))
        co_return *failed;
    co_return Result::success(
        m_course.text(update ? AppStrings::Updated_successfully : AppStrings::Added_successfully));
}

// A cut-off asks only for products written after it. std::nullopt asks for every product of the
// project.
QCoro::Task<Result> ProductService::download(std::optional<QDateTime> cutOff, Receiver receiver)
{
    const QString prefix = cutOff ? QStringLiteral("Failed to Async products: ")
                                  : QStringLiteral("Failed to download product: ");
    const auto projectId = m_course.projectId(prefix);
    if (const Result *refused = std::get_if<Result>(&projectId))
        co_return *refused;
    const auto path = CloudPath::products(std::get<QString>(projectId));
    if (!path)
        co_return Result::error(prefix + path.error());
    auto downloading = m_course.download<Product>(*path, cutOff, prefix);
    auto outcome = co_await downloading;
    if (const Result *failed = std::get_if<Result>(&outcome))
        co_return *failed;
    // Only the Downloaded alternative can remain here, because a Result was returned above.
    auto &downloaded = std::get<CloudServiceCourse::Downloaded<Product>>(outcome);
    // The records are stored first; the time is saved only once they are.
    auto receiving = receiver(std::move(downloaded.records));
    const Result received = co_await receiving;
    // A receiver failure returns before the cut-off is saved, so the next download asks again for
    // these records.
    if (received.code != 0)
        co_return Result::error(prefix + received.message);
    // A failed save only warns. The records are already stored, so the download still succeeds;
    // the older cut-off stays, and the next incremental download fetches these products again.
    if (!m_preferences.saveLastDownloadTimeProduct(m_course.session().boxPrefix,
                                                   downloaded.nextCutOff))
        qWarning("The product download time could not be saved; the next download repeats more");
    co_return Result::success(cutOff ? QStringLiteral("Products Async successfully")
                                     : QStringLiteral("Product Downloaded successfully"));
}

} // namespace Tillbook
