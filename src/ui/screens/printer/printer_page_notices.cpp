/*
 * Turns a test-page Result into one notice: on success, a green notice for 1500 ms; otherwise, a
 * red unreachable notice for 4000 ms whose text is the result's message.
 */
#include "printer_page_notices.h"

#include "app_context.h"

namespace Tillbook {

void tellTestPageResult(AppContext &till, const Result &result)
{
    const Translator &t = till.translator;
    if (result.isSuccess()) {
        till.notices.showNotice({t.trans(AppStrings::Printer_Connected),
                                 t.trans(AppStrings::Test_page_printed), 1500,
                                 AppColors::greenColor()});
        return;
    }
    till.notices.showNotice(
        {t.trans(AppStrings::Printer_unreachable), result.message, 4000, AppColors::redColor()});
}

} // namespace Tillbook
