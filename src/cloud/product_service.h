#pragma once

#include "cloud_service_course.h"
#include "records/product.h"

#include <functional>

namespace Tillbook {

class AppPreferences;

// Carries the open project's products between this device and the cloud copy
// (PROJECTS_PRODUCTS/{projectId}/DATA). Every operation ends with a Result: code 0, or -1 with
// the reason.
class ProductService
{
public:
    // Stores what a download brought; the download waits for it, and a failure here fails the
    // download before its time is saved, so nothing is skipped by the next one.
    using Receiver = std::function<QCoro::Task<Result>(QList<Product>)>;

    ProductService(CloudBackend backend, Session &session, AppPreferences &preferences,
                   const Translator &translator, CloudTimeLimits limits = {});

    QCoro::Task<Result> addProductCloud(Product product);
    // Fails when the product has no cloud document yet.
    QCoro::Task<Result> updateProductCloud(Product product);
    // Writes the products in one atomic batch of at most DocumentStore::maxBatchWrites: the
    // cloud keeps all of them or none.
    QCoro::Task<Result> addProductsCloud(QList<Product> products);
    // Every product of the project; the receiver gets them before the download time is stored.
    QCoro::Task<Result> getAllProductsCloud(Receiver receiver);
    // The products written after `cutOff`, oldest write first.
    QCoro::Task<Result> getNewProductsCloud(QDateTime cutOff, Receiver receiver);

private:
    QCoro::Task<Result> write(Product product, bool update);
    QCoro::Task<Result> download(std::optional<QDateTime> cutOff, Receiver receiver);

    CloudServiceCourse m_course;
    AppPreferences &m_preferences;
};

} // namespace Tillbook
