#pragma once

#include "records/result.h"

#include <QString>

#include <optional>

namespace Tillbook {

class Translator;

// The login form's rules: the e-mail message (empty when the e-mail passed) and the password
// message (empty when it passed). Both empty: the form may be sent.
struct SignInCheck
{
    QString emailMessage;
    QString passwordMessage;

    bool ok() const { return emailMessage.isEmpty() && passwordMessage.isEmpty(); }
    // The one notice text: the e-mail message, then the password message on its own line.
    QString noticeText() const;
};

// An e-mail address as the accounts take it: without surrounding blanks and in Unicode normal
// form C, so that an accent typed as a letter and a combining mark is the same address as the
// composed letter. Nothing when a space (no-break spaces included), a control or an invisible
// character (zero-width, joiners, direction marks, fillers) is inside: such an address looks
// like another account's. Sign-up and sign-in on every backend go through it.
std::optional<QString> accountEmail(const QString &typed);

// The texts are taken as they are; the form trims them before asking.
SignInCheck checkSignInForm(const QString &email, const QString &password,
                            const Translator &translator);

// The sign-up rules, in order; the code of the result names the first rule that failed
// (1 empty e-mail ... 12 passwords differ), 0 with "Validation successful" when all hold.
Result validateCredentials(const QString &email, const QString &emailConfirmation,
                           const QString &password, const QString &passwordConfirmation,
                           const Translator &translator);

// The password reset rule: 1 empty, 3 badly formed, 0 "Valid email".
Result validateEmails(const QString &email, const Translator &translator);

// The rule for inviting a cashier, on the trimmed address: 1 empty, 3 badly formed (with the
// InvalidEmailFormat text), 0 "Valid email". An address no account could have (a blank or an
// invisible character inside) is badly formed: the invitation would never reach anyone.
Result validateEmails2(const QString &email, const Translator &translator);

} // namespace Tillbook
