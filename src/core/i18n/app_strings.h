/*
 * Defines the closed set of interface text keys once, as an X-macro list. The list is expanded
 * twice: once into the AppStrings enumerators and once into a matching array of their names as
 * text. Because both expansions come from the same list, the enumerators and their names cannot
 * fall out of step. A key's name is the JSON member AppLocalizations looks its text up under, and
 * a name that a language table lacks is shown as the name itself. Adding a key means one X(...)
 * line here, a member of that name in each language table, and a new number in the count check at
 * the end.
 */
#pragma once

#include "records/enum_names.h"

namespace Tillbook {

// Every text the interface shows is named by one of these keys and looked up in the table of
// the current language ("assets/languages/<code>.json", members named as the keys).
#define TILLBOOK_APP_STRINGS(X)        \
    X(ADD)                             \
    X(ADD_NEW_CASHIER)                 \
    X(ADD_PRODUCT)                     \
    X(Active)                          \
    X(Add_Filed)                       \
    X(Add_Success)                     \
    X(Added_successfully)              \
    X(All)                             \
    X(All_separate)                    \
    X(BITCOIN)                         \
    X(BUY)                             \
    X(Bar_code_none_valid)             \
    X(Bluetooth)                       \
    X(Bluetooth_not_enabled)           \
    X(Bluetooth_not_supported)         \
    X(CANCEL)                          \
    X(CODE_BAR)                        \
    X(Cable)                           \
    X(CanAddProduct)                   \
    X(CanBuy)                          \
    X(CanSell)                         \
    X(Cashier)                         \
    X(Checking_network)                \
    X(Custom_Ticket)                   \
    X(DH)                              \
    X(DINAR)                           \
    X(DIRHAM_UAE)                      \
    X(DOLAR)                           \
    X(Dashboard)                       \
    X(Data)                            \
    X(Data_Syncing_Successfully)       \
    X(Date_time)                       \
    X(Delete)                          \
    X(DownLoad_Products)               \
    X(DownLoad_Tickets_of)             \
    X(Download_Product_Filed)          \
    X(Download_Tickets)                \
    X(Download_Tickets_Filed)          \
    X(Download_User_Filed)             \
    X(DuplicatePartner)                \
    X(Duplicate_Barcode)               \
    X(EURO)                            \
    X(Email)                           \
    X(EmailIsRequired)                 \
    X(Error)                           \
    X(FRANC)                           \
    X(FROM)                            \
    X(Failed_to_load_paired)           \
    X(FeedBack)                        \
    X(FeedBackButton)                  \
    X(FeedBackDisc)                    \
    X(FeedBackHint)                    \
    X(FeedBackSave)                    \
    X(FeedBackWait)                    \
    X(Id)                              \
    X(InvalidEmail)                    \
    X(InvalidEmailFormat)              \
    X(LIRA)                            \
    X(Logo)                            \
    X(Logout)                          \
    X(Logout_Filed)                    \
    X(Low_stock)                       \
    X(MAD)                             \
    X(NAIRA)                           \
    X(NO)                              \
    X(NO_CASHIER_ADDED)                \
    X(NO_DATA_YET)                     \
    X(NO_PRODUCT_ADDED)                \
    X(NO_PRODUCT_FOUND)                \
    X(Name)                            \
    X(New_Cashier)                     \
    X(No_paired_printers)              \
    X(Not_Active)                      \
    X(Other_data)                      \
    X(PESO)                            \
    X(POUND)                           \
    X(P_Unite)                         \
    X(Paper_Size)                      \
    X(PasteUrl)                        \
    X(Permissions_Try_again)           \
    X(Picture_not_readable)            \
    X(Picture_too_large)               \
    X(Price_Condition)                 \
    X(Print)                           \
    X(Print_summary)                   \
    X(Printer_Connected)               \
    X(Printer_connected_Successfully)  \
    X(Printer_connection_failed)       \
    X(Printing_Status)                 \
    X(Product)                         \
    X(Product_required)                \
    X(Products_low_stock)              \
    X(Qte)                             \
    X(RAND)                            \
    X(REAL)                            \
    X(RIYAL)                           \
    X(RUBLE)                           \
    X(RUPEE)                           \
    X(Receipt_image_not_fit)           \
    X(Receipt_not_printed)             \
    X(SALE)                            \
    X(SCAN_PRODUCT)                    \
    X(SELECT_PRODUCT)                  \
    X(STATUS)                          \
    X(Sale)                            \
    X(Search)                          \
    X(Select_Technology)               \
    X(Select_printer)                  \
    X(Sell_C)                          \
    X(Settings_not_readable)           \
    X(Stock)                           \
    X(Store_Name)                      \
    X(Sync)                            \
    X(Syncing_Cashiers)                \
    X(Syncing_data)                    \
    X(TITLE)                           \
    X(TO)                              \
    X(TRYING_TO_CONNECT)               \
    X(T_Buy)                           \
    X(T_Price)                         \
    X(T_Profit)                        \
    X(T_Sale)                          \
    X(T_Ticket)                        \
    X(Tcp_Ip)                          \
    X(Tcp_soon)                        \
    X(Thank_you)                       \
    X(Ticket)                          \
    X(Timeout)                         \
    X(Total)                           \
    X(Try_Again)                       \
    X(Type)                            \
    X(UNITE)                           \
    X(UPDATE)                          \
    X(UpLoad_Tickets)                  \
    X(Update_Cashier_Info)             \
    X(Update_Filed)                    \
    X(Update_Product)                  \
    X(Update_Success)                  \
    X(Updated_successfully)            \
    X(WON)                             \
    X(YEN)                             \
    X(YES)                             \
    X(YUAN)                            \
    X(accountInactive)                 \
    X(admin)                           \
    X(ar)                              \
    X(back)                            \
    X(box)                             \
    X(businessName)                    \
    X(completed)                       \
    X(creatingProject)                 \
    X(doNotHaveAnAccount)              \
    X(emailConfirmation)               \
    X(emailConfirmationIsRequired)     \
    X(emailsDoNotMatch)                \
    X(en)                              \
    X(es)                              \
    X(finish)                          \
    X(forMoreInformationContact)       \
    X(forgottenPassword)               \
    X(fr)                              \
    X(from_list)                       \
    X(from_web)                        \
    X(image_from_web)                  \
    X(invited)                         \
    X(itWillTake5Seconds)              \
    X(kg)                              \
    X(last14Days)                      \
    X(last30Days)                      \
    X(last7Days)                       \
    X(lastMonth)                       \
    X(liter)                           \
    X(meter)                           \
    X(newProject)                      \
    X(next)                            \
    X(noProjectAddedTryToAddOne)       \
    X(not_found_any_installed_printer) \
    X(password)                        \
    X(passwordConfirmation)            \
    X(passwordConfirmationIsRequired)  \
    X(passwordIsRequired)              \
    X(passwordMustBeAtLeast)           \
    X(passwordMustContainAtLeastLow)   \
    X(passwordMustContainAtLeastNum)   \
    X(passwordMustContainAtLeastSpe)   \
    X(passwordMustContainAtLeastUpp)   \
    X(passwordsDoNotMatch)             \
    X(piece)                           \
    X(print_ticket)                    \
    X(projectCreatedSuccessfully)      \
    X(projectInactive)                 \
    X(projectList)                     \
    X(rememberMe)                      \
    X(reset)                           \
    X(same_bar_code)                   \
    X(select_file)                     \
    X(select_technology_printer)       \
    X(sentLink)                        \
    X(signIn)                          \
    X(signUp)                          \
    X(switch_Enable_Cashier)           \
    X(switch_Enable_Product)           \
    X(thisMonth)                       \
    X(thisWeek)                        \
    X(toSignInYouMust)                 \
    X(today)                           \
    X(verification)                    \
    X(want_delete_ticket)              \
    X(want_restore_ticket)             \
    X(want_to_LogOut)                  \
    X(weSentVerificationLink)          \
    X(whatIsYourBusinessName)          \
    X(yesterday)                       \
    X(youCanNotAccessToThisProject)

// Each enumerator's value is its position in the list, starting at 0 with ADD. Inserting or
// removing a line shifts the value of every key after it, so anything that keeps a key as a number
// rather than by name would read a different key afterwards.
enum class AppStrings {
// Expands each X(name) to "name,"; a trailing comma after the last enumerator is allowed in an
// enum body.
#define TILLBOOK_APP_STRING_ENUM(name) name,
    // Key spellings are case-sensitive and become enumerator identifiers as written. Sale and
    // SALE, for instance, are two distinct keys, each with its own table member.
    TILLBOOK_APP_STRINGS(TILLBOOK_APP_STRING_ENUM)
#undef TILLBOOK_APP_STRING_ENUM
};

// Gives the enum name traits for AppStrings: the type's own name and the spelling of every key,
// taken from the same list as the enumerators above.
template<>
struct EnumTraits<AppStrings>
{
    // The enum's name as text, spelled exactly as the C++ type.
    static constexpr std::string_view typeName = "AppStrings";
// Stringises each entry, so X(Sale) becomes the literal "Sale", the same spelling as the
// enumerator.
#define TILLBOOK_APP_STRING_NAME(name) #name,
    // Class template argument deduction makes this a std::array of const char pointers with one
    // element per key, in list order. So names[i] is the spelling of the key whose value is i.
    // Being constexpr, the table is fixed at compile time and needs no start-up work.
    static constexpr std::array names = {TILLBOOK_APP_STRINGS(TILLBOOK_APP_STRING_NAME)};
#undef TILLBOOK_APP_STRING_NAME
};

} // namespace Tillbook

// Stops the build whenever a key is added or removed without this number changing. Update the
// number together with the list and the language tables.
static_assert(Tillbook::enumCount<Tillbook::AppStrings>() == 214);
