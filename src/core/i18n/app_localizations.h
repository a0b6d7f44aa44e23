#pragma once

#include "app_strings.h"
#include "records/project.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace Tillbook {

// One language's translation table: key name to text.
class AppLocalizations
{
public:
    // The languages the interface offers, in this order.
    static const QStringList &supportedLanguages();
    static bool isSupported(const QString &languageCode);
    // A language's name in that language ("Français"), as language choices show it: a reader
    // finds their own language whatever the interface is in.
    static QString ownName(const QString &languageCode);
    // The resource path of a language's table: ":/assets/languages/<code>.json".
    static QString assetPath(const QString &languageCode);

    // Loads the table of a language from its asset. Fails, with a message, when the asset
    // is missing or is not a JSON object.
    static std::optional<AppLocalizations> load(const QString &languageCode,
                                                QString *error = nullptr);
    // Reads a table from JSON bytes: one object whose members are key names; a member that is
    // not a text is kept as its JSON text form.
    static std::optional<AppLocalizations>
    fromJson(const QString &languageCode, const QByteArray &json, QString *error = nullptr);

    AppLocalizations() = default;
    AppLocalizations(QString languageCode, QHash<QString, QString> texts);

    const QString &languageCode() const { return m_languageCode; }
    bool contains(const QString &name) const { return m_texts.contains(name); }

    // The text of a key; the key `DH` is looked up under the project's currency name, so the
    // currency label follows the project. A name the table lacks is returned as it stands.
    QString t(AppStrings key, std::optional<ProjectCurrency> currency) const;
    // The text stored under a name, or the name itself.
    QString text(const QString &name) const;

private:
    QString m_languageCode;
    QHash<QString, QString> m_texts;
};

} // namespace Tillbook
