/*
 * Tests picture uploads through FireBaseManager and feedback through FeedBackService against the
 * local test backend. Instead of signing in, each test sets the session by hand to a fixed project
 * and a membership for one user. Uploads are checked by reading the stored object back: its bytes,
 * shrunk size and media type, replacement by a second upload, and refusals that leave nothing
 * stored. Feedback is checked by reading the stored document's fields, with its id built from a
 * ManualClock.
 */
#include "cloud_path.h"
#include "cloud_test_support.h"
#include "feedback_service.h"
#include "fire_base_manager.h"
#include "i18n/translator.h"
#include "session/clock.h"
#include "session/session.h"

#include <QBuffer>
#include <QCoroTask>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

using namespace Tillbook;

namespace {

const QString projectId = QStringLiteral("12345678");

template<typename T>
T run(QCoro::Task<T> &&task)
{
    return QCoro::waitFor(task);
}

// Encodes a plain filled image in the given format, giving real picture bytes of a chosen size.
QByteArray picture(int width, int height, const char *format)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

} // namespace

class TestPicturesAndFeedback : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_folder = std::make_unique<QTemporaryDir>();
        m_backend = makeBackendUnderTest(m_folder->path());
        m_session = std::make_unique<Session>();
        // Uploads and feedback take the project id and user id from the session, so both are set
        // directly here.
        Project project;
        project.id = projectId;
        m_session->currentProject = project;
        UserProject member;
        member.userId = u"uid-1"_qs;
        m_session->currentMembership = member;
        m_translator = std::make_unique<Translator>(*m_session);
        QVERIFY(m_translator->loadLoginTrans());
        const CloudBackend backend {m_backend->documents(), m_backend->connection()};
        m_manager = std::make_unique<FireBaseManager>(backend, m_backend->objects(), *m_session,
                                                      *m_translator);
        m_feedback = std::make_unique<FeedBackService>(backend, *m_session, *m_translator);
    }

    void cleanup()
    {
        m_feedback.reset();
        m_manager.reset();
        m_backend.reset();
        m_folder.reset();
    }

    void uploadStoresShrunkPicture_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QSize>("size"); // empty: stored exactly as given
        // Pictures are shrunk to 300 wide with their ratio kept, so 4000x3000 becomes 300x225 and
        // 600x300 becomes 300x150, and the media type is kept. Bytes that are not a picture are
        // stored unchanged.
        QTest::newRow("photograph")
            << picture(4000, 3000, "jpeg") << u"image/jpeg"_qs << QSize(300, 225);
        QTest::newRow("PNG keeps its type")
            << picture(600, 300, "png") << u"image/png"_qs << QSize(300, 150);
        QTest::newRow("not a picture") << QByteArray("plain words") << u"text/plain"_qs << QSize();
    }

    void uploadStoresShrunkPicture()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, type);
        QFETCH(QSize, size);
        QUrl received;
        // The callback receives the stored object's address, which fetchObject then reads back.
        const Result result = run(
            m_manager->uploadTheImage(type, bytes, u"P-1"_qs, [&](QUrl url) { received = url; }));
        QCOMPARE(result, Result::success(u"Lien created successfully"_qs));
        const StoredObject stored = m_backend->fetchObject(received);
        if (size.isEmpty()) {
            QCOMPARE(stored.bytes, bytes);
        } else {
            QCOMPARE(QImage::fromData(stored.bytes, "jpeg").size(), size);
        }
        QCOMPARE(stored.contentType, type);
    }

    void secondUploadReplacesFirst()
    {
        QUrl first;
        QUrl second;
        run(m_manager->uploadTheImage(u"image/png"_qs, picture(600, 600, "png"), u"P-1"_qs,
                                      [&](QUrl url) { first = url; }));
        run(m_manager->uploadTheImage(u"image/png"_qs, picture(300, 30, "png"), u"P-1"_qs,
                                      [&](QUrl url) { second = url; }));
        // The same object, now holding the second picture.
        QCOMPARE(second.path(), first.path());
        // The stored bytes are now the second picture, and its 300x30 size comes back unchanged.
        QCOMPARE(QImage::fromData(m_backend->fetchObject(second).bytes).size(), QSize(300, 30));
    }

    // An object's media type is out of reach of other objects' names.
    void objectNamesDoNotReachMediaTypes()
    {
        // The object beside it has the same name plus a suffix and holds HTML text. The first
        // object's download must still report image/png.
        const QString named = *CloudPath::productPicture(projectId, u"P-1"_qs);
        QVERIFY(run(m_backend->objects().putObject(named, picture(30, 3, "png"), u"image/png"_qs)));
        const QString beside = named + u".content-type"_qs;
        QVERIFY(run(m_backend->objects().putObject(beside, "text/html", u"image/png"_qs)));
        const auto address = run(m_backend->objects().downloadUrl(named));
        QVERIFY2(address, qPrintable(address.error()));
        QCOMPARE(m_backend->fetchObject(*address).contentType, u"image/png"_qs);
    }

    void uploadRefusals_data()
    {
        QTest::addColumn<bool>("online");
        QTest::addColumn<QString>("productId");
        QTest::addColumn<QString>("messageStart");
        // Offline gives the network message; an id containing a slash is refused with an error
        // message. In both rows the result code is -1 and the callback never runs.
        QTest::newRow("offline") << false << u"P-9"_qs << QString();
        QTest::newRow("slash in the id") << true << u"P-9/../x"_qs << u"Failed to create Lien: "_qs;
    }

    void uploadRefusals()
    {
        QFETCH(bool, online);
        QFETCH(QString, productId);
        QFETCH(QString, messageStart);
        m_backend->setReachable(online);
        bool called = false;
        const Result result = run(m_manager->uploadTheImage(
            u"image/png"_qs, picture(10, 10, "png"), productId, [&](QUrl) { called = true; }));
        QCOMPARE(result.code, -1);
        if (messageStart.isEmpty())
            QCOMPARE(result.message, m_translator->trans(AppStrings::Checking_network));
        else
            QVERIFY2(result.message.startsWith(messageStart), qPrintable(result.message));
        QVERIFY(!called);
        m_backend->setReachable(true);
        // Reachability is restored before checking that no object exists at the P-9 product
        // picture path.
        const auto stored = run(
            m_backend->objects().downloadUrl(*CloudPath::productPicture(projectId, u"P-9"_qs)));
        QVERIFY(!stored); // nothing was stored
    }

    void feedbackIsStored()
    {
        ManualClock clock(QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC));
        const FeedbackModel feedback
            = FeedBackService::makeFeedback(*m_session, clock, u"More colours"_qs);
        // The digits are the clock's time in milliseconds since the epoch, 1714557600 seconds
        // times 1000, after a P- prefix.
        QCOMPARE(feedback.id, u"P-1714557600000"_qs);
        QCOMPARE(run(m_feedback->createFeedback(feedback)),
                 Result::success(u"Feedback sent successfully"_qs));
        const auto stored
            = run(m_backend->documents().getDocument(*CloudPath::feedback(u"P-1714557600000"_qs)));
        QVERIFY(stored && *stored);
        QCOMPARE((*stored)->fields.value(u"message"_qs).toString(), u"More colours"_qs);
        QCOMPARE((*stored)->fields.value(u"idProject"_qs).toString(), projectId);
        QCOMPARE((*stored)->fields.value(u"idUser"_qs).toString(), u"uid-1"_qs);

        // Offline, sending the same feedback again fails with the network message.
        m_backend->setReachable(false);
        QCOMPARE(run(m_feedback->createFeedback(feedback)),
                 Result::error(m_translator->trans(AppStrings::Checking_network)));
    }

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<BackendUnderTest> m_backend;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<Translator> m_translator;
    std::unique_ptr<FireBaseManager> m_manager;
    std::unique_ptr<FeedBackService> m_feedback;
};

QTEST_GUILESS_MAIN(TestPicturesAndFeedback)
#include "tst_pictures_and_feedback.moc"
