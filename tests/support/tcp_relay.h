#pragma once

#include <QHostAddress>
#include <QObject>
#include <QTcpServer>

namespace Tillbook {

// A till's network cable: passes TCP connections from a local port to one server, both ways,
// until it is pulled. Pulled, every open connection is cut and new ones are refused, as when a
// shop's line goes down; put back, it listens on the same port again.
class TcpRelay : public QObject
{
public:
    TcpRelay(const QString &targetHost, quint16 targetPort, QObject *parent = nullptr);
    ~TcpRelay() override;

    // Listens on 127.0.0.1; false when no port could be had.
    bool start();
    // "127.0.0.1:port", the form the emulator variables take.
    QString address() const;
    void setConnected(bool connected);
    bool isConnected() const { return m_server.isListening(); }

private:
    void accept();

    QTcpServer m_server;
    QString m_targetHost;
    quint16 m_targetPort;
    quint16 m_port = 0;
};

} // namespace Tillbook
