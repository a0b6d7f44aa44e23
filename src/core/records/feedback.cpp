/*
 * Builds the map form of a feedback message, its date written as ISO 8601 text by toIso8601.
 */
#include "feedback.h"

#include "iso8601.h"

namespace Tillbook {

QVariantMap FeedbackModel::toMap() const
{
    return {
        {QStringLiteral("id"), id},
        {QStringLiteral("idProject"), idProject},
        {QStringLiteral("idUser"), idUser},
        {QStringLiteral("message"), message},
        {QStringLiteral("date"), toIso8601(date)},
    };
}

} // namespace Tillbook
