/*
 * Relays TCP from a local listening port to one target host and port. Each accepted client gets a
 * new socket to the target, bytes are copied each way as they arrive, and a close or error on
 * either side closes both. Every socket is a direct child of the relay, which is how
 * setConnected(false) finds and aborts them all after closing the listener. setConnected(true)
 * listens again on the port the first start() recorded.
 */
#include "tcp_relay.h"

#include <QTcpSocket>

namespace Tillbook {

TcpRelay::TcpRelay(const QString &targetHost, quint16 targetPort, QObject *parent)
    : QObject(parent)
    , m_targetHost(targetHost)
    , m_targetPort(targetPort)
{
    connect(&m_server, &QTcpServer::newConnection, this, &TcpRelay::accept);
}

TcpRelay::~TcpRelay()
{
    setConnected(false);
}

bool TcpRelay::start()
{
    // m_port is 0 on the first call, meaning any free port, and the chosen port afterwards, so
    // reconnecting asks for the same one; listen fails if something else took it meanwhile.
    if (!m_server.listen(QHostAddress::LocalHost, m_port))
        return false;
    m_port = m_server.serverPort();
    return true;
}

QString TcpRelay::address() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

void TcpRelay::setConnected(bool connected)
{
    // Nothing happens when the relay is already in the requested state.
    if (connected == m_server.isListening())
        return;
    if (connected) {
        start();
        return;
    }
    m_server.close();
    // The sockets are the relay's children: cutting them is aborting and deleting them.
    const QList<QTcpSocket *> open = findChildren<QTcpSocket *>(Qt::FindDirectChildrenOnly);
    for (QTcpSocket *socket : open) {
        socket->abort();
        socket->deleteLater();
    }
}

void TcpRelay::accept()
{
    while (QTcpSocket *client = m_server.nextPendingConnection()) {
        client->setParent(this);
        auto *server = new QTcpSocket(this);
        // Bytes the client sends before the server answers the connection wait in its buffer.
        const auto pass = [](QTcpSocket *from, QTcpSocket *to) {
            // While the target is still connecting, data stays in the sending socket; the
            // connected handler below passes it on.
            if (to->state() == QAbstractSocket::ConnectedState)
                to->write(from->readAll());
        };
        connect(client, &QTcpSocket::readyRead, server, [=] { pass(client, server); });
        connect(server, &QTcpSocket::readyRead, client, [=] { pass(server, client); });
        connect(server, &QTcpSocket::connected, client, [=] { pass(client, server); });
        // disconnect() drops every signal connection of each socket first, so the pair's second
        // disconnected or error signal cannot run closeBoth again; flush sends what is still
        // buffered before the close.
        const auto closeBoth = [client, server] {
            for (QTcpSocket *socket : {client, server}) {
                socket->disconnect();
                if (socket->state() == QAbstractSocket::ConnectedState)
                    socket->flush();
                socket->disconnectFromHost();
                socket->deleteLater();
            }
        };
        connect(client, &QTcpSocket::disconnected, this, closeBoth);
        connect(server, &QTcpSocket::disconnected, this, closeBoth);
        connect(server, &QTcpSocket::errorOccurred, this, closeBoth);
        // Connects asynchronously, so the client may already be sending by the time the target
        // answers.
        server->connectToHost(m_targetHost, m_targetPort);
    }
}

} // namespace Tillbook
