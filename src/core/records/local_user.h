#pragma once

#include <QString>

namespace Tillbook {

// The signed-in account as kept while a project is open.
struct LocalUser
{
    QString uid;
    QString name;

    bool operator==(const LocalUser &) const = default;
};

} // namespace Tillbook
