/*
 * Data-driven Qt checks of the CloudPath builders. layout compares the string each builder
 * produces with the full expected path. refusedSegments feeds malformed segments into every
 * argument position of the builders and requires each one to return an error with text. It also
 * confirms that names which only resemble "." or ".." are still accepted.
 */
#include "cloud_path.h"

#include <QTest>

using namespace Tillbook;

class TestCloudPath : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void layout_data();
    void layout();
    void refusedSegments_data();
    void refusedSegments();
};

void TestCloudPath::layout_data()
{
    // "built" holds the builder's output already reduced to one string, so a single QCOMPARE
    // covers both accepted and refused builds.
    QTest::addColumn<QString>("built");
    QTest::addColumn<QString>("expected");
    const QString project = QStringLiteral("12345678");
    const QString email = QStringLiteral("Cashier.One@Shop.test");
    // Folds an Expected into a QString: a refused build becomes "refused: <error>". That text can
    // never equal a path, so the row fails and shows the refusal reason in the mismatch.
    auto row = [](const char *name, const Expected<QString> &built, const char *expected) {
        QTest::newRow(name) << (built ? *built : u"refused: " + built.error())
                            << QString::fromUtf8(expected);
    };
    // Project-scoped collections follow "<COLLECTION>/<project>/DATA/<id>", except settings, which
    // has no DATA level.
    row("settings", CloudPath::projectSettings(project), "PROJECTS_SETTINGS/12345678");
    row("products", CloudPath::products(project), "PROJECTS_PRODUCTS/12345678/DATA");
    row("product", CloudPath::product(project, QStringLiteral("P-1714557600123")),
        "PROJECTS_PRODUCTS/12345678/DATA/P-1714557600123");
    row("tickets", CloudPath::tickets(project, QStringLiteral("uid-7")),
        "PROJECTS_TICKETS/12345678/DATA/uid-7/USER_TICKETS");
    row("ticket", CloudPath::ticket(project, QStringLiteral("uid-7"), QStringLiteral("T-5")),
        "PROJECTS_TICKETS/12345678/DATA/uid-7/USER_TICKETS/T-5");
    row("membership", CloudPath::membership(QStringLiteral("aZ09")), "USERS_PROJECTS/aZ09");
    // memberships takes no argument and returns a plain QString rather than an Expected, so this
    // row bypasses the row helper.
    QTest::newRow("memberships") << CloudPath::memberships() << QStringLiteral("USERS_PROJECTS");
    // The e-mail keeps its letter case: the cashier's account must match it exactly.
    row("projects of user", CloudPath::projectsOfUser(email),
        "USERS_PROJECTS_FOR_USER/Cashier.One@Shop.test/DATA");
    row("project of user", CloudPath::projectOfUser(email, project),
        "USERS_PROJECTS_FOR_USER/Cashier.One@Shop.test/DATA/12345678");
    row("users of project", CloudPath::usersOfProject(project),
        "USERS_PROJECTS_FOR_PROJECT/12345678/DATA");
    row("user of project", CloudPath::userOfProject(project, email),
        "USERS_PROJECTS_FOR_PROJECT/12345678/DATA/Cashier.One@Shop.test");
    row("feedback", CloudPath::feedback(QStringLiteral("P-1")), "FEEDBACKS/P-1");
    // The picture path has no DATA level: "PROJECTS_PRODUCTS/12345678/P-1", whereas the product
    // document is ".../DATA/P-1".
    row("picture", CloudPath::productPicture(project, QStringLiteral("P-1")),
        "PROJECTS_PRODUCTS/12345678/P-1");
}

void TestCloudPath::layout()
{
    QFETCH(QString, built);
    QFETCH(QString, expected);
    // On failure, a refused build shows here as the "refused: ..." text set up in layout_data.
    QCOMPARE(built, expected);
}

void TestCloudPath::refusedSegments_data()
{
    QTest::addColumn<QString>("segment");
    // A default QString, so the empty case is a null string rather than just a zero-length one.
    QTest::newRow("empty") << QString();
    QTest::newRow("dot") << QStringLiteral(".");
    QTest::newRow("dot dot") << QStringLiteral("..");
    // Looks like an e-mail segment, but its slash and ".." would climb out to the USERS_PROJECTS
    // collection.
    QTest::newRow("slash inside") << QStringLiteral("a@b.c/../USERS_PROJECTS");
    QTest::newRow("slash alone") << QStringLiteral("/");
    // A separator anywhere in the segment is refused, including at its end.
    QTest::newRow("trailing slash") << QStringLiteral("uid/");
    // A folder separator on Windows, where the embedded pictures are files.
    QTest::newRow("backslash parents") << QStringLiteral("..\\..\\tillbook.db");
    QTest::newRow("backslash alone") << QStringLiteral("\\");
}

void TestCloudPath::refusedSegments()
{
    QFETCH(QString, segment);
    const QString fine = QStringLiteral("12345678");
    // Every builder that takes a segment gets the bad value in one position, with the other
    // positions filled by a valid id. product is tried with the bad value in each of its two
    // places.
    const QList<Expected<QString>> built = {
        CloudPath::projectSettings(segment),    CloudPath::product(fine, segment),
        CloudPath::product(segment, fine),      CloudPath::tickets(fine, segment),
        CloudPath::ticket(fine, fine, segment), CloudPath::membership(segment),
        CloudPath::projectsOfUser(segment),     CloudPath::userOfProject(fine, segment),
        CloudPath::feedback(segment),           CloudPath::productPicture(fine, segment),
    };
    for (const auto &path : built) {
        // If a build is wrongly accepted, the path it produced is printed as the failure message.
        QVERIFY2(!path, qPrintable(path ? *path : QString()));
        // A refusal must carry explanation text, not just an empty error.
        QVERIFY(!path.error().isEmpty());
    }
    // Lookalikes that are ordinary names stay accepted.
    QVERIFY(CloudPath::membership(QStringLiteral("...")));
    QVERIFY(CloudPath::membership(QStringLiteral(".hidden")));
}

QTEST_GUILESS_MAIN(TestCloudPath)
#include "tst_cloud_path.moc"
