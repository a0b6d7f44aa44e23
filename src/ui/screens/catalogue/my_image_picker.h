#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QFileDialog;
class QWidget;

namespace Tillbook {

class NoticePresenter;
class Translator;

// Picks one picture file from the machine through the system's file dialog, limited to the
// "Images" group. The file is read and checked away from the user-interface thread: a file
// over 40 MB or one that does not decode as a picture is refused at once with a notice, so
// the editor never holds a picture it cannot show or shrink.
class MyImagePicker : public QObject
{
    Q_OBJECT

public:
    struct Callbacks
    {
        std::function<void(const QByteArray &bytes)> onBytes;
        std::function<void(const QString &mimeType)> onMimeType;
        std::function<void()> onCancelled;
    };

    static constexpr qint64 largestPictureBytes = 40 * 1024 * 1024;

    MyImagePicker(const Translator &translator, NoticePresenter &notices,
                  QObject *parent = nullptr);
    ~MyImagePicker() override;

    // The media type by the end of the file name, compared case-sensitively: ".jpg" and ".jpeg"
    // give "image/jpeg", ".png" "image/png", ".gif" "image/gif", anything else
    // "application/octet-stream".
    static QString getMimeType(const QString &fileName);
    // The dialog's filter: "Images (*.jpg *.jpeg *.png ...)".
    static QString imagesFilter();

    // Opens the file dialog over the context's window and returns at once. A cancel runs only
    // onCancelled; a chosen file runs onMimeType and then onBytes, or, when refused or
    // unreadable, a notice and onCancelled. A new pick replaces one still open.
    void pickImage(QWidget *context, Callbacks callbacks);
    // What choosing a file leads to, also for a path got another way (tests feed one here).
    // An empty path is a cancel.
    void takeFile(const QString &path);

    // The file dialog while it is open.
    QFileDialog *fileDialog() const;
    // A chosen file is still being read and checked.
    bool isReading() const { return m_reading; }

Q_SIGNALS:
    // The pick ended, whichever callback ran.
    void finished();

private:
    void cancel();

    const Translator &m_translator;
    NoticePresenter &m_notices;
    Callbacks m_callbacks;
    QPointer<QFileDialog> m_dialog;
    bool m_reading = false;
    // Tells the answer of a superseded pick from the current one.
    int m_pick = 0;
};

} // namespace Tillbook
