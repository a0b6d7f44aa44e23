/*
 * Checks e-mail addresses and passwords and turns each failed rule into a translated message.
 * Every e-mail check rejects empty text first. It then needs both accountEmail, which refuses
 * blank or invisible characters after trimming and normalizing, and a regular expression: a strict
 * one for sign-in and a looser one elsewhere. Sign-up stops at the first failed rule and returns
 * its code. Sign-in checks the e-mail and the password independently, so both messages can appear
 * together.
 */
#include "credential_rules.h"

#include "i18n/translator.h"

#include <QRegularExpression>

namespace Tillbook {

namespace {

// The login form is stricter than the sign-up dialog: a last part of two to four letters.
const QRegularExpression &signInEmailForm()
{
    static const QRegularExpression form(QStringLiteral(R"(^[\w\-.]+@([\w\-]+\.)+[\w\-]{2,4}$)"));
    return form;
}

const QRegularExpression &accountEmailForm()
{
    static const QRegularExpression form(QStringLiteral(R"(^[^@]+@[^@]+\.[^@]+$)"));
    return form;
}

bool contains(const QString &text, const char *pattern)
{
    // The pattern is compiled on every call and is unanchored, so one matching character anywhere
    // is enough.
    return QRegularExpression(QString::fromLatin1(pattern)).match(text).hasMatch();
}

// Characters that show nothing, or a blank, between visible ones.
bool looksEmpty(char32_t character)
{
    switch (QChar::category(character)) {
    case QChar::Other_Control:
    case QChar::Other_Format: // zero-width space and joiners, direction marks, soft hyphen
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        break;
    }
    // Ignorable marks and fillers of other categories: the grapheme joiner, Hangul and
    // Khmer fillers, variation selectors.
    return character == 0x034F || character == 0x115F || character == 0x1160 || character == 0x17B4
        || character == 0x17B5 || character == 0x3164 || character == 0xFFA0
        || (character >= 0xFE00 && character <= 0xFE0F)
        || (character >= 0xE0100 && character <= 0xE01EF) || character == 0xFFFD
        || QChar::isSpace(character);
}

} // namespace

namespace {

Result checkAccountEmail(const QString &email, AppStrings badForm, const Translator &translator)
{
    if (email.isEmpty())
        return Result::error(translator.trans(AppStrings::EmailIsRequired), 1);
    // The form is matched on the text as passed, not on the normalized address.
    if (!accountEmail(email) || !accountEmailForm().match(email).hasMatch())
        return Result::error(translator.trans(badForm), 3);
    return Result::success(QStringLiteral("Valid email"));
}

} // namespace

std::optional<QString> accountEmail(const QString &typed)
{
    // Trimming first means only blanks inside the address can reject it.
    const QString email = typed.trimmed().normalized(QString::NormalizationForm_C);
    // Reading whole code points means characters above U+FFFF, such as the supplementary variation
    // selectors, are tested as one character and not as two surrogates.
    for (const char32_t character : email.toUcs4()) {
        if (looksEmpty(character))
            return std::nullopt;
    }
    return email;
}

QString SignInCheck::noticeText() const
{
    return passwordMessage.isEmpty() ? emailMessage : emailMessage + u'\n' + passwordMessage;
}

SignInCheck checkSignInForm(const QString &email, const QString &password,
                            const Translator &translator)
{
    SignInCheck check;
    // An empty e-mail gets only the "required" message; the form is not tried on it.
    if (email.isEmpty())
        check.emailMessage = translator.trans(AppStrings::EmailIsRequired);
    else if (!accountEmail(email) || !signInEmailForm().match(email).hasMatch())
        check.emailMessage = translator.trans(AppStrings::InvalidEmail);
    if (password.isEmpty())
        check.passwordMessage = translator.trans(AppStrings::passwordIsRequired);
    else if (password.size() < 8)
        check.passwordMessage = translator.trans(AppStrings::passwordMustBeAtLeast);
    return check;
}

Result validateCredentials(const QString &email, const QString &emailConfirmation,
                           const QString &password, const QString &passwordConfirmation,
                           const Translator &translator)
{
    const auto failed = [&translator](int code, AppStrings key) {
        return Result::error(translator.trans(key), code);
    };
    // The order decides the code: an empty e-mail together with a short password reports 1.
    if (email.isEmpty())
        return failed(1, AppStrings::EmailIsRequired);
    if (emailConfirmation.isEmpty())
        return failed(2, AppStrings::emailConfirmationIsRequired);
    if (!accountEmail(email) || !accountEmailForm().match(email).hasMatch())
        return failed(3, AppStrings::InvalidEmail);
    if (emailConfirmation != email)
        return failed(4, AppStrings::emailsDoNotMatch);
    if (password.isEmpty())
        return failed(5, AppStrings::passwordIsRequired);
    if (passwordConfirmation.isEmpty())
        return failed(6, AppStrings::passwordConfirmationIsRequired);
    if (password.size() < 8)
        return failed(7, AppStrings::passwordMustBeAtLeast);
    // These classes are ASCII only: "É" alone does not count as a capital.
    if (!contains(password, "[A-Z]"))
        return failed(8, AppStrings::passwordMustContainAtLeastUpp);
    if (!contains(password, "[a-z]"))
        return failed(9, AppStrings::passwordMustContainAtLeastLow);
    if (!contains(password, "[0-9]"))
        return failed(10, AppStrings::passwordMustContainAtLeastNum);
    // Only the listed characters count, so "-" or "_" do not satisfy this rule.
    if (!contains(password, R"([!@#$%^&*(),.?":{}|<>])"))
        return failed(11, AppStrings::passwordMustContainAtLeastSpe);
    // The confirmation is compared last, so a weak password is reported before a mismatch.
    if (passwordConfirmation != password)
        return failed(12, AppStrings::passwordsDoNotMatch);
    return Result::success(QStringLiteral("Validation successful"));
}

Result validateEmails(const QString &email, const Translator &translator)
{
    return checkAccountEmail(email, AppStrings::InvalidEmail, translator);
}

Result validateEmails2(const QString &email, const Translator &translator)
{
    // Unlike validateEmails, the address is trimmed first and the InvalidEmailFormat text is used.
    return checkAccountEmail(email.trimmed(), AppStrings::InvalidEmailFormat, translator);
}

} // namespace Tillbook
