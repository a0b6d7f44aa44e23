/*
 * Checks the login and sign-up text rules against tables of inputs: the sign-in form check with
 * its two independent messages, the ordered sign-up checks returning a numeric code and a message,
 * the single e-mail check used on reset, and accountEmail, which normalises or refuses a typed
 * address. Expected messages are fetched from the loaded translator by key, so the tests follow
 * whatever text the translations hold.
 */
#include "i18n/translator.h"
#include "session/session.h"
#include "text/credential_rules.h"

#include <QTest>

using namespace Tillbook;

class TestCredentialRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Translations load once; text() and every check below take their messages from this
    // translator.
    void initTestCase() { QVERIFY(m_translator.loadLoginTrans()); }

    void signInForm_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("emailKey"); // -1: passes
        QTest::addColumn<int>("passwordKey");
        const int pass = -1;
        // An empty e-mail and a five-digit password each get their own message; with both failing,
        // the notice joins them with a newline.
        QTest::newRow("both fail: two lines")
            << QString() << u"12345"_qs << int(AppStrings::EmailIsRequired)
            << int(AppStrings::passwordMustBeAtLeast);
        // Sign-in accepts a digits-only password of eight characters, unlike the sign-up rules,
        // which also need both letter cases, a digit and a special character.
        QTest::newRow("four-letter ending")
            << u"ann.lee@shop.info"_qs << u"12345678"_qs << pass << pass;
        // A six-letter ending after the last dot is refused while ".info" passes. The reset check
        // further down accepts "shopping", so the two e-mail rules differ.
        QTest::newRow("six-letter ending")
            << u"ann@shop.agency"_qs << u"12345678"_qs << int(AppStrings::InvalidEmail) << pass;
        QTest::newRow("sub-domains and hyphens")
            << u"a-b@mail.my-shop.co"_qs << u"abcdefgh"_qs << pass << pass;
        QTest::newRow("empty password")
            << u"a@b.co"_qs << QString() << pass << int(AppStrings::passwordIsRequired);
        QTest::newRow("space in address")
            << u"a b@c.co"_qs << u"abcdefgh"_qs << int(AppStrings::InvalidEmail) << pass;
    }

    void signInForm()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(int, emailKey);
        QFETCH(int, passwordKey);
        const SignInCheck check = checkSignInForm(email, password, m_translator);
        QCOMPARE(check.emailMessage, text(emailKey));
        QCOMPARE(check.passwordMessage, text(passwordKey));
        // ok() must be true only when neither field has a message.
        QCOMPARE(check.ok(), emailKey < 0 && passwordKey < 0);
        if (emailKey >= 0 && passwordKey >= 0)
            QCOMPARE(check.noticeText(), text(emailKey) + u'\n' + text(passwordKey));
    }

    void signUpRules_data()
    {
        QTest::addColumn<QStringList>("fields"); // e-mail, confirmation, password, confirmation
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("key"); // -1: success
        // Meets every sign-up rule, so rows that use it fail only on the rule they target.
        const char *good = "Shop@12345";
        // Keys are stored as ints so the success row can use -1, which is no AppStrings value;
        // that row is therefore added directly, without this lambda.
        const auto row = [](const char *name, std::initializer_list<const char *> texts, int code,
                            AppStrings key) {
            QStringList fields;
            for (const char *text : texts)
                fields.append(QString::fromUtf8(text));
            QTest::newRow(name) << fields << code << int(key);
        };
        // Each row satisfies every rule before its own, so codes 1 to 12 give the order the checks
        // run in, and the first failing check wins. Here all four fields are empty, yet only code
        // 1 is reported.
        row("empty e-mail", {"", "", "", ""}, 1, AppStrings::EmailIsRequired);
        row("empty confirmation", {"a@b.co", "", good, good}, 2,
            AppStrings::emailConfirmationIsRequired);
        row("badly formed", {"a@b", "a@b", good, good}, 3, AppStrings::InvalidEmail);
        row("no-break space inside", {"a\u00A0b@c.co", "a\u00A0b@c.co", good, good}, 3,
            AppStrings::InvalidEmail);
        // The confirmation must match exactly, letter case included.
        row("confirmation differs in case", {"a@b.co", "A@b.co", good, good}, 4,
            AppStrings::emailsDoNotMatch);
        row("empty password", {"a@b.co", "a@b.co", "", ""}, 5, AppStrings::passwordIsRequired);
        row("empty password confirmation", {"a@b.co", "a@b.co", good, ""}, 6,
            AppStrings::passwordConfirmationIsRequired);
        // Seven characters fail while the eight-letter row below passes the length rule, so the
        // minimum is eight.
        row("seven characters", {"a@b.co", "a@b.co", "Sh@1234", "Sh@1234"}, 7,
            AppStrings::passwordMustBeAtLeast);
        row("eight small letters", {"a@b.co", "a@b.co", "abcdefgh", "abcdefgh"}, 8,
            AppStrings::passwordMustContainAtLeastUpp);
        row("no small letter", {"a@b.co", "a@b.co", "SHOP@1234", "SHOP@1234"}, 9,
            AppStrings::passwordMustContainAtLeastLow);
        row("no digit", {"a@b.co", "a@b.co", "Shop@shop", "Shop@shop"}, 10,
            AppStrings::passwordMustContainAtLeastNum);
        // Shop-1234 has an upper-case letter, a lower-case letter and digits, so only the missing
        // special character is left to give code 11.
        row("hyphen is not special", {"a@b.co", "a@b.co", "Shop-1234", "Shop-1234"}, 11,
            AppStrings::passwordMustContainAtLeastSpe);
        row("passwords differ", {"a@b.co", "a@b.co", good, "Shop@12346"}, 12,
            AppStrings::passwordsDoNotMatch);
        QTest::newRow("all hold") << QStringList {u"a@b.co"_qs, u"a@b.co"_qs, u"Shop@12345"_qs,
                                                  u"Shop@12345"_qs}
                                  << 0 << -1;
    }

    void signUpRules()
    {
        QFETCH(QStringList, fields);
        QFETCH(int, code);
        QFETCH(int, key);
        const Result result
            = validateCredentials(fields[0], fields[1], fields[2], fields[3], m_translator);
        QCOMPARE(result.code, code);
        // Success carries a fixed untranslated text rather than a translator key.
        QCOMPARE(result.message, key < 0 ? u"Validation successful"_qs : text(key));
    }

    void resetRule_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<int>("code");
        QTest::newRow("empty") << QString() << 1;
        // Codes match the sign-up rule numbers: 1 for empty, 3 for a badly formed address.
        QTest::newRow("no dot after the at sign") << u"a@b"_qs << 3;
        QTest::newRow("good") << u"a@b.shopping"_qs << 0;
        QTest::newRow("zero-width space inside") << u"a\u200B@b.shopping"_qs << 3;
    }

    // Addresses that look alike are one address, or refused.
    void accountEmails_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("taken"); // empty: refused
        // Blanks around the address are trimmed, a base letter plus combining accent becomes the
        // single composed letter, and case is kept. Any invisible, spacing or control character
        // inside is refused rather than stripped.
        QTest::newRow("plain, blanks around") << u" a@b.co\t"_qs << u"a@b.co"_qs;
        QTest::newRow("decomposed accent") << u"e\u0301lise@b.co"_qs << u"\u00E9lise@b.co"_qs;
        QTest::newRow("composed accent") << u"\u00E9lise@b.co"_qs << u"\u00E9lise@b.co"_qs;
        QTest::newRow("letter case kept") << u"Shop@B.co"_qs << u"Shop@B.co"_qs;
        QTest::newRow("zero-width space") << u"a\u200B@b.co"_qs << QString();
        QTest::newRow("zero-width joiner") << u"a@b\u200D.co"_qs << QString();
        QTest::newRow("word joiner") << u"a\u2060@b.co"_qs << QString();
        QTest::newRow("byte order mark first") << u"\uFEFFa@b.co"_qs << QString();
        QTest::newRow("right-to-left mark") << u"a@b.co\u200F"_qs << QString();
        QTest::newRow("soft hyphen") << u"sh\u00ADop@b.co"_qs << QString();
        QTest::newRow("no-break space") << u"a\u00A0b@b.co"_qs << QString();
        QTest::newRow("narrow no-break space") << u"a\u202F@b.co"_qs << QString();
        QTest::newRow("ideographic space") << u"a\u3000b@b.co"_qs << QString();
        QTest::newRow("plain space") << u"a b@b.co"_qs << QString();
        QTest::newRow("Hangul filler") << u"a\u3164@b.co"_qs << QString();
        QTest::newRow("grapheme joiner") << u"a\u034F@b.co"_qs << QString();
        QTest::newRow("control") << u"a\u0007@b.co"_qs << QString();
    }

    void accountEmails()
    {
        QFETCH(QString, typed);
        QFETCH(QString, taken);
        const auto email = accountEmail(typed);
        QCOMPARE(email.value_or(QString()), taken);
        if (taken.isEmpty()) {
            // The form rules refuse it too, before anything is sent.
            QCOMPARE(validateEmails(typed, m_translator).code, 3);
            QVERIFY(!checkSignInForm(typed, u"Shop@12345"_qs, m_translator).ok());
        }
    }

    void resetRule()
    {
        QFETCH(QString, email);
        QFETCH(int, code);
        QCOMPARE(validateEmails(email, m_translator).code, code);
    }

private:
    // A negative key stands for no message and maps to an empty string, which is what a passing
    // field reports.
    QString text(int key) const
    {
        return key < 0 ? QString() : m_translator.trans(AppStrings(key));
    }

    // m_session is declared before m_translator, which is built from it, since members are
    // initialised in declaration order.
    Session m_session;
    Translator m_translator {m_session};
};

QTEST_GUILESS_MAIN(TestCredentialRules)
#include "tst_credential_rules.moc"
