#pragma once

#include "app_localizations.h"

#include <QHash>
#include <QString>

namespace Tillbook {

class Session;

// Looks texts up for the screens: the table of the current locale (English for a language
// the program does not offer), with the English fallback table behind it.
class Translator
{
public:
    explicit Translator(const Session &session);

    // Loads the English fallback table; start-up cannot go on without it.
    bool loadLoginTrans(QString *error = nullptr);

    // The text of a key in the current language, the currency label following the project.
    QString trans(AppStrings key) const;
    // The English fallback text of a key, or its name; no currency substitution.
    QString fallback(AppStrings key) const;

    // The language whose table trans() reads: the current locale when offered, else "en".
    QString effectiveLanguage() const;

private:
    const AppLocalizations *table(const QString &languageCode) const;

    const Session &m_session;
    AppLocalizations m_englishFallback;
    bool m_fallbackLoaded = false;
    mutable QHash<QString, std::optional<AppLocalizations>> m_tables;
};

} // namespace Tillbook
