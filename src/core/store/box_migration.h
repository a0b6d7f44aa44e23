#pragma once

#include <QList>
#include <QString>

namespace Tillbook {

// What moving one box from an old folder did, for the log.
struct BoxMove
{
    enum class Outcome {
        Moved,
        MovedUnderOtherName, // a box of that name was at the new place already: both are kept
        LeftInUse, // a running till holds its lock
        Failed,
    };
    QString name; // the box's name at the old place
    QString newName; // its name at the new place, once moved
    Outcome outcome = Outcome::Failed;
    QString message;
};

// Moves the till's boxes (`*_tickets` and `*_products`) from the folder an earlier version
// kept them in to `to`, each under its lock: a box a running till holds is left where it is.
// A frame file goes with its compaction file as opening would take them (a leftover compaction
// file beside its frame file is dropped; alone, it is the box). A box never replaces one at
// the new place: it then moves in as "<name>.from-documents[-N]". Every file is on disk at the
// new place before it leaves the old one. Other files of the old folder are not touched.
QList<BoxMove> moveBoxes(const QString &from, const QString &to);

} // namespace Tillbook
