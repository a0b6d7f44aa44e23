#pragma once

#include "store/box_key.h"
#include "store/box_value.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace Tillbook::Cli {

// The JSON forms "box dump" prints (described in README.md):
// - a key is its text or its integer;
// - a value is printed with its type name: "Ticket", "Product", "TicketItem", "OperationType",
//   "UnitType", "null", "int", "double", "bool", "string", "list" or "datetime";
// - records print their map form with every field present (absent ones as null) and every
//   date-time, "updatedAt" included, as ISO 8601 text;
// - an enumeration prints its value name, a date-time its ISO 8601 text;
// - a list prints every element as {"type": ..., "value": ...}, since elements may differ in
//   type and 1 (int) and 1.0 (double) must stay apart;
// - a real that is not finite prints as the text "NaN", "Infinity" or "-Infinity", which JSON
//   numbers cannot hold.
QString boxValueTypeName(const BoxValue &value);
QJsonValue boxValueToJson(const BoxValue &value);
QJsonObject typedBoxValueToJson(const BoxValue &value);
QJsonValue boxKeyToJson(const BoxKey &key);

} // namespace Tillbook::Cli
