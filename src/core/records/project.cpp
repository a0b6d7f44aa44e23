/*
 * Converts projects and memberships to and from cloud document maps, and renders a membership as
 * text. Both fromMap methods read through a MapReader and check it once at the end. Most keys have
 * fallbacks, so a map fails mainly when a key holds a value of the wrong type, or when a project's
 * createdAt is wrong. The currency is read beside the reader and never causes a failure.
 */
#include "project.h"

#include "iso8601.h"
#include "map_values.h"

namespace Tillbook {

namespace {

// Booleans are spelled out so toString shows "true" or "false".
QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

ProjectCurrency stringToProjectCurrency(QStringView text)
{
    // Letter case matters: "EURO" gives EURO, while "euro" or an unknown name gives DOLAR.
    return enumFromName<ProjectCurrency>(text).value_or(ProjectCurrency::DOLAR);
}

std::optional<Project> Project::fromMap(const QVariantMap &map, QString *error)
{
    MapReader reader(map, QStringLiteral("Project"));
    Project project;
    project.id = reader.textOr(QStringLiteral("id"), {});
    project.email = reader.textOr(QStringLiteral("email"), {});
    project.ownerName = reader.textOr(QStringLiteral("ownerName"), {});
    project.phoneNumber = reader.textOr(QStringLiteral("phoneNumber"), {});
    project.address = reader.textOr(QStringLiteral("address"), {});
    project.businessTitle = reader.textOr(QStringLiteral("businessTitle"), {});
    // The only project key with no fallback; toMap writes it as ISO 8601 text for this reader.
    project.createdAt = reader.requiredIsoDateTime(QStringLiteral("createdAt"));
    project.isActive = reader.boolOr(QStringLiteral("isActive"), false);
    // An unknown or missing currency is never an error: it reads as DOLAR.
    const QVariant currency = map.value(QStringLiteral("projectCurrency"));
    // Only a text value is looked up: a number or null here gives DOLAR without touching the
    // reader, so the currency never fails the project.
    project.projectCurrency = currency.typeId() == QMetaType::QString
        ? stringToProjectCurrency(currency.toString())
        : ProjectCurrency::DOLAR;
    if (!reader.ok()) {
        reportError(error, reader.error());
        return std::nullopt;
    }
    return project;
}

QVariantMap Project::toMap() const
{
    return {
        {QStringLiteral("id"), id},
        {QStringLiteral("email"), email},
        {QStringLiteral("ownerName"), ownerName},
        {QStringLiteral("phoneNumber"), phoneNumber},
        {QStringLiteral("address"), address},
        {QStringLiteral("businessTitle"), businessTitle},
        {QStringLiteral("createdAt"), toIso8601(createdAt)},
        {QStringLiteral("isActive"), isActive},
        {QStringLiteral("projectCurrency"), enumName(projectCurrency)},
    };
}

std::optional<UserProject> UserProject::fromMap(const QVariantMap &map, QString *error)
{
    MapReader reader(map, QStringLiteral("UserProject"));
    UserProject membership;
    membership.id = reader.textOr(QStringLiteral("id"), {});
    membership.userId = reader.textOr(QStringLiteral("userId"), {});
    membership.userEmail = reader.textOr(QStringLiteral("userEmail"), {});
    membership.projectId = reader.textOr(QStringLiteral("projectId"), {});
    // These fallbacks equal the field defaults in UserProject, so an empty map reads as a
    // default-constructed membership with empty texts.
    membership.isActive = reader.boolOr(QStringLiteral("isActive"), true);
    membership.isAdmin = reader.boolOr(QStringLiteral("isAdmin"), false);
    membership.canAddProduct = reader.boolOr(QStringLiteral("canAddProduct"), true);
    membership.canSell = reader.boolOr(QStringLiteral("canSell"), true);
    membership.canBuy = reader.boolOr(QStringLiteral("canBuy"), true);
    if (!reader.ok()) {
        reportError(error, reader.error());
        return std::nullopt;
    }
    return membership;
}

QVariantMap UserProject::toMap() const
{
    return {
        {QStringLiteral("id"), id},
        {QStringLiteral("userId"), userId},
        {QStringLiteral("userEmail"), userEmail},
        {QStringLiteral("projectId"), projectId},
        {QStringLiteral("isActive"), isActive},
        {QStringLiteral("isAdmin"), isAdmin},
        {QStringLiteral("canAddProduct"), canAddProduct},
        {QStringLiteral("canSell"), canSell},
        {QStringLiteral("canBuy"), canBuy},
    };
}

// A one-line text naming every field: id, userEmail and userId first, then projectId and the five
// flags, each spelled out by boolText.
QString UserProject::toString() const
{
    return u"UserProject(id: " + id + u" ,userEmail: " + userEmail + u" ,userId: " + userId
        + u", projectId: " + projectId + u", isActive: " + boolText(isActive) + u", isAdmin: "
        + boolText(isAdmin) + u", canAddProduct: " + boolText(canAddProduct) + u", canSell: "
        + boolText(canSell) + u", canBuy: " + boolText(canBuy) + u")";
}

} // namespace Tillbook
