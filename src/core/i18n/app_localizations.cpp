/*
 * Loads one language's key-to-text table from a bundled JSON resource and answers lookups from it.
 * load opens the resource that assetPath names and hands the bytes to fromJson, which flattens
 * every member to a string. t and text then read that table and fall back to the key's own name,
 * so a missing translation shows the raw key instead of failing.
 */
#include "app_localizations.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace Tillbook {

const QStringList &AppLocalizations::supportedLanguages()
{
    static const QStringList languages
        = {QStringLiteral("en"), QStringLiteral("ar"), QStringLiteral("fr"), QStringLiteral("es")};
    return languages;
}

bool AppLocalizations::isSupported(const QString &languageCode)
{
    return supportedLanguages().contains(languageCode);
}

QString AppLocalizations::ownName(const QString &languageCode)
{
    static const QHash<QString, QString> names
        = {{QStringLiteral("en"), QStringLiteral("English")},
           {QStringLiteral("ar"), QStringLiteral("العربية")},
           {QStringLiteral("fr"), QStringLiteral("Français")},
           {QStringLiteral("es"), QStringLiteral("Español")}};
    // A code outside the four listed comes back unchanged, so "de" is shown as "de".
    return names.value(languageCode, languageCode);
}

QString AppLocalizations::assetPath(const QString &languageCode)
{
    return QStringLiteral(":/assets/languages/") + languageCode + QStringLiteral(".json");
}

AppLocalizations::AppLocalizations(QString languageCode, QHash<QString, QString> texts)
    : m_languageCode(std::move(languageCode))
    , m_texts(std::move(texts))
{ }

std::optional<AppLocalizations> AppLocalizations::load(const QString &languageCode, QString *error)
{
    QFile file(assetPath(languageCode));
    // A missing resource fails here instead of giving an empty table; the message names the path
    // and the reason Qt reports.
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Cannot read the language table %1: %2")
                         .arg(file.fileName(), file.errorString());
        return std::nullopt;
    }
    return fromJson(languageCode, file.readAll(), error);
}

std::optional<AppLocalizations> AppLocalizations::fromJson(const QString &languageCode,
                                                           const QByteArray &json, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    // A document that parses but whose top level is not an object, such as an array, is refused as
    // well.
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        if (error)
            *error = QStringLiteral("The language table \"%1\" is not a JSON object: %2")
                         .arg(languageCode, parseError.errorString());
        return std::nullopt;
    }
    QHash<QString, QString> texts;
    const QJsonObject object = document.object();
    for (auto member = object.begin(); member != object.end(); ++member) {
        const QJsonValue value = member.value();
        if (value.isString()) {
            texts.insert(member.key(), value.toString());
        } else if (value.isArray() || value.isObject()) {
            const QJsonDocument nested = value.isArray() ? QJsonDocument(value.toArray())
                                                         : QJsonDocument(value.toObject());
            texts.insert(member.key(), QString::fromUtf8(nested.toJson(QJsonDocument::Compact)));
        } else if (value.isNull()) {
            texts.insert(member.key(), QStringLiteral("null"));
        } else {
            // What reaches this branch are numbers and booleans, stored in text form: true becomes
            // "true" and 3 becomes "3".
            texts.insert(member.key(), value.toVariant().toString());
        }
    }
    return AppLocalizations(languageCode, std::move(texts));
}

QString AppLocalizations::t(AppStrings key, std::optional<ProjectCurrency> currency) const
{
    // With no currency given, DH is looked up under its own name "DH".
    if (key == AppStrings::DH && currency)
        return text(enumName(*currency));
    return text(enumName(key));
}

QString AppLocalizations::text(const QString &name) const
{
    // The fallback is the name itself, so calling t on an untranslated key returns that key's enum
    // name.
    return m_texts.value(name, name);
}

} // namespace Tillbook
