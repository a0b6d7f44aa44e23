#pragma once

#include "authentication_service.h"
#include "cloud_connection.h"
#include "cloud_ticket_upload.h"
#include "data_synchronisation.h"
#include "deployment_config.h"
#include "feedback_service.h"
#include "fire_base_manager.h"
#include "i18n/translator.h"
#include "login_flow.h"
#include "picture_loader.h"
#include "prefs/app_preferences.h"
#include "prefs/preferences_store.h"
#include "printer_management.h"
#include "product_service.h"
#include "project_service.h"
#include "selling/ticket_creation.h"
#include "selling/ticket_creation_services.h"
#include "session/session.h"
#include "store/box_store.h"
#include "store/product_store.h"
#include "store/ticket_store.h"
#include "ticket_service.h"
#include "user_project_services.h"

#include <QFile>
#include <QProcessEnvironment>
#include <QThreadPool>

#include <memory>

namespace Tillbook {

class Clock;
class CredentialStore;

// Passes notices to whatever shows them; the screens attach their toast overlay once the
// window exists. Before that, a notice goes to the console and waits for the overlay: what
// start-up found (an unreadable settings file...) still reaches the user.
class NoticeRelay final : public NoticePresenter
{
public:
    void setTarget(NoticePresenter *target);
    void showNotice(const Notice &notice) override;

private:
    NoticePresenter *m_target = nullptr;
    QList<Notice> m_waiting;
};

// Everything the till is made of, built once at start-up in the order the program needs it
// and torn down in reverse: settings, the cloud backend, the box store, the services and the
// selling flow. The screens take what they need from here; tests build their own with
// private folders and an in-memory keyring.
class AppContext
{
public:
    struct Paths
    {
        QString dataFolder; // the embedded backend's database and pictures
        QString boxesFolder; // the project boxes: "boxes" in the data folder
        QString oldBoxesFolder; // where earlier versions kept them; moved from at start
        QString preferencesFile;
        QString deploymentFile;
        QString cacheFolder; // pictures downloaded for the views, kept across runs

        static Paths standard();
        // Everything under one folder: a till of its own, for tests and screenshot runs.
        static Paths inFolder(const QString &folder);
    };

    // Fails, with a message for the console, when the English texts, the deployment file, the
    // cloud backend or the box folder cannot be had: the till cannot work without them. Boxes
    // left at the old place are moved first (moveBoxes), and the log says what was done.
    // `environment` names the Firebase emulators, if any (tests give each till its own).
    static Expected<std::unique_ptr<AppContext>>
    start(const Paths &paths, CredentialStore &credentials, const Clock &clock,
          const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());
    ~AppContext();

    // A synchronisation run of the open project, for its dialog.
    std::unique_ptr<DataSynchronisation> newSynchronisation();
    SynchronisationParts synchronisationParts();

    // Makes the day's backup of the data, the boxes and the preferences unless one exists,
    // in the background; called after the opening synchronisation and at logout.
    void backUpDaily();
    // Blocks until every backup started is made, or has failed.
    void waitForBackups() { m_backups.waitForDone(); }

    const Paths paths;
    const Clock &clock;
    CredentialStore &credentials;
    DeploymentConfig deployment;
    Session session;
    PreferencesStore preferencesStore;
    AppPreferences preferences;
    Translator translator;
    NoticeRelay notices;
    std::unique_ptr<CloudConnection> cloud;
    BoxStore boxes;
    ProductStore products;
    TicketStore tickets;

    AuthenticationService authentication;
    ProductService productService;
    TicketService ticketService;
    ProjectService projectService;
    UserProjectServices userProjectServices;
    FireBaseManager pictures;
    FeedBackService feedback;
    FailedTicketsService failedTickets;
    LoginFlow loginFlow;

    std::unique_ptr<PrinterTransport> spooler;
    std::unique_ptr<PrinterTransport> networkPrinter;
    std::unique_ptr<BluetoothPrinterService> bluetooth;
    std::unique_ptr<PrinterManagement> printers;
    StoreProductRanking ranking;
    CloudTicketUpload ticketUpload;
    StoreTicketArchive ticketArchive;
    TicketCreation ticketCreation;
    // Product pictures for every view.
    PictureLoader pictureLoader;

private:
    // Locked for the whole run, so that a restore refuses while the till is up (even with no
    // box open).
    QFile m_running;
    // Where a backup's failure is handed back to the window's thread; it outlives the backups.
    QObject m_backupReplies;
    // One backup at a time, so a second call sees the first one's archive; waited for when
    // the till closes.
    QThreadPool m_backups;

    AppContext(const Paths &paths, CredentialStore &credentials, const Clock &clock,
               DeploymentConfig deployment, std::unique_ptr<CloudConnection> cloud);
};

} // namespace Tillbook
