/*
 * Looks texts up by key for the screens. trans() finds the table of the effective language, which
 * table() loads on first use and caches. When that table cannot load, trans() falls back to
 * fallback(), which can use the English table only after loadLoginTrans() has succeeded.
 */
#include "translator.h"

#include "session/session.h"

namespace Tillbook {

Translator::Translator(const Session &session)
    : m_session(session)
{ }

bool Translator::loadLoginTrans(QString *error)
{
    auto english = AppLocalizations::load(QStringLiteral("en"), error);
    if (!english)
        return false;
    m_englishFallback = std::move(*english);
    m_fallbackLoaded = true;
    return true;
}

QString Translator::effectiveLanguage() const
{
    // The locale is read on every call, so a language change applies to the next trans() with
    // nothing to reset.
    const QString &code = m_session.languageController.currentLocale.value();
    return AppLocalizations::isSupported(code) ? code : QStringLiteral("en");
}

const AppLocalizations *Translator::table(const QString &languageCode) const
{
    auto found = m_tables.find(languageCode);
    if (found == m_tables.end())
        found = m_tables.insert(languageCode, AppLocalizations::load(languageCode));
    return found->has_value() ? &found->value() : nullptr;
}

QString Translator::trans(AppStrings key) const
{
    const AppLocalizations *current = table(effectiveLanguage());
    if (!current)
        return fallback(key);
    std::optional<ProjectCurrency> currency;
    if (m_session.currentProject)
        currency = m_session.currentProject->projectCurrency;
    return current->t(key, currency);
}

QString Translator::fallback(AppStrings key) const
{
    const QString name = enumName(key);
    // Until loadLoginTrans() succeeds, the key's enum name is shown, so a screen never gets an
    // empty text.
    return m_fallbackLoaded ? m_englishFallback.text(name) : name;
}

} // namespace Tillbook
