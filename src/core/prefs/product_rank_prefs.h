#pragma once

#include <QHash>
#include <QString>

#include <optional>

namespace Tillbook {

class PreferencesStore;

// How often a product was put on a ticket; the most used products are offered first.
struct ProductRank
{
    QString id;
    qint64 rank = 0;
};

// The saved ranks by product id (a later entry for the same id wins). Fails, with a message,
// when an entry is not a JSON object with a text "id" and an integer "rank".
std::optional<QHash<QString, qint64>> savedProductRanks(const PreferencesStore &store,
                                                        QString *error = nullptr);

// Adds one rank point to a product, appending it with rank 1 when it has none yet. Returns
// false when the list cannot be decoded or written (`error` says why).
bool upRankProduct(PreferencesStore &store, const QString &productId, QString *error = nullptr);
// The same for each id of the list (an id listed twice gains two points), in one write.
bool upRankProducts(PreferencesStore &store, const QStringList &productIds,
                    QString *error = nullptr);

} // namespace Tillbook
