#pragma once

#include <QString>

namespace Tillbook::PreferenceKeys {

// Keys shared by every account and project on the machine.
inline const QString language = QStringLiteral("language");
inline const QString theme = QStringLiteral("theme");
inline const QString ticketPaperSetting = QStringLiteral("ticket_paper_setting");
inline const QString printerTechnologyName = QStringLiteral("printer_technology_name");
inline const QString printerCableName = QStringLiteral("printer_cable_name");
inline const QString printerBluetoothAddress = QStringLiteral("printer_bluetooth_address");
inline const QString printerBluetoothName = QStringLiteral("printer_bluetooth_name");
// The network printers the user added (one JSON object each) and the name of the chosen one.
inline const QString printerNetworkList = QStringLiteral("printer_network_list");
inline const QString printerNetworkName = QStringLiteral("printer_network_name");
inline const QString username = QStringLiteral("username");
// Kept in the credential store, never in the preferences file.
inline const QString password = QStringLiteral("password");
inline const QString isChecked = QStringLiteral("isChecked");
inline const QString allUsers = QStringLiteral("ALL_USERS");
inline const QString productsRank = QStringLiteral("products_rank");

// Keys of one account in one project: boxPrefix + suffix.
inline QString lastDownloadProducts(const QString &boxPrefix)
{
    return boxPrefix + QStringLiteral("_last_download_products");
}
inline QString lastDownloadTickets(const QString &boxPrefix)
{
    return boxPrefix + QStringLiteral("_last_download_tickets");
}
inline QString failedTickets(const QString &boxPrefix)
{
    return boxPrefix + QStringLiteral("_failed_tickets");
}

} // namespace Tillbook::PreferenceKeys
