#pragma once

#include "enum_names.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace Tillbook {

enum class ProjectCurrency {
    MAD,
    DOLAR,
    EURO,
    POUND,
    YEN,
    YUAN,
    RUPEE,
    RUBLE,
    WON,
    BITCOIN,
    DIRHAM_UAE,
    DINAR,
    RIYAL,
    LIRA,
    FRANC,
    PESO,
    REAL,
    RAND,
    NAIRA,
};

template<>
struct EnumTraits<ProjectCurrency>
{
    static constexpr std::string_view typeName = "ProjectCurrency";
    static constexpr std::array<std::string_view, 19> names
        = {"MAD",   "DOLAR", "EURO",    "POUND",      "YEN",   "YUAN",  "RUPEE",
           "RUBLE", "WON",   "BITCOIN", "DIRHAM_UAE", "DINAR", "RIYAL", "LIRA",
           "FRANC", "PESO",  "REAL",    "RAND",       "NAIRA"};
};

// The currency whose value name equals `text` (case-sensitive); DOLAR when none does.
ProjectCurrency stringToProjectCurrency(QStringView text);

// One business: the unit that separates products, tickets and memberships.
struct Project
{
    QString id;
    QString email;
    QString ownerName;
    QString phoneNumber;
    QString address;
    QString businessTitle;
    QDateTime createdAt;
    bool isActive = false;
    ProjectCurrency projectCurrency = ProjectCurrency::DOLAR;

    static std::optional<Project> fromMap(const QVariantMap &map, QString *error = nullptr);
    QVariantMap toMap() const;

    bool operator==(const Project &) const = default;
};

// The membership of one account in one project, with its rights.
struct UserProject
{
    QString id;
    QString userId;
    QString userEmail;
    QString projectId;
    bool isActive = true;
    bool isAdmin = false;
    bool canAddProduct = true;
    bool canSell = true;
    bool canBuy = true;

    // Absent texts read as "", an absent isAdmin as false and the other absent rights as true.
    // Fails only when a key holds a value of the wrong type.
    static std::optional<UserProject> fromMap(const QVariantMap &map, QString *error = nullptr);
    QVariantMap toMap() const;
    QString toString() const;

    bool operator==(const UserProject &) const = default;
};

} // namespace Tillbook
