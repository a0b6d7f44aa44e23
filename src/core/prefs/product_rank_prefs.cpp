#include "product_rank_prefs.h"

#include "preference_keys.h"
#include "preferences_store.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace Tillbook {

namespace {

std::optional<ProductRank> decodeRank(const QString &text, QString *error)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    const QJsonObject object = document.object();
    const QJsonValue id = object.value(QStringLiteral("id"));
    const QVariant rank = object.value(QStringLiteral("rank")).toVariant();
    if (!document.isObject() || !id.isString()
        || (rank.typeId() != QMetaType::LongLong && rank.typeId() != QMetaType::Int)) {
        if (error)
            *error = QStringLiteral("A saved product rank is not readable: %1").arg(text);
        return std::nullopt;
    }
    return ProductRank {id.toString(), rank.toLongLong()};
}

QString encodeRank(const ProductRank &rank)
{
    const QJsonObject object {{QStringLiteral("id"), rank.id}, {QStringLiteral("rank"), rank.rank}};
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

std::optional<QHash<QString, qint64>> savedProductRanks(const PreferencesStore &store,
                                                        QString *error)
{
    QHash<QString, qint64> ranks;
    const QStringList texts
        = store.getStringList(PreferenceKeys::productsRank).value_or(QStringList());
    for (const QString &text : texts) {
        const auto rank = decodeRank(text, error);
        if (!rank)
            return std::nullopt;
        ranks.insert(rank->id, rank->rank);
    }
    return ranks;
}

bool upRankProduct(PreferencesStore &store, const QString &productId, QString *error)
{
    bool decoded = true;
    const bool written
        = store.updateStringList(PreferenceKeys::productsRank, [&](QStringList &texts) {
              for (QString &text : texts) {
                  auto rank = decodeRank(text, error);
                  if (!rank) {
                      decoded = false;
                      return;
                  }
                  if (rank->id == productId) {
                      ++rank->rank;
                      text = encodeRank(*rank);
                      return;
                  }
              }
              texts.append(encodeRank({productId, 1}));
          });
    if (written || !decoded)
        return written && decoded;
    if (error)
        *error = store.lastError();
    return false;
}

} // namespace Tillbook
