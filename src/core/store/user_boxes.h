#pragma once

#include "box_store.h"

#include <QCoroTask>

namespace Tillbook {

// The two boxes of one account in one project, named after its boxPrefix.
QString ticketBoxName(const QString &boxPrefix);
QString productBoxName(const QString &boxPrefix);

// Opens the ticket box and then the product box, unless already open. The success message
// tells of damage dropped from either (BoxStore::openBox).
QCoro::Task<Result> openUserBoxes(BoxStore &store, QString boxPrefix);
// Closes both boxes when open.
QCoro::Task<void> closeUserBoxes(BoxStore &store, QString boxPrefix);

} // namespace Tillbook
