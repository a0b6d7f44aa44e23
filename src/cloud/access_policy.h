#pragma once

#include "records/account.h"

#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace Tillbook {

// Who may read and write which cloud document. The same rules are written for Firestore and
// Storage in firebase/*.rules; this is the embedded backend's copy of them. In short: nothing
// without an account; a project's data only for its active members, found through the
// project's member index under the caller's e-mail; products written by administrators and
// members allowed to add them; each member's tickets written by that member only and read by
// that member and the project's administrators; memberships and their indexes written by administrators, or by the owner of
// a project for their own first membership; a member may only bind their own user id;
// feedback only created.
class AccessPolicy
{
public:
    enum class Access { Read, List, Create, Update };

    // Reads a stored document's fields by path; nothing when it does not exist.
    using Reader = std::function<std::optional<QVariantMap>(const QString &documentPath)>;

    // Whether `caller` may do `access` on `path` (a document, or a collection for List).
    // `stored` holds the document as it is (Read, Update), `incoming` the fields to be written
    // (Create, Update).
    static bool allows(const std::optional<Account> &caller, Access access, const QString &path,
                       const QVariantMap &stored, const QVariantMap &incoming, const Reader &read);

    // Whether `caller` may store a product picture at `objectPath`.
    static bool allowsObjectWrite(const std::optional<Account> &caller, const QString &objectPath,
                                  const Reader &read);
};

} // namespace Tillbook
