/*
 * Tests how the catalogue picks pictures: MyImagePicker's mapping from file name to type, its file
 * dialog, its refusals of oversized or unreadable files, and the two dialogs that offer
 * web-or-file and ask for a web address. Before each test, init makes a fresh temporary folder and
 * a shown 1024x700 parent window. After each test, cleanup closes every other top-level window and
 * destroys leftover widgets, so no dialog carries over into the next test. Picker results are read
 * from the ordered string list that recording() builds, and from the finished signal when a read
 * completes later. Dialog actions append to m_received.
 */
#include "i18n/translator.h"
#include "kit/simple_button.h"
#include "kit/simple_input.h"
#include "kit/theme.h"
#include "open_dialog.h"
#include "picture_server.h"
#include "recorded_notices.h"
#include "screens/catalogue/alert_select_type_image.h"
#include "screens/catalogue/my_image_picker.h"
#include "screens/catalogue/select_image.h"
#include "session/session.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Tillbook;

class TestCataloguePictures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void mimeTypeByTheEndOfTheName_data();
    void mimeTypeByTheEndOfTheName();
    void pickingThroughTheFileDialog();
    void cancellingTheFileDialog();
    void refusedFiles_data();
    void refusedFiles();
    void newPickReplacesAnOpenOne();

    void selectTypeButtons_data();
    void selectTypeButtons();
    void selectTypeLayout_data();
    void selectTypeLayout();
    void webAddressDialog();
    void webAddressDialogClosedWithoutAnswer();

private:
    // Returns the full path of the written file, or an empty string if the file can't be opened or
    // fewer bytes than given were written.
    QString writeFile(const QString &name, const QByteArray &bytes);
    // What a pick handed over, in order: "mime:<type>", "bytes:<size>", "cancelled".
    MyImagePicker::Callbacks recording(QStringList *calls, QByteArray *bytes = nullptr);

    Session m_session;
    // m_session is declared just above, so it is constructed before the translator that is built
    // from it.
    Translator m_translator {m_session};
    RecordedNotices m_notices;
    // Replaced in init, so each test writes into an empty folder; the previous QTemporaryDir
    // deletes its folder when destroyed.
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<QWidget> m_window;
    // What the dialogs' actions received: a member, so that a dialog closed after a failed
    // check still has somewhere to write.
    QStringList m_received;
};

void TestCataloguePictures::initTestCase()
{
    // Later checks compare widget texts with translations, so the strings must load before any
    // test runs.
    QVERIFY(m_translator.loadLoginTrans());
    Theme::apply(true);
}

void TestCataloguePictures::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    m_notices.shown.clear();
    m_received.clear();
    m_window = std::make_unique<QWidget>();
    m_window->resize(1024, 700);
    m_window->show();
}

void TestCataloguePictures::cleanup()
{
    // Closes dialogs a test left open, including those left by a check that failed before the
    // dialog was answered.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget != m_window.get())
            widget->close();
    }
    m_window.reset();
    // Runs pending deleteLater deletions now, so widgets scheduled for deletion are gone before
    // the next init.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QString TestCataloguePictures::writeFile(const QString &name, const QByteArray &bytes)
{
    QFile file(m_folder->filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return file.fileName();
}

MyImagePicker::Callbacks TestCataloguePictures::recording(QStringList *calls, QByteArray *bytes)
{
    // The three lambdas follow the order of MyImagePicker::Callbacks: picked bytes, then the type,
    // then cancellation; the captured pointers must outlive the pick.
    return {[calls, bytes](const QByteArray &picked) {
                calls->append(u"bytes:"_qs + QString::number(picked.size()));
                if (bytes)
                    *bytes = picked;
            },
            [calls](const QString &mimeType) { calls->append(u"mime:"_qs + mimeType); },
            [calls] {
                calls->append(u"cancelled"_qs);
            }};
}

// Only the lowercase endings .jpg, .jpeg, .png and .gif get an image type; upper or mixed case,
// webp and bmp (though the dialog offers them) and a png ending that is not last all give
// application/octet-stream.
void TestCataloguePictures::mimeTypeByTheEndOfTheName_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("mimeType");
    const QString octets = u"application/octet-stream"_qs;
    QTest::newRow("jpg") << u"cola.jpg"_qs << u"image/jpeg"_qs;
    QTest::newRow("jpeg") << u"cola.jpeg"_qs << u"image/jpeg"_qs;
    QTest::newRow("png") << u"cola.png"_qs << u"image/png"_qs;
    QTest::newRow("gif") << u"cola.gif"_qs << u"image/gif"_qs;
    QTest::newRow("capital JPG") << u"COLA.JPG"_qs << octets;
    QTest::newRow("mixed case Png") << u"cola.Png"_qs << octets;
    QTest::newRow("webp offered but untyped") << u"cola.webp"_qs << octets;
    QTest::newRow("bmp") << u"cola.bmp"_qs << octets;
    QTest::newRow("png inside the name") << u"cola.png.zip"_qs << octets;
    QTest::newRow("no dot") << u"colajpg"_qs << octets;
    QTest::newRow("no extension") << u"cola"_qs << octets;
}

void TestCataloguePictures::mimeTypeByTheEndOfTheName()
{
    QFETCH(QString, fileName);
    QFETCH(QString, mimeType);
    QCOMPARE(MyImagePicker::getMimeType(fileName), mimeType);
}

void TestCataloguePictures::pickingThroughTheFileDialog()
{
    // A real 900x600 PNG, large enough that any shrinking or re-encoding would change the bytes
    // compared below.
    const QByteArray picture = pngBytes({900, 600}, Qt::darkCyan);
    const QString path = writeFile(u"cola.png"_qs, picture);
    MyImagePicker picker(m_translator, m_notices);
    QStringList calls;
    QByteArray bytes;
    QSignalSpy finished(&picker, &MyImagePicker::finished);
    // Opens the file dialog and returns; the answer arrives later through the callbacks.
    picker.pickImage(m_window.get(), recording(&calls, &bytes));

    QFileDialog *dialog = picker.fileDialog();
    QVERIFY(dialog && dialog->isVisible());
    // The dialog has exactly one name filter, and every extension checked below must appear in it.
    QCOMPARE(dialog->nameFilters(), QStringList {MyImagePicker::imagesFilter()});
    for (const char *extension :
         {"jpg", "jpeg", "png", "bmp", "webp", "gif", "tif", "tiff", "apng"})
        QVERIFY(MyImagePicker::imagesFilter().contains(u"*."_qs + QLatin1String(extension)));
    QVERIFY(MyImagePicker::imagesFilter().startsWith(u"Images ("));
    // ExistingFile lets the user choose only one file that already exists.
    QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);

    dialog->selectFile(path);
    static_cast<QDialog *>(dialog)->accept(); // as its Open button does
    // Reading the chosen file is asynchronous, so the test waits for finished, for up to 5
    // seconds.
    QVERIFY(finished.wait(5000));
    // The type first, then the file's own bytes, not shrunk.
    QCOMPARE(calls,
             QStringList({u"mime:image/png"_qs, u"bytes:"_qs + QString::number(picture.size())}));
    QCOMPARE(bytes, picture);
    QVERIFY(m_notices.shown.isEmpty());
    // The dialog is released after the pick, possibly later, so the check is polled.
    QTRY_VERIFY(!picker.fileDialog());
}

void TestCataloguePictures::cancellingTheFileDialog()
{
    MyImagePicker picker(m_translator, m_notices);
    QStringList calls;
    picker.pickImage(m_window.get(), recording(&calls));
    QVERIFY(picker.fileDialog());
    // Rejecting reports cancellation synchronously, so calls already holds it on the next line.
    picker.fileDialog()->reject();
    QCOMPARE(calls, QStringList {u"cancelled"_qs});
    // Lets queued events run, then checks that the cancellation was reported only once.
    QTest::qWait(20);
    QCOMPARE(calls.size(), 1);
}

void TestCataloguePictures::refusedFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    // When above zero, the written file is resized to this many bytes after writing.
    QTest::addColumn<qint64>("size");
    QTest::addColumn<int>("refusal");
    const int tooLarge = int(AppStrings::Picture_too_large);
    const int unreadable = int(AppStrings::Picture_not_readable);
    const QByteArray picture = pngBytes({400, 300}, Qt::red);
    // (40 << 20) + 1 = 41,943,041 bytes, one byte over 40 MiB, so the size check refuses it before
    // any decoding.
    QTest::newRow("over 40 MB") << u"big.jpg"_qs << picture << (40LL << 20) + 1 << tooLarge;
    QTest::newRow("text named png")
        << u"menu.png"_qs << QByteArray("today: couscous") << 0LL << unreadable;
    // The first half of a valid PNG, which has a correct header but can't be decoded.
    QTest::newRow("cut short") << u"cut.png"_qs << picture.left(picture.size() / 2) << 0LL
                               << unreadable;
    QTest::newRow("empty") << u"empty.gif"_qs << QByteArray() << 0LL << unreadable;
    // An empty name means no file is written, so the path points to missing.png, which never
    // exists.
    QTest::newRow("missing") << QString() << QByteArray() << 0LL << unreadable;
}

void TestCataloguePictures::refusedFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(qint64, size);
    QFETCH(int, refusal);
    // Kept only for the missing-file row; every other row replaces it with the path of the written
    // file.
    QString path = m_folder->filePath(u"missing.png"_qs);
    if (!name.isEmpty()) {
        path = writeFile(name, content);
        if (size > 0)
            QVERIFY(QFile::resize(path, size)); // sparse: a picture followed by zeros
    }
    MyImagePicker picker(m_translator, m_notices);
    QStringList calls;
    QSignalSpy finished(&picker, &MyImagePicker::finished);
    picker.pickImage(m_window.get(), recording(&calls));
    // takeFile hands over a path directly, as if the file dialog had returned it.
    picker.takeFile(path);
    // The read has started but not finished.
    QVERIFY(picker.isReading());
    QVERIFY(finished.wait(10000));
    QVERIFY(!picker.isReading());
    // A refused file is reported as a cancellation, with no type and no bytes.
    QCOMPARE(calls, QStringList {u"cancelled"_qs});
    // Exactly one error notice: the title is the translated Error, the message begins with the
    // file name and contains the refusal text, and the background is red.
    QCOMPARE(m_notices.shown.size(), 1);
    const Notice &notice = m_notices.shown.first();
    QCOMPARE(notice.title, m_translator.trans(AppStrings::Error));
    QVERIFY(notice.message.contains(m_translator.trans(AppStrings(refusal))));
    QVERIFY(notice.message.startsWith(QFileInfo(path).fileName()));
    QCOMPARE(notice.background, AppColors::redColor());
}

void TestCataloguePictures::newPickReplacesAnOpenOne()
{
    const QString path = writeFile(u"tea.jpeg"_qs, pngBytes({50, 50}, Qt::yellow));
    MyImagePicker picker(m_translator, m_notices);
    QStringList first;
    QStringList second;
    // The first pick's dialog is still open when the second pick starts.
    picker.pickImage(m_window.get(), recording(&first));
    QPointer<QFileDialog> firstDialog = picker.fileDialog();
    picker.pickImage(m_window.get(), recording(&second));
    // Starting a new pick cancels the open one synchronously, before anything is read.
    QCOMPARE(first, QStringList {u"cancelled"_qs});
    // The first dialog is deleted, possibly later; the QPointer becomes null when it is.
    QTRY_VERIFY(!firstDialog);
    QSignalSpy finished(&picker, &MyImagePicker::finished);
    picker.takeFile(path);
    QVERIFY(finished.wait(5000));
    // A png written under a .jpeg name: the type follows the name, as the cloud is told.
    QCOMPARE(second.value(0), u"mime:image/jpeg"_qs);
    // The second pick got both its type and its bytes, and the first pick got nothing after its
    // cancellation.
    QCOMPARE(second.size(), 2);
    QCOMPARE(first.size(), 1);
}

void TestCataloguePictures::selectTypeButtons_data()
{
    QTest::addColumn<bool>("web");
    QTest::newRow("from the web") << true;
    QTest::newRow("select a file") << false;
}

void TestCataloguePictures::selectTypeButtons()
{
    QFETCH(bool, web);
    // An alias for m_received, which the lambdas write through this, so the dialog's actions can't
    // point at a local that has gone out of scope.
    QStringList &actions = m_received;
    // The first action is the file choice and the second is the web choice; the labels passed to
    // append tell them apart.
    AlertSelectTypeImage *dialog = showSelectTypeImageDialog(
        m_window.get(), m_translator, [this] { m_received.append(u"file"_qs); },
        [this] { m_received.append(u"web"_qs); });
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->fromWebButton()->text(), m_translator.trans(AppStrings::from_web));
    QCOMPARE(dialog->selectFileButton()->text(), m_translator.trans(AppStrings::select_file));
    QCOMPARE(dialog->fromWebButton()->background(), AppColors::greenColor());
    QVERIFY(!dialog->fromWebButton()->icon().isNull());
    QVERIFY(!dialog->selectFileButton()->icon().isNull());
    QPointer<AlertSelectTypeImage> open = dialog;
    QTest::mouseClick(web ? dialog->fromWebButton() : dialog->selectFileButton(), Qt::LeftButton);
    // Exactly one action runs per click, and it is the one for the button clicked.
    QCOMPARE(actions, QStringList {web ? u"web"_qs : u"file"_qs});
    // The dialog deletes itself after a choice.
    QTRY_VERIFY(!open);
}

void TestCataloguePictures::selectTypeLayout_data()
{
    QTest::addColumn<int>("windowWidth");
    QTest::addColumn<bool>("stacked");
    QTest::newRow("wide") << 1024 << false;
    QTest::newRow("small") << 500 << true;
    QTest::newRow("narrow") << 320 << true;
}

void TestCataloguePictures::selectTypeLayout()
{
    QFETCH(int, windowWidth);
    QFETCH(bool, stacked);
    m_window->resize(windowWidth, 600);
    AlertSelectTypeImage *dialog = showSelectTypeImageDialog(m_window.get(), m_translator, {}, {});
    QCOMPARE(dialog->isStacked(), stacked);
    // The dialog is 40 pixels narrower than the window, capped at 500: 1024 gives 500, 500 gives
    // 460, 320 gives 280.
    QCOMPARE(dialog->width(), std::min(500, windowWidth - 40));
    const QRect web = dialog->fromWebButton()->geometry();
    const QRect file = dialog->selectFileButton()->geometry();
    // Whether side by side or stacked, both buttons stay inside the dialog and do not overlap.
    QVERIFY(dialog->rect().contains(web) && dialog->rect().contains(file));
    QVERIFY(!web.intersects(file));
    if (stacked)
        QVERIFY(web.bottom() < file.top()); // the web button on top
    else
        QCOMPARE(web.top(), file.top());
}

void TestCataloguePictures::webAddressDialog()
{
    QStringList &received = m_received;
    AlertChoseImage *dialog
        = selectImageDialog(m_window.get(), m_translator,
                            [this](const QString &address) { m_received.append(address); });
    // With the 1024-wide window set up in init, the dialog takes the whole width, and the address
    // field takes a third of it: 1024 / 3 = 341.
    QCOMPARE(dialog->size(), QSize(1024, 300));
    QCOMPARE(dialog->addressInput()->width(), 1024 / 3);
    auto *line = dialog->addressInput()->findChild<QLineEdit *>();
    QVERIFY(line);
    QCOMPARE(line->accessibleName(), m_translator.trans(AppStrings::PasteUrl)); // its hint
    // The typed text has two leading spaces, one trailing space and a space inside it.
    QTest::keyClicks(line, u"  https://pictures.example/cola 1l.png "_qs);
    QPointer<AlertChoseImage> open = dialog;
    QTest::mouseClick(dialog->selectButton(), Qt::LeftButton);
    // No check that this is an address or a picture: the view shows its error icon if not.
    QCOMPARE(received, QStringList {u"https://pictures.example/cola 1l.png"_qs});
    QTRY_VERIFY(!open);
    // Closing the dialog after the answer does not call the action a second time.
    QCOMPARE(received.size(), 1);
}

void TestCataloguePictures::webAddressDialogClosedWithoutAnswer()
{
    m_window->resize(500, 600);
    QStringList &received = m_received;
    AlertChoseImage *dialog
        = selectImageDialog(m_window.get(), m_translator,
                            [this](const QString &address) { m_received.append(address); });
    // At a 500-wide window the field is the window width less 40, 460, not a third of it.
    QCOMPARE(dialog->addressInput()->width(), 500 - 40);
    QTest::keyClicks(dialog->addressInput()->findChild<QLineEdit *>(),
                     u"https://x.example/a.png"_qs);
    // Escape closes the dialog without using the typed address, and the action still runs once,
    // with a null string.
    QTest::keyClick(dialog, Qt::Key_Escape);
    QCOMPARE(received, QStringList {QString()});
}

// Creates the QApplication the widgets need and runs the private slots as tests.
QTEST_MAIN(TestCataloguePictures)
#include "tst_catalogue_pictures.moc"
