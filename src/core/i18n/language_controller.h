#pragma once

#include "session/notifier.h"

#include <QString>

namespace Tillbook {

// The language the frames are shown in. Screens listen to currentLocale and rebuild; a code
// the program does not offer (such as "none") shows English.
class LanguageController
{
public:
    Notifier<QString> currentLocale {QStringLiteral("en")};

    void changeLanguage(const QString &languageCode) { currentLocale.setValue(languageCode); }
    bool isArabic() const { return currentLocale.value() == QLatin1StringView("ar"); }
};

} // namespace Tillbook
