/*
 * Tests the two real transports, TcpTransport and CupsTransport, against servers the test runs
 * itself: QTcpServer listeners on localhost and one CupsServer that is started on first use and
 * shared by the CUPS tests. Every send goes through sendInBackground, which runs the blocking
 * sendRaw on a pool thread while this thread's event loop serves the listeners and fires timers.
 * Each failure test checks both the wording of the message and that the failure came within a
 * bound set a little above the transport's time limit. The CUPS tests share one server, so a test
 * that disables or adds a queue undoes it.
 */
#include "cups_server.h"
#include "cups_transport.h"
#include "io/background.h"
#include "tcp_transport.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

using namespace Tillbook;
using namespace std::chrono_literals;

namespace {

// Runs a blocking transport call on another thread while this one keeps its event loop going
// (the test's own servers live on it).
Result sendInBackground(PrinterTransport &transport, const QString &printer,
                        const QByteArray &bytes)
{
    // Static, so one pool serves every call for the life of the test process.
    static QThreadPool pool;
    const QFuture<Result> sending
        = runInBackground(pool, [&] { return transport.sendRaw(printer, bytes); });
    QFutureWatcher<Result> watcher;
    QEventLoop loop;
    // Connected before the future is set, so the quit is wired up before the watcher starts
    // reporting.
    QObject::connect(&watcher, &QFutureWatcher<Result>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(sending);
    // The loop runs only while the send is still going, and the watcher's finished signal ends it.
    if (!sending.isFinished())
        loop.exec();
    return sending.result();
}

QByteArray receipt()
{
    // Passing the length keeps all 20 bytes, including the zero byte that would end a plain C
    // string.
    QByteArray bytes("\x1b@\x1b\x61\x31Tillbook\n\x00\xff\x1dV0", 20);
    // Another 3000 bytes, so the payload is larger than a few bytes.
    bytes += QByteArray(3000, '\x55');
    return bytes;
}

} // namespace

class TestPrinterTransports : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tcpAddresses_data();
    void tcpAddresses();
    void tcpDeliversBytes();
    void tcpRefused();
    void tcpListenerThatNeverReads();

    void cupsDeliversBytes();
    void cupsMissingPrinter();
    void cupsStoppedPrinter();
    void cupsUnknownJobStateIsNotPrinted();

private:
    CupsServer *cups();
    std::unique_ptr<CupsServer> m_cups;
};

void TestPrinterTransports::tcpAddresses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    // With no port given, the port is 9100.
    QTest::newRow("host only") << QStringLiteral("192.168.1.50") << QStringLiteral("192.168.1.50")
                               << 9100;
    QTest::newRow("host and port")
        << QStringLiteral(" printer.local:9101 ") << QStringLiteral("printer.local") << 9101;
    QTest::newRow("bracketed v6") << QStringLiteral("[::1]:9102") << QStringLiteral("::1") << 9102;
    // A bare IPv6 address is refused; a v6 host needs brackets to be given with a port.
    QTest::newRow("bare v6") << QStringLiteral("::1") << QString() << 0;
    // Ports 0 and 70000 both fail, so only 1 to 65535 is accepted.
    QTest::newRow("port zero") << QStringLiteral("host:0") << QString() << 0;
    QTest::newRow("port too large") << QStringLiteral("host:70000") << QString() << 0;
    QTest::newRow("empty") << QString() << QString() << 0;
    QTest::newRow("letters as port") << QStringLiteral("host:abc") << QString() << 0;
}

void TestPrinterTransports::tcpAddresses()
{
    QFETCH(QString, text);
    QFETCH(QString, host);
    QFETCH(int, port);
    const auto address = TcpTransport::parseAddress(text);
    // A row with an empty host expects no address at all.
    QCOMPARE(address.has_value(), !host.isEmpty());
    if (address) {
        QCOMPARE(address->host, host);
        QCOMPARE(int(address->port), port);
    }
}

void TestPrinterTransports::tcpDeliversBytes()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    QByteArray received;
    bool closed = false;
    // The handlers capture received and closed by reference; they run on this thread while
    // sendInBackground spins the event loop.
    connect(&server, &QTcpServer::newConnection, this, [&] {
        QTcpSocket *socket = server.nextPendingConnection();
        connect(socket, &QTcpSocket::readyRead, this,
                [&received, socket] { received += socket->readAll(); });
        connect(socket, &QTcpSocket::disconnected, this, [&closed] { closed = true; });
    });
    TcpTransport transport(3s);
    const Result sent = sendInBackground(
        transport, QStringLiteral("127.0.0.1:%1").arg(server.serverPort()), receipt());
    QVERIFY2(sent.isSuccess(), qPrintable(sent.message));
    // Waits for the transport to close the connection, so the whole stream has arrived before it
    // is compared.
    QTRY_VERIFY(closed);
    QCOMPARE(received, receipt());
}

void TestPrinterTransports::tcpRefused()
{
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    // Closing the probe frees a port that was valid a moment ago, so the connection is refused
    // instead of timing out elsewhere.
    probe.close(); // nothing listens there any more
    TcpTransport transport(2s);
    QElapsedTimer timer;
    timer.start();
    const Result sent
        = sendInBackground(transport, QStringLiteral("127.0.0.1:%1").arg(port), receipt());
    QVERIFY(!sent.isSuccess());
    QVERIFY2(sent.message.contains(QStringLiteral("cannot be reached")), qPrintable(sent.message));
    // The refusal must be reported within the 2 s limit plus half a second of slack.
    QVERIFY(timer.elapsed() < 2500);
}

void TestPrinterTransports::tcpListenerThatNeverReads()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    connect(&server, &QTcpServer::newConnection, this, [&server] {
        QTcpSocket *socket = server.nextPendingConnection();
        // A read buffer of one byte stops the socket from draining the connection, so the sender's
        // writes back up.
        socket->setReadBufferSize(1); // accept, then never read
        // Parented to the server, so the socket is deleted with it at the end of the test.
        socket->setParent(&server);
    });
    TcpTransport transport(1s);
    // More than the kernel's buffers on both sides can hold.
    const QByteArray large(64 * 1024 * 1024, 'x');
    QElapsedTimer timer;
    timer.start();
    const Result sent = sendInBackground(
        transport, QStringLiteral("127.0.0.1:%1").arg(server.serverPort()), large);
    QVERIFY(!sent.isSuccess());
    QVERIFY2(sent.message.contains(QStringLiteral("in time")), qPrintable(sent.message));
    // With a 1 s limit the send must give up and say so within 3 s rather than block on the full
    // buffers.
    QVERIFY(timer.elapsed() < 3000);
}

CupsServer *TestPrinterTransports::cups()
{
    // Starts the server only on the first call and keeps it for the later CUPS tests.
    if (!m_cups) {
        m_cups = std::make_unique<CupsServer>();
        QString error;
        if (!m_cups->start(QStringLiteral("receipt"), &error)) {
            qWarning("%s", qPrintable(error));
            // A failed start clears the pointer, so every caller gets null and fails its QVERIFY
            // instead of using a server that is not running.
            m_cups.reset();
        }
    }
    return m_cups.get();
}

void TestPrinterTransports::cupsDeliversBytes()
{
    CupsServer *server = cups();
    QVERIFY(server);
    CupsTransport transport(QStringLiteral("Tillbook receipt"), 10s);
    const auto printers = transport.installedPrinters();
    QVERIFY2(printers, qPrintable(printers.error()));
    // The queue created by cups() must be listed before anything is sent to it.
    QVERIFY(printers->contains(QStringLiteral("receipt")));
    const Result sent = sendInBackground(transport, QStringLiteral("receipt"), receipt());
    QVERIFY2(sent.isSuccess(), qPrintable(sent.message));
    QTRY_COMPARE(server->printed(), receipt());
}

void TestPrinterTransports::cupsMissingPrinter()
{
    QVERIFY(cups());
    CupsTransport transport(QStringLiteral("Tillbook receipt"), 3s);
    QElapsedTimer timer;
    timer.start();
    const Result sent = sendInBackground(transport, QStringLiteral("no-such-printer"), receipt());
    QVERIFY(!sent.isSuccess());
    QVERIFY2(sent.message.contains(QStringLiteral("not installed")), qPrintable(sent.message));
    // An unknown queue must be reported within the 3 s limit plus half a second.
    QVERIFY(timer.elapsed() < 3500);
}

void TestPrinterTransports::cupsStoppedPrinter()
{
    CupsServer *server = cups();
    QVERIFY(server);
    QString error;
    // Disables the shared queue through the server's admin tool, so the transport sees it stopped.
    QVERIFY2(
        server->admin(QStringLiteral("/usr/sbin/cupsdisable"), {QStringLiteral("receipt")}, &error),
        qPrintable(error));
    // Snapshot of what was printed so far, so that only output from this test counts.
    const QByteArray before = server->printed();
    CupsTransport transport(QStringLiteral("Tillbook receipt"), 3s);
    QElapsedTimer timer;
    timer.start();
    const Result sent = sendInBackground(transport, QStringLiteral("receipt"), receipt());
    QVERIFY(!sent.isSuccess());
    QVERIFY2(sent.message.contains(QStringLiteral("stopped")), qPrintable(sent.message));
    QVERIFY(timer.elapsed() < 3500);
    // Enabling the printer later does not bring out a forgotten receipt.
    QVERIFY(
        server->admin(QStringLiteral("/usr/sbin/cupsenable"), {QStringLiteral("receipt")}, &error));
    // Gives the server time to print any job it had kept before the output is checked.
    QTest::qWait(300);
    QCOMPARE(server->printed(), before);
}

void TestPrinterTransports::cupsUnknownJobStateIsNotPrinted()
{
    CupsServer *server = cups();
    QVERIFY(server);
    // A queue that holds every job, so the transport is still waiting when the queue goes.
    const QString held = QStringLiteral("held");
    QString error;
    QVERIFY2(server->admin(QStringLiteral("/usr/sbin/lpadmin"),
                           {QStringLiteral("-p"), held, QStringLiteral("-E"), QStringLiteral("-v"),
                            QStringLiteral("file:///dev/null"), QStringLiteral("-o"),
                            QStringLiteral("job-hold-until-default=indefinite")},
                           &error),
             qPrintable(error));
    // Removes the held queue after 500 ms; the timer fires on this thread, whose event loop
    // sendInBackground keeps running during the send.
    QTimer::singleShot(500, [server, held] {
        QString removeError;
        if (!server->admin(QStringLiteral("/usr/sbin/lpadmin"), {QStringLiteral("-x"), held},
                           &removeError))
            qWarning("%s", qPrintable(removeError));
    });
    CupsTransport transport(QStringLiteral("Tillbook receipt"), 10s);
    QElapsedTimer timer;
    timer.start();
    const Result sent = sendInBackground(transport, held, receipt());
    // The job's state can no longer be had: that is no print, and it is not the time limit.
    QVERIFY(!sent.isSuccess());
    QVERIFY2(sent.message.contains(QStringLiteral("cannot say whether")), qPrintable(sent.message));
    // Finishing in under 9 s, below the 10 s limit, shows the failure came from the queue going
    // away and not from the time limit.
    QVERIFY(timer.elapsed() < 9000);
}

QTEST_GUILESS_MAIN(TestPrinterTransports)
#include "tst_printer_transports.moc"
