#pragma once

#include "records/account.h"

#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace Tillbook {

// Who may read and write which cloud document. The same rules are written for Firestore and
// Storage in firebase/*.rules; this is the embedded backend's copy of them. In short: nothing
// but feedback without an account whose e-mail is verified; a project's data only for its
// active members, found through the project's member index under the caller's e-mail; a
// project's settings read by its members and owner, never given another owner or switched on
// or off by a client; products written by administrators and members allowed to add them;
// each member's tickets written by that member only and read by that member and the
// project's administrators; products and tickets only in their record's form, with the
// server's time of the write; memberships and their indexes written by administrators, but
// never the owner's, or by the owner of a project for their own first membership; a member
// may only bind their own user id; feedback only created.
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

    // Whether `caller` may store a product picture of `size` bytes and media type
    // `contentType` at `objectPath`: an image of at most maximumPictureBytes.
    static bool allowsObjectWrite(const std::optional<Account> &caller, const QString &objectPath,
                                  qint64 size, const QString &contentType, const Reader &read);

    // A shrunk picture is about 40 KB; this is the most the cloud takes.
    static constexpr qint64 maximumPictureBytes = 5 * 1024 * 1024;
};

} // namespace Tillbook
