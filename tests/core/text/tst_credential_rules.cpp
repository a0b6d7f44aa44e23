#include "i18n/translator.h"
#include "session/session.h"
#include "text/credential_rules.h"

#include <QTest>

using namespace Tillbook;

class TestCredentialRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_translator.loadLoginTrans()); }

    void signInForm_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("emailKey"); // -1: passes
        QTest::addColumn<int>("passwordKey");
        const int pass = -1;
        QTest::newRow("both fail: two lines")
            << QString() << u"12345"_qs << int(AppStrings::EmailIsRequired)
            << int(AppStrings::passwordMustBeAtLeast);
        QTest::newRow("four-letter ending")
            << u"ann.lee@shop.info"_qs << u"12345678"_qs << pass << pass;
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
        QCOMPARE(check.ok(), emailKey < 0 && passwordKey < 0);
        if (emailKey >= 0 && passwordKey >= 0)
            QCOMPARE(check.noticeText(), text(emailKey) + u'\n' + text(passwordKey));
    }

    void signUpRules_data()
    {
        QTest::addColumn<QStringList>("fields"); // e-mail, confirmation, password, confirmation
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("key"); // -1: success
        const char *good = "Shop@12345";
        const auto row = [](const char *name, std::initializer_list<const char *> texts, int code,
                            AppStrings key) {
            QStringList fields;
            for (const char *text : texts)
                fields.append(QString::fromUtf8(text));
            QTest::newRow(name) << fields << code << int(key);
        };
        row("empty e-mail", {"", "", "", ""}, 1, AppStrings::EmailIsRequired);
        row("empty confirmation", {"a@b.co", "", good, good}, 2,
            AppStrings::emailConfirmationIsRequired);
        row("badly formed", {"a@b", "a@b", good, good}, 3, AppStrings::InvalidEmail);
        row("confirmation differs in case", {"a@b.co", "A@b.co", good, good}, 4,
            AppStrings::emailsDoNotMatch);
        row("empty password", {"a@b.co", "a@b.co", "", ""}, 5, AppStrings::passwordIsRequired);
        row("empty password confirmation", {"a@b.co", "a@b.co", good, ""}, 6,
            AppStrings::passwordConfirmationIsRequired);
        row("seven characters", {"a@b.co", "a@b.co", "Sh@1234", "Sh@1234"}, 7,
            AppStrings::passwordMustBeAtLeast);
        row("eight small letters", {"a@b.co", "a@b.co", "abcdefgh", "abcdefgh"}, 8,
            AppStrings::passwordMustContainAtLeastUpp);
        row("no small letter", {"a@b.co", "a@b.co", "SHOP@1234", "SHOP@1234"}, 9,
            AppStrings::passwordMustContainAtLeastLow);
        row("no digit", {"a@b.co", "a@b.co", "Shop@shop", "Shop@shop"}, 10,
            AppStrings::passwordMustContainAtLeastNum);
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
        QCOMPARE(result.message, key < 0 ? u"Validation successful"_qs : text(key));
    }

    void resetRule_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<int>("code");
        QTest::newRow("empty") << QString() << 1;
        QTest::newRow("no dot after the at sign") << u"a@b"_qs << 3;
        QTest::newRow("good") << u"a@b.shopping"_qs << 0;
    }

    void resetRule()
    {
        QFETCH(QString, email);
        QFETCH(int, code);
        QCOMPARE(validateEmails(email, m_translator).code, code);
    }

private:
    QString text(int key) const
    {
        return key < 0 ? QString() : m_translator.trans(AppStrings(key));
    }

    Session m_session;
    Translator m_translator {m_session};
};

QTEST_GUILESS_MAIN(TestCredentialRules)
#include "tst_credential_rules.moc"
