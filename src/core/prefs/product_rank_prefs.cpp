/*
 * Keeps per-product usage counts as a string list under the productsRank preference, each entry a
 * compact JSON object with a text "id" and an integer "rank". savedProductRanks decodes the whole
 * list into a hash. upRankProducts edits the list inside one updateStringList call, so any number
 * of ids costs one write. One undecodable entry makes either function fail.
 */
#include "product_rank_prefs.h"

#include "preference_keys.h"
#include "preferences_store.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace Tillbook {

namespace {

std::optional<ProductRank> decodeRank(const QString &text, QString *error)
{
    // Text that is not JSON gives an empty document, whose empty object fails the checks below.
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    const QJsonObject object = document.object();
    const QJsonValue id = object.value(QStringLiteral("id"));
    // The rank must come out as an integer variant: 2.5 or the text "2" is refused.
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
        // insert overwrites, so with two entries for one id the later rank ends in the hash.
        ranks.insert(rank->id, rank->rank);
    }
    return ranks;
}

bool upRankProduct(PreferencesStore &store, const QString &productId, QString *error)
{
    return upRankProducts(store, {productId}, error);
}

bool upRankProducts(PreferencesStore &store, const QStringList &productIds, QString *error)
{
    bool decoded = true;
    const bool written
        = store.updateStringList(PreferenceKeys::productsRank, [&](QStringList &texts) {
              // Every entry is decoded before any change, so a bad entry stops the edit with the
              // list untouched.
              QHash<QString, qsizetype> entries;
              for (qsizetype index = 0; index < texts.size(); ++index) {
                  const auto rank = decodeRank(texts[index], error);
                  if (!rank) {
                      decoded = false;
                      return;
                  }
                  // The first entry of an id is the one that gains, as it always was.
                  if (!entries.contains(rank->id))
                      entries.insert(rank->id, index);
              }
              for (const QString &productId : productIds) {
                  if (const auto found = entries.constFind(productId); found != entries.cend()) {
                      // This entry already decoded in the loop above, so the dereference holds a
                      // value.
                      auto rank = decodeRank(texts[*found], error);
                      ++rank->rank;
                      texts[*found] = encodeRank(*rank);
                  } else {
                      // Recording the new index makes a repeated id add to this new entry: ["a",
                      // "a"] on an empty list gives one entry with rank 2.
                      entries.insert(productId, texts.size());
                      texts.append(encodeRank({productId, 1}));
                  }
              }
          });
    // A decode failure returns false with decodeRank's message even if the unchanged list was
    // written back; a write failure returns false with the store's lastError; otherwise true.
    if (written || !decoded)
        return written && decoded;
    if (error)
        *error = store.lastError();
    return false;
}

} // namespace Tillbook
