/*
 * Signs users in to Firebase Authentication over its REST API and keeps the signed-in account, its
 * ID token and its refresh token in memory. The account and refresh token are also saved to the
 * credential store, so restoreSignIn can bring them back on the next start. Every request goes
 * through post or renewToken, and answerOf turns each answer into a status, body, code and
 * readable message. A generation counter is raised by each sign-in, sign-out, restore and ending
 * renewal; an awaiting call compares it to notice that a later call replaced it, and then drops
 * its result. idToken hands out the current token and renews it first when it is missing or close
 * to its end.
 */
#include "firebase_auth.h"

#include "firebase_rest.h"
#include "prefs/credential_store.h"
#include "text/credential_rules.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QUrl>
#include <QUrlQuery>

#include <chrono>

namespace Tillbook {

namespace {

using namespace std::chrono_literals;

// A token closer than this to its end is renewed before it is handed out, so it does not end
// on its way to the server.
constexpr auto renewalMargin = 5min;

// Field names of the JSON kept in the credential store; verifiedKey is also the field a lookup
// answer uses for each user.
const QString refreshTokenKey = QStringLiteral("refreshToken");
const QString uidKey = QStringLiteral("uid");
const QString emailKey = QStringLiteral("email");
const QString verifiedKey = QStringLiteral("emailVerified");

} // namespace

FirebaseAuth::FirebaseAuth(QNetworkAccessManager &network, FirebaseEndpoints endpoints,
                           CredentialStore &credentials)
    : m_network(network)
    , m_endpoints(std::move(endpoints))
    , m_credentials(credentials)
{ }

QString FirebaseAuth::credentialKey() const
{
    // One secret per Firebase project, so sign-ins to different projects are kept apart.
    return u"firebase/" + m_endpoints.projectId + u"/sign-in";
}

QString FirebaseAuth::messageForError(const QString &serverMessage)
{
    // Server error codes mapped to sentences for the user; a code that is not listed falls through
    // to the server's own message.
    static const QHash<QString, QString> sentences {
        {u"EMAIL_NOT_FOUND"_qs, u"There is no account with this e-mail address."_qs},
        {u"INVALID_PASSWORD"_qs, u"The password is invalid."_qs},
        {u"INVALID_LOGIN_CREDENTIALS"_qs, u"The e-mail address or the password is wrong."_qs},
        {u"EMAIL_EXISTS"_qs, u"This e-mail address is already used by another account."_qs},
        {u"INVALID_EMAIL"_qs, u"The e-mail address is badly formed."_qs},
        {u"MISSING_EMAIL"_qs, u"Please enter an e-mail address."_qs},
        {u"MISSING_PASSWORD"_qs, u"Please enter a password."_qs},
        {u"WEAK_PASSWORD"_qs, u"The password must be at least 6 characters long."_qs},
        {u"TOO_MANY_ATTEMPTS_TRY_LATER"_qs,
         u"Too many attempts from this device. Please try again later."_qs},
        {u"USER_DISABLED"_qs, u"This account has been disabled."_qs},
        {u"OPERATION_NOT_ALLOWED"_qs,
         u"Signing in with an e-mail address and a password is not enabled for this shop."_qs},
        {u"INVALID_ID_TOKEN"_qs, u"Your sign-in has ended. Please sign in again."_qs},
        {u"TOKEN_EXPIRED"_qs, u"Your sign-in has ended. Please sign in again."_qs},
        {u"INVALID_REFRESH_TOKEN"_qs, u"Your sign-in has ended. Please sign in again."_qs},
        {u"USER_NOT_FOUND"_qs, u"This account no longer exists."_qs},
        {u"CREDENTIAL_TOO_OLD_LOGIN_AGAIN"_qs, u"Please sign in again."_qs},
        {u"INVALID_API_KEY"_qs, u"The cloud configuration's API key is not valid."_qs},
    };
    // "WEAK_PASSWORD : Password should be at least 6 characters": the code comes first.
    const QString code = serverMessage.section(u" : "_qs, 0, 0).trimmed();
    // "WEAK_PASSWORD : Password should be at least 6 characters" gives the code "WEAK_PASSWORD"
    // and its sentence; a message whose code has no sentence is returned whole, as the server
    // wrote it.
    return sentences.value(code, serverMessage);
}

FirebaseAuth::Answer FirebaseAuth::answerOf(const Expected<RestAnswer> &sent)
{
    Answer answer;
    // A request that got no answer keeps status, body and code at their defaults, and only the
    // transport error becomes the message.
    if (!sent) {
        answer.message = sent.error();
        return answer;
    }
    answer.status = sent->status;
    answer.body = sent->object();
    if (!sent->succeeded()) {
        const QString serverMessage = sent->serverMessage();
        // The code is cut from the message the same way messageForError does it, so idToken can
        // test it; when the server gave no message, the generic failure text is used instead.
        answer.code = serverMessage.section(u" : "_qs, 0, 0).trimmed();
        answer.message = serverMessage.isEmpty() ? sent->failure() : messageForError(serverMessage);
    }
    return answer;
}

std::optional<Account> FirebaseAuth::currentAccount() const
{
    if (!m_signedIn)
        return std::nullopt;
    return m_signedIn->account;
}

QCoro::Task<FirebaseAuth::Answer> FirebaseAuth::post(QString method, QJsonObject body)
{
    // The method is appended to the accounts endpoint, so "signInWithPassword" asks for
    // "accounts:signInWithPassword", with the API key as the query.
    QUrl url(m_endpoints.identityToolkit + u"/v1/accounts:" + method);
    url.setQuery(QUrlQuery {{u"key"_qs, m_endpoints.apiKey}});
    auto sending = sendRequest(m_network, jsonRequest(url), "POST",
                               QJsonDocument(body).toJson(QJsonDocument::Compact));
    const Expected<RestAnswer> sent = co_await sending;
    co_return answerOf(sent);
}

QCoro::Task<FirebaseAuth::Answer> FirebaseAuth::renewToken(QString refreshToken)
{
    QUrl url(m_endpoints.secureToken + u"/v1/token");
    url.setQuery(QUrlQuery {{u"key"_qs, m_endpoints.apiKey}});
    // The token endpoint takes a form-encoded body rather than JSON, so the request is built here
    // and not with jsonRequest.
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    const QByteArray form
        = "grant_type=refresh_token&refresh_token=" + QUrl::toPercentEncoding(refreshToken);
    auto sending = sendRequest(m_network, request, "POST", form);
    const Expected<RestAnswer> sent = co_await sending;
    co_return answerOf(sent);
}

QCoro::Task<FirebaseAuth::Answer> FirebaseAuth::lookUp(QString idToken)
{
    auto looking = post(u"lookup"_qs, {{u"idToken"_qs, idToken}});
    Answer answer = co_await looking;
    // A successful lookup with an empty users array gets the USER_NOT_FOUND sentence as its
    // message.
    if (answer.ok() && answer.body.value(u"users").toArray().isEmpty())
        answer.message = messageForError(u"USER_NOT_FOUND"_qs);
    co_return answer;
}

QCoro::Task<void> FirebaseAuth::remember()
{
    // Nothing is written while no one is signed in.
    if (!m_signedIn)
        co_return;
    const QJsonObject stored {{refreshTokenKey, m_signedIn->refreshToken},
                              {uidKey, m_signedIn->account.uid},
                              {emailKey, m_signedIn->account.email},
                              {verifiedKey, m_signedIn->account.emailVerified}};
    // Without a keyring the account is simply not remembered for the next start.
    auto writing = m_credentials.writeSecret(
        credentialKey(), QString::fromUtf8(QJsonDocument(stored).toJson(QJsonDocument::Compact)));
    co_await writing;
}

QCoro::Task<Expected<Account>> FirebaseAuth::signInWith(QString method, QString email,
                                                        QString password)
{
    // Raising the generation here makes an earlier sign-in or restore that is still waiting see
    // itself replaced.
    const quint64 generation = ++m_generation;
    // The server keeps blanks around an address as part of it ("a@b.co " would be an account
    // of its own), and look-alikes would be accounts of their own too.
    const auto accepted = accountEmail(email);
    if (!accepted)
        co_return Expected<Account>::failure(messageForError(u"INVALID_EMAIL"_qs));
    // The cleaned address is the one the server gets, and it is the fallback when the answer holds
    // no email.
    email = *accepted;
    auto posting
        = post(method,
               {{u"email"_qs, email}, {u"password"_qs, password}, {u"returnSecureToken"_qs, true}});
    const Answer answer = co_await posting;
    if (!answer.ok())
        co_return Expected<Account>::failure(answer.message);
    SignedIn signedIn;
    signedIn.account.uid = answer.body.value(u"localId").toString();
    signedIn.account.email = answer.body.value(u"email").toString(email);
    signedIn.idToken = answer.body.value(u"idToken").toString();
    signedIn.refreshToken = answer.body.value(u"refreshToken").toString();
    // expiresIn arrives as a string of seconds, so "3600" gives a deadline an hour ahead; a
    // missing or malformed value gives 0, and the token then counts as due and is renewed on its
    // first use.
    signedIn.tokenEnd = QDeadlineTimer(
        std::chrono::seconds(answer.body.value(u"expiresIn").toString().toLongLong()));
    if (signedIn.account.uid.isEmpty() || signedIn.idToken.isEmpty())
        co_return Expected<Account>::failure(u"The sign-in answer holds no account."_qs);
    // The sign-in answer does not say whether the address is verified.
    auto looking = lookUp(signedIn.idToken);
    const Answer lookedUp = co_await looking;
    if (!lookedUp.ok())
        co_return Expected<Account>::failure(lookedUp.message);
    // The flag is read from the first user of the lookup answer; a missing field reads as false.
    signedIn.account.emailVerified
        = lookedUp.body.value(u"users").toArray().first().toObject().value(verifiedKey).toBool();
    // This is checked only after both awaits, since either one may have let a later sign-in or a
    // sign-out run.
    if (generation != m_generation)
        co_return Expected<Account>::failure(u"The sign-in was replaced by a later one."_qs);
    // The account is stored before remember runs, because remember saves whatever m_signedIn
    // holds.
    m_signedIn = signedIn;
    auto remembering = remember();
    co_await remembering;
    co_return signedIn.account;
}

QCoro::Task<Expected<Account>> FirebaseAuth::signIn(QString email, QString password)
{
    // signIn and createAccount differ only in the accounts method; on success both leave the user
    // signed in and remembered.
    auto signingIn = signInWith(u"signInWithPassword"_qs, email, password);
    co_return co_await signingIn;
}

QCoro::Task<Expected<Account>> FirebaseAuth::createAccount(QString email, QString password)
{
    auto signingUp = signInWith(u"signUp"_qs, email, password);
    co_return co_await signingUp;
}

QCoro::Task<Expected<Done>> FirebaseAuth::sendEmailVerification()
{
    auto getting = idToken();
    const Expected<QString> token = co_await getting;
    if (!token)
        co_return Expected<Done>::failure(token.error());
    // idToken answers an empty string, not a failure, when no one is signed in.
    if (token->isEmpty())
        co_return Expected<Done>::failure(u"No account is signed in."_qs);
    auto sending = post(u"sendOobCode"_qs,
                        {{u"requestType"_qs, u"VERIFY_EMAIL"_qs}, {u"idToken"_qs, *token}});
    const Answer answer = co_await sending;
    if (!answer.ok())
        co_return Expected<Done>::failure(answer.message);
    co_return Done {};
}

QCoro::Task<Expected<Done>> FirebaseAuth::sendPasswordReset(QString email)
{
    // The address is cleaned as it is for sign-in, so the reset reaches the account the server
    // knows.
    const auto accepted = accountEmail(email);
    if (!accepted)
        co_return Expected<Done>::failure(messageForError(u"INVALID_EMAIL"_qs));
    auto sending = post(u"sendOobCode"_qs,
                        {{u"requestType"_qs, u"PASSWORD_RESET"_qs}, {u"email"_qs, *accepted}});
    const Answer answer = co_await sending;
    if (!answer.ok())
        co_return Expected<Done>::failure(answer.message);
    co_return Done {};
}

QCoro::Task<void> FirebaseAuth::signOut()
{
    // Raising the generation makes any sign-in, restore or renewal still in flight drop its result
    // instead of bringing the account back.
    ++m_generation;
    m_signedIn.reset();
    auto removing = m_credentials.removeSecret(credentialKey());
    co_await removing;
}

QCoro::Task<void> FirebaseAuth::restoreSignIn()
{
    const quint64 generation = ++m_generation;
    auto reading = m_credentials.readSecret(credentialKey());
    const CredentialStore::Reply reply = co_await reading;
    // A read that is not ok, or a restore overtaken by a later call, leaves the state as it is.
    if (!reply.ok() || generation != m_generation)
        co_return;
    // Text that is not valid JSON gives an empty object, which the check below treats like an
    // incomplete secret.
    const QJsonObject stored = QJsonDocument::fromJson(reply.secret.toUtf8()).object();
    SignedIn signedIn;
    signedIn.refreshToken = stored.value(refreshTokenKey).toString();
    signedIn.account.uid = stored.value(uidKey).toString();
    signedIn.account.email = stored.value(emailKey).toString();
    signedIn.account.emailVerified = stored.value(verifiedKey).toBool();
    // A secret without its refresh token or uid cannot be used, so it is removed instead of being
    // read again at every start.
    if (signedIn.refreshToken.isEmpty() || signedIn.account.uid.isEmpty()) {
        auto removing = m_credentials.removeSecret(credentialKey());
        co_await removing;
        co_return;
    }
    signedIn.tokenEnd = QDeadlineTimer(0); // renewed below or on first use
    m_signedIn = signedIn;

    // Because the deadline has already passed, idToken asks for a renewal, and its answer shows
    // whether the server still accepts the account.
    auto renewing = idToken();
    const Expected<QString> token = co_await renewing;
    if (generation != m_generation || !m_signedIn)
        co_return; // signed out meanwhile, or the renewal was refused (already forgotten)
    if (!token)
        co_return; // no connection: the remembered account stands until the next renewal
    // The address may have been verified since the last run.
    auto looking = lookUp(*token);
    const Answer lookedUp = co_await looking;
    // Generation and sign-in are checked again because the lookup awaited; a missing email in the
    // answer keeps the remembered one, and the refreshed account is saved.
    if (lookedUp.ok() && generation == m_generation && m_signedIn) {
        const QJsonObject user = lookedUp.body.value(u"users").toArray().first().toObject();
        m_signedIn->account.email = user.value(emailKey).toString(m_signedIn->account.email);
        m_signedIn->account.emailVerified = user.value(verifiedKey).toBool();
        auto remembering = remember();
        co_await remembering;
    }
}

QCoro::Task<Expected<QString>> FirebaseAuth::idToken()
{
    if (!m_signedIn)
        co_return QString();
    // The token is handed out only while more than renewalMargin remains; with four minutes left
    // it is renewed first.
    if (!m_signedIn->idToken.isEmpty()
        && m_signedIn->tokenEnd.remainingTimeAsDuration() > renewalMargin)
        co_return m_signedIn->idToken;
    // The generation is only read, not raised, so a renewal never cancels a sign-in, but a
    // sign-out or a new sign-in during the wait makes this result dropped.
    const quint64 generation = m_generation;
    auto renewing = renewToken(m_signedIn->refreshToken);
    const Answer answer = co_await renewing;
    if (generation != m_generation || !m_signedIn)
        co_return Expected<QString>::failure(u"No account is signed in."_qs);
    if (!answer.ok()) {
        // A refused renewal (account disabled or deleted, token revoked) ends the sign-in; a
        // missing connection, a server fault or too many attempts do not.
        static const QStringList endingCodes {u"INVALID_REFRESH_TOKEN"_qs, u"TOKEN_EXPIRED"_qs,
                                              u"USER_DISABLED"_qs, u"USER_NOT_FOUND"_qs,
                                              u"MISSING_REFRESH_TOKEN"_qs};
        // Only these codes end the sign-in; a transport failure leaves the code empty and keeps
        // the account. Raising the generation makes other waiting calls drop their results.
        if (endingCodes.contains(answer.code)) {
            ++m_generation;
            m_signedIn.reset();
            auto removing = m_credentials.removeSecret(credentialKey());
            co_await removing;
        }
        co_return Expected<QString>::failure(answer.message);
    }
    // The token endpoint answers with snake_case fields, unlike the accounts endpoints; when
    // refresh_token is missing, the old one is kept.
    m_signedIn->idToken = answer.body.value(u"id_token").toString();
    m_signedIn->refreshToken
        = answer.body.value(u"refresh_token").toString(m_signedIn->refreshToken);
    // expires_in is a string of seconds as well, and a missing value gives a deadline that has
    // already passed.
    m_signedIn->tokenEnd = QDeadlineTimer(
        std::chrono::seconds(answer.body.value(u"expires_in").toString().toLongLong()));
    co_return m_signedIn->idToken;
}

} // namespace Tillbook
