#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QUrl>

class QImage;
class QTcpSocket;

namespace Tillbook {

// A small web server on 127.0.0.1 for the picture views' tests: each path answers what was set
// for it (404 otherwise), or never answers at all, and every request is counted.
class PictureServer : public QObject
{
public:
    PictureServer();
    ~PictureServer() override;

    bool isListening() const { return m_server.isListening(); }
    QString address(const QString &path) const;

    void serve(const QString &path, const QByteArray &body,
               const QByteArray &contentType = "image/png", int status = 200);
    // Requests for the path are read and left waiting, the connection open.
    void hang(const QString &path);

    int requests(const QString &path) const { return m_requests.value(path); }
    int requests() const;

private:
    struct Answer
    {
        QByteArray body;
        QByteArray contentType;
        int status = 200;
        bool hangs = false;
    };

    void read(QTcpSocket *socket);

    QTcpServer m_server;
    QHash<QString, Answer> m_answers;
    QHash<QString, int> m_requests;
    QList<QPointer<QTcpSocket>> m_hanging;
};

// A picture encoded in a format ("PNG", "JPG"...), for serving or writing to disk.
QByteArray encodedPicture(const QImage &image, const char *format);
// The bytes of a PNG picture of one colour.
QByteArray pngBytes(const QSize &size, const QColor &color);
// Writes the bytes to the file and returns its `file:` address; empty when it cannot.
QString writeFileAddress(const QString &filePath, const QByteArray &bytes);

} // namespace Tillbook
