/*
 * Translates menu and filter texts stored as fixed key names, such as a period, unit, printer
 * technology, language or currency, and leaves any other text as it is. A table from name to key
 * is built once; each call then looks the text up and passes a found key to the translator.
 */
#include "translate_text_menu.h"

#include "translator.h"

#include <QHash>

namespace Tillbook {

namespace {

const QHash<QString, AppStrings> &fixedTexts()
{
    // A static local filled by a lambda: the table is built on the first call and shared by every
    // later call.
    static const QHash<QString, AppStrings> texts = [] {
        const std::initializer_list<AppStrings> sameName
            = {// periods
               AppStrings::thisWeek, AppStrings::today, AppStrings::yesterday,
               AppStrings::last7Days, AppStrings::last14Days, AppStrings::last30Days,
               AppStrings::thisMonth, AppStrings::lastMonth,
               // selections
               AppStrings::All, AppStrings::All_separate, AppStrings::Low_stock, AppStrings::Active,
               AppStrings::Not_Active,
               // units
               AppStrings::kg, AppStrings::liter, AppStrings::piece, AppStrings::meter,
               AppStrings::box,
               // printer technologies
               AppStrings::Cable, AppStrings::Bluetooth, AppStrings::Tcp_Ip,
               AppStrings::Custom_Ticket, AppStrings::Select_Technology,
               // languages
               AppStrings::es, AppStrings::fr, AppStrings::ar, AppStrings::en,
               // currencies
               AppStrings::MAD, AppStrings::DOLAR, AppStrings::EURO, AppStrings::POUND,
               AppStrings::YEN, AppStrings::YUAN, AppStrings::RUPEE, AppStrings::RUBLE,
               AppStrings::WON, AppStrings::BITCOIN, AppStrings::DIRHAM_UAE, AppStrings::DINAR,
               AppStrings::RIYAL, AppStrings::LIRA, AppStrings::FRANC, AppStrings::PESO,
               AppStrings::REAL, AppStrings::RAND, AppStrings::NAIRA};
        QHash<QString, AppStrings> table;
        // Each key is found under its exact enum name. The match is case-sensitive, so "kg"
        // matches but "KG" does not.
        for (AppStrings key : sameName)
            table.insert(enumName(key), key);
        // The two operation names are stored capitalised but shown through the upper-case keys.
        table.insert(QStringLiteral("Sale"), AppStrings::SALE);
        // The text "Sale" is tied to SALE here even though a key spelled Sale exists, because Sale
        // is not in the list above.
        table.insert(QStringLiteral("Buy"), AppStrings::BUY);
        return table;
    }();
    return texts;
}

} // namespace

QString translateTextMenu(const QString &text, const Translator &translator)
{
    const auto found = fixedTexts().constFind(text);
    // For example, "liter" comes back as the translation of the liter key, while a product title
    // such as "Sugar" is returned unchanged.
    return found == fixedTexts().constEnd() ? text : translator.trans(*found);
}

} // namespace Tillbook
