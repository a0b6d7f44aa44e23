/*
 * Tests parsing of HTTP dates and HttpNetworkTime, which takes the server time from a response's
 * Date header. A LocalSite on the loopback address plays the server. Its rows can send a Date
 * header, send a response without one, or never answer until the request's time limit runs out.
 */
#include "network_time.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace Tillbook;
using namespace std::chrono_literals;

namespace {

// A web site on 127.0.0.1 that answers every request with `answer`, or never when it is empty.
class LocalSite : public QObject
{
public:
    // Listens on any free loopback port. On each connection it reads the request and writes the
    // fixed answer unless that answer is empty, leaving the socket open either way.
    explicit LocalSite(QByteArray answer)
        : m_answer(std::move(answer))
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *socket = m_server.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                socket->readAll();
                if (!m_answer.isEmpty())
                    socket->write(m_answer);
            });
        });
    }
    QUrl url() const { return QUrl(u"http://127.0.0.1:%1/"_qs.arg(m_server.serverPort())); }

private:
    QTcpServer m_server;
    QByteArray m_answer;
};

} // namespace

class TestNetworkTime : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parsesHttpDates_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QDateTime>("expected");
        QTest::newRow("usual") << QByteArray("Sun, 06 Nov 1994 08:49:37 GMT")
                               << QDateTime(QDate(1994, 11, 6), QTime(8, 49, 37), Qt::UTC);
        QTest::newRow("end of year") << QByteArray("Thu, 31 Dec 2026 23:59:59 GMT")
                                     << QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59), Qt::UTC);
        QTest::newRow("not a date") << QByteArray("yesterday") << QDateTime();
        // Only the GMT form is accepted; a numeric offset gives an invalid date.
        QTest::newRow("other zone") << QByteArray("Sun, 06 Nov 1994 08:49:37 +0100") << QDateTime();
    }

    void parsesHttpDates()
    {
        QFETCH(QByteArray, text);
        QFETCH(QDateTime, expected);
        QCOMPARE(parseHttpDate(text), expected);
    }

    void headRequest_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QDateTime>("expected");
        QTest::newRow("date header")
            << QByteArray("HTTP/1.1 200 OK\r\nDate: Mon, 14 Dec 2026 08:00:00 GMT\r\n"
                          "Content-Length: 0\r\n\r\n")
            << QDateTime(QDate(2026, 12, 14), QTime(8, 0), Qt::UTC);
        QTest::newRow("no date header")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n") << QDateTime();
        QTest::newRow("never answers") << QByteArray() << QDateTime();
    }

    void headRequest()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QDateTime, expected);
        LocalSite site(answer);
        QNetworkAccessManager network;
        // A 300 ms limit keeps the silent row short. Both the missing-header and silent rows must
        // give no time, which value_or turns into an invalid QDateTime for the comparison.
        HttpNetworkTime time(network, site.url(), 300ms);
        auto asking = time.getNetworkTime();
        const std::optional<QDateTime> got = QCoro::waitFor(asking);
        QCOMPARE(got.value_or(QDateTime()), expected);
    }
};

QTEST_GUILESS_MAIN(TestNetworkTime)
#include "tst_network_time.moc"
