/*
 * Serves fixed HTTP answers on localhost. The constructor listens and hands every accepted socket
 * to read(), which collects bytes until the headers end, counts the path and then writes the
 * answer set by serve(), or for a hang() path keeps the socket open in m_hanging. The destructor
 * aborts those hanging sockets that still exist. The free functions at the end make picture bytes
 * and file addresses for tests.
 */
#include "picture_server.h"

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QTcpSocket>

#include <numeric>

namespace Tillbook {

PictureServer::PictureServer()
{
    // With no port given, QTcpServer takes any free port, which address() reads back; a failed
    // listen leaves isListening() false.
    m_server.listen(QHostAddress::LocalHost);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            // Parented to the server, so sockets that never disconnect go with it; disconnected
            // ones delete themselves.
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

PictureServer::~PictureServer()
{
    // The QPointer is null for a hanging socket that was already deleted after its client went
    // away.
    for (const QPointer<QTcpSocket> &socket : std::as_const(m_hanging)) {
        if (socket)
            socket->abort();
    }
}

QString PictureServer::address(const QString &path) const
{
    return u"http://127.0.0.1:"_qs + QString::number(m_server.serverPort()) + path;
}

void PictureServer::serve(const QString &path, const QByteArray &body,
                          const QByteArray &contentType, int status)
{
    // A later serve() or hang() for the same path replaces the earlier answer.
    m_answers.insert(path, {body, contentType, status, false});
}

void PictureServer::hang(const QString &path)
{
    m_answers.insert(path, {{}, {}, 0, true});
}

int PictureServer::requests() const
{
    // Sum of every path's count, including paths that got a 404.
    return std::accumulate(m_requests.cbegin(), m_requests.cend(), 0);
}

void PictureServer::read(QTcpSocket *socket)
{
    // One request per connection is enough: every answer closes it.
    QByteArray request = socket->property("request").toByteArray() + socket->readAll();
    // Partial data builds up in the socket's "request" property across readyRead calls until the
    // blank line that ends the headers arrives.
    socket->setProperty("request", request);
    if (!request.contains("\r\n\r\n"))
        return;
    const QList<QByteArray> firstLine = request.left(request.indexOf("\r\n")).split(' ');
    // The second word of the request line: "GET /a.png HTTP/1.1" gives "/a.png"; a line with fewer
    // words is counted under the empty path.
    const QString path = firstLine.size() >= 2 ? QString::fromLatin1(firstLine[1]) : QString();
    ++m_requests[path];
    // Paths never set answer 404 with "not found".
    const Answer answer = m_answers.value(path, {"not found", "text/plain", 404, false});
    if (answer.hangs) {
        m_hanging.append(socket);
        return;
    }
    // Every status except 200 gets the reason "Not Found".
    const QByteArray reason = answer.status == 200 ? "OK" : "Not Found";
    socket->write("HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reason
                  + "\r\nContent-Type: " + answer.contentType + "\r\nContent-Length: "
                  + QByteArray::number(answer.body.size())
                  // What the cloud storage sends with its download addresses.
                  + "\r\nCache-Control: private, max-age=0\r\nConnection: close\r\n\r\n"
                  + answer.body);
    socket->disconnectFromHost();
}

QByteArray encodedPicture(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QByteArray pngBytes(const QSize &size, const QColor &color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return encodedPicture(image, "PNG");
}

// Returns an empty string when the file cannot be opened or fully written.
QString writeFileAddress(const QString &filePath, const QByteArray &bytes)
{
    QFile file(filePath);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return QUrl::fromLocalFile(file.fileName()).toString();
}

} // namespace Tillbook
