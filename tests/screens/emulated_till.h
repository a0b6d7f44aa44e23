#pragma once

#include "app_context.h"
#include "firebase_under_test.h"
#include "screens/home_page.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTcpServer>
#include <QTcpSocket>
#include <QVBoxLayout>

#include <optional>

namespace Tillbook {

// The emulator runs of the screen tests (CTest's *_firebase entries) set this.
inline bool onFirebase()
{
    return qEnvironmentVariable("TILLBOOK_CLOUD_BACKEND") == u"firebase";
}

// Answers HEAD requests with the current time in its Date header, as any web site does: there
// is no internet here, and the Firebase backend checks the computer's clock against one.
class LocalTimeSite : public QTcpServer
{
public:
    LocalTimeSite()
    {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *socket = nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                socket->readAll();
                const QString date = QLocale::c().toString(QDateTime::currentDateTimeUtc(),
                                                           u"ddd, dd MMM yyyy HH:mm:ss 'GMT'");
                socket->write("HTTP/1.1 200 OK\r\nDate: " + date.toLatin1()
                              + "\r\nContent-Length: 0\r\n\r\n");
            });
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/").arg(serverPort()); }
};

// On the emulator run: points the till of `paths` at the emulators, as they are. Returns false
// when the deployment file cannot be written.
inline bool joinEmulatedCloud(const AppContext::Paths &paths, const LocalTimeSite &timeSite)
{
    if (!onFirebase())
        return true;
    const DeploymentConfig cloud = emulatorDeployment();
    QDir().mkpath(QFileInfo(paths.deploymentFile).absolutePath());
    QFile file(paths.deploymentFile);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QJsonObject deployment {{QStringLiteral("apiKey"), cloud.apiKey},
                                  {QStringLiteral("projectId"), cloud.projectId},
                                  {QStringLiteral("storageBucket"), cloud.storageBucket},
                                  {QStringLiteral("networkTimeSite"), timeSite.url()}};
    return file.write(QJsonDocument(deployment).toJson()) > 0;
}

// On the emulator run: empties the emulators and points the till of `paths` at them.
inline bool prepareEmulatedCloud(const AppContext::Paths &paths, const LocalTimeSite &timeSite)
{
    if (onFirebase()) {
        clearEmulatedDocuments();
        clearEmulatedAccounts();
    }
    return joinEmulatedCloud(paths, timeSite);
}

// Signs up `email` as a new owner (verified at once on the emulators), signs in, creates a
// project and opens it: its card, or nothing when a step failed.
inline std::optional<ProjectCard> openNewProject(AppContext &till, const QString &email)
{
    const QString password = QStringLiteral("Shop@12345");
    if (QCoro::waitFor(till.authentication.signUp(email, password)).code != 0)
        return std::nullopt;
    if (onFirebase())
        verifyEmulatedEmail(email);
    if (QCoro::waitFor(till.loginFlow.signIn(email, password, true)).view
        != LoginFlow::View::Projects)
        return std::nullopt;
    auto card = QCoro::waitFor(till.loginFlow.createProject(QStringLiteral("Corner shop")));
    if (!card || !QCoro::waitFor(till.loginFlow.openProject(*card)))
        return std::nullopt;
    return card;
}

// The home page in a window of its own, as the till's window holds it: a rebuilt home page
// leaves the window.
inline HomePage *showHomePage(AppContext &till, QWidget &window, const QSize &size)
{
    auto *home = new HomePage(till, QStringLiteral("1.0.0"), &window);
    (new QVBoxLayout(&window))->addWidget(home);
    window.resize(size);
    window.show();
    return home;
}

} // namespace Tillbook
