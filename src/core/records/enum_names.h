#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <optional>
#include <string_view>

namespace Tillbook {

// Each record enumeration specialises EnumTraits with its type name and its value names in
// declaration order. The value name is what map forms and stored texts use; the text form is
// "TypeName.value".
template<typename Enum>
struct EnumTraits;

template<typename Enum>
QString enumName(Enum value)
{
    const auto &names = EnumTraits<Enum>::names;
    const auto index = static_cast<std::size_t>(value);
    if (index >= names.size())
        return {};
    const std::string_view name = names[index];
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

template<typename Enum>
QString enumText(Enum value)
{
    return QString::fromLatin1(EnumTraits<Enum>::typeName.data(),
                               qsizetype(EnumTraits<Enum>::typeName.size()))
        + QLatin1Char('.') + enumName(value);
}

// Exact, case-sensitive match on the value name.
template<typename Enum>
std::optional<Enum> enumFromName(QStringView name)
{
    const auto &names = EnumTraits<Enum>::names;
    for (std::size_t index = 0; index < names.size(); ++index) {
        const std::string_view candidate = names[index];
        if (name == QLatin1StringView(candidate.data(), qsizetype(candidate.size())))
            return static_cast<Enum>(index);
    }
    return std::nullopt;
}

template<typename Enum>
QStringList enumNames()
{
    QStringList result;
    for (std::size_t index = 0; index < EnumTraits<Enum>::names.size(); ++index)
        result.append(enumName(static_cast<Enum>(index)));
    return result;
}

template<typename Enum>
constexpr std::size_t enumCount()
{
    return EnumTraits<Enum>::names.size();
}

} // namespace Tillbook
