#pragma once

#include <QString>

namespace Tillbook {

// What every cloud and account operation answers: code 0 for success, anything else for a
// failure, and a message the caller shows to the user.
struct Result
{
    int code = 0;
    QString message;

    static Result success(const QString &message) { return {0, message}; }
    static Result error(const QString &message, int code = -1) { return {code, message}; }

    bool isSuccess() const { return code == 0; }

    bool operator==(const Result &) const = default;
};

} // namespace Tillbook
