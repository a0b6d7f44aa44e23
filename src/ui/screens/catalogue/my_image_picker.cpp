/*
 * Runs one picture pick at a time. pickImage opens a non-modal file dialog whose finished signal
 * feeds takeFile, which reads and test-decodes the file on a worker thread and answers through the
 * stored Callbacks. m_pick counts picks so an answer from a superseded pick is dropped. Success
 * and cancel both take the callbacks out before calling them and then emit finished.
 */
#include "my_image_picker.h"

#include "i18n/translator.h"
#include "selling/ticket_creation.h"

#include <QBuffer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QImageReader>
#include <QtConcurrent>

#include <optional>

namespace Tillbook {

namespace {

// Bytes stay empty whenever a refusal is set.
struct ReadPicture
{
    QByteArray bytes;
    // Why the file was refused, if it was.
    std::optional<AppStrings> refusal;
};

// Reads the whole file and decodes it once, small, on a worker thread.
ReadPicture readPicture(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, AppStrings::Picture_not_readable};
    if (file.size() > MyImagePicker::largestPictureBytes)
        return {{}, AppStrings::Picture_too_large};
    // The file is read up to one byte past the limit, so a file that grew after the size check is
    // still refused instead of being loaded whole.
    QByteArray bytes = file.read(MyImagePicker::largestPictureBytes + 1);
    if (bytes.size() > MyImagePicker::largestPictureBytes)
        return {{}, AppStrings::Picture_too_large};
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The test decode is scaled down to fit 300 by 300, for example 4000 by 3000 to 300 by 225.
    // expandedTo keeps a very thin picture such as 3000 by 1, which scales to a zero height, at
    // least 1 pixel high.
    if (const QSize size = reader.size(); size.isValid())
        reader.setScaledSize(size.scaled(300, 300, Qt::KeepAspectRatio).expandedTo({1, 1}));
    // The decoded image is only a check and is discarded; the untouched file bytes are what the
    // caller gets.
    if (reader.read().isNull())
        return {{}, AppStrings::Picture_not_readable};
    return {bytes, std::nullopt};
}

} // namespace

MyImagePicker::MyImagePicker(const Translator &translator, NoticePresenter &notices,
                             QObject *parent)
    : QObject(parent)
    , m_translator(translator)
    , m_notices(notices)
{ }

MyImagePicker::~MyImagePicker()
{
    // Disconnected before deletion so nothing the dialog emits on its way out reaches this picker.
    // Once the dialog deletes itself on close, the QPointer is null and delete does nothing.
    if (m_dialog)
        m_dialog->disconnect(this);
    delete m_dialog;
}

QFileDialog *MyImagePicker::fileDialog() const
{
    return m_dialog;
}

QString MyImagePicker::getMimeType(const QString &fileName)
{
    // The comparison is case-sensitive, so "photo.JPG" and the filter's .bmp, .webp and .tif files
    // all give "application/octet-stream".
    if (fileName.endsWith(u".jpg") || fileName.endsWith(u".jpeg"))
        return u"image/jpeg"_qs;
    if (fileName.endsWith(u".png"))
        return u"image/png"_qs;
    if (fileName.endsWith(u".gif"))
        return u"image/gif"_qs;
    return u"application/octet-stream"_qs;
}

QString MyImagePicker::imagesFilter()
{
    return u"Images (*.jpg *.jpeg *.png *.bmp *.webp *.gif *.tif *.tiff *.apng)"_qs;
}

void MyImagePicker::pickImage(QWidget *context, Callbacks callbacks)
{
    // The old dialog is disconnected before closing so its finished signal does not feed takeFile.
    // cancel then runs the old callbacks' onCancelled, which must happen before they are replaced
    // below.
    if (m_dialog) {
        m_dialog->disconnect(this);
        m_dialog->close();
        cancel();
    }
    m_callbacks = std::move(callbacks);
    ++m_pick;
    auto *dialog = new QFileDialog(context ? context->window() : nullptr, QString(), QString(),
                                   imagesFilter());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    connect(dialog, &QDialog::finished, this, [this, dialog](int result) {
        const QStringList chosen = dialog->selectedFiles();
        // A dialog accepted with no selection gives value(0) an empty path, which takeFile treats
        // as a cancel.
        takeFile(result == QDialog::Accepted ? chosen.value(0) : QString());
    });
    m_dialog = dialog;
    dialog->open();
}

void MyImagePicker::takeFile(const QString &path)
{
    if (path.isEmpty())
        return cancel();
    // If pickImage or takeFile runs again before the worker ends, m_pick moves on and this answer
    // is ignored.
    const int pick = ++m_pick;
    m_reading = true;
    auto *watcher = new QFutureWatcher<ReadPicture>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, path, pick] {
        // The watcher is released even when its answer is stale.
        watcher->deleteLater();
        if (pick != m_pick)
            return;
        m_reading = false;
        const ReadPicture read = watcher->result();
        if (read.refusal) {
            m_notices.showNotice(
                {m_translator.trans(AppStrings::Error),
                 QFileInfo(path).fileName() + u": " + m_translator.trans(*read.refusal), 4000,
                 AppColors::redColor()});
            return cancel();
        }
        // The callbacks are taken out before any runs, so a callback that starts a new pick keeps
        // that pick's callbacks stored.
        const Callbacks callbacks = std::exchange(m_callbacks, {});
        if (callbacks.onMimeType)
            callbacks.onMimeType(getMimeType(QFileInfo(path).fileName()));
        if (callbacks.onBytes)
            callbacks.onBytes(read.bytes);
        Q_EMIT finished();
    });
    watcher->setFuture(QtConcurrent::run(readPicture, path));
}

void MyImagePicker::cancel()
{
    m_reading = false;
    const Callbacks callbacks = std::exchange(m_callbacks, {});
    if (callbacks.onCancelled)
        callbacks.onCancelled();
    Q_EMIT finished();
}

} // namespace Tillbook
