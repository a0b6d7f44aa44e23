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
    return QRegularExpression(QString::fromLatin1(pattern)).match(text).hasMatch();
}

} // namespace

QString SignInCheck::noticeText() const
{
    return passwordMessage.isEmpty() ? emailMessage : emailMessage + u'\n' + passwordMessage;
}

SignInCheck checkSignInForm(const QString &email, const QString &password,
                            const Translator &translator)
{
    SignInCheck check;
    if (email.isEmpty())
        check.emailMessage = translator.trans(AppStrings::EmailIsRequired);
    else if (!signInEmailForm().match(email).hasMatch())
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
    if (email.isEmpty())
        return failed(1, AppStrings::EmailIsRequired);
    if (emailConfirmation.isEmpty())
        return failed(2, AppStrings::emailConfirmationIsRequired);
    if (!accountEmailForm().match(email).hasMatch())
        return failed(3, AppStrings::InvalidEmail);
    if (emailConfirmation != email)
        return failed(4, AppStrings::emailsDoNotMatch);
    if (password.isEmpty())
        return failed(5, AppStrings::passwordIsRequired);
    if (passwordConfirmation.isEmpty())
        return failed(6, AppStrings::passwordConfirmationIsRequired);
    if (password.size() < 8)
        return failed(7, AppStrings::passwordMustBeAtLeast);
    if (!contains(password, "[A-Z]"))
        return failed(8, AppStrings::passwordMustContainAtLeastUpp);
    if (!contains(password, "[a-z]"))
        return failed(9, AppStrings::passwordMustContainAtLeastLow);
    if (!contains(password, "[0-9]"))
        return failed(10, AppStrings::passwordMustContainAtLeastNum);
    if (!contains(password, R"([!@#$%^&*(),.?":{}|<>])"))
        return failed(11, AppStrings::passwordMustContainAtLeastSpe);
    if (passwordConfirmation != password)
        return failed(12, AppStrings::passwordsDoNotMatch);
    return Result::success(QStringLiteral("Validation successful"));
}

Result validateEmails(const QString &email, const Translator &translator)
{
    if (email.isEmpty())
        return Result::error(translator.trans(AppStrings::EmailIsRequired), 1);
    if (!accountEmailForm().match(email).hasMatch())
        return Result::error(translator.trans(AppStrings::InvalidEmail), 3);
    return Result::success(QStringLiteral("Valid email"));
}

} // namespace Tillbook
