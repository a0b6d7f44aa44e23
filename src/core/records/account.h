#pragma once

#include <QString>

namespace Tillbook {

// The signed-in account as the account service reports it.
struct Account
{
    QString uid;
    QString email;
    bool emailVerified = false;

    bool operator==(const Account &) const = default;
};

} // namespace Tillbook
