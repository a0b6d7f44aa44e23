/*
 * Exercises the printer dialog reached through the user panel's printer button, against a CUPS
 * server started for the run and against a local TCP listener acting as a network printer. init
 * gives each case a fresh app context in its own temporary folder plus a home page window, while
 * the CUPS server and its queues outlive the cases, so a case that removes queues adds them back.
 * The cable, Bluetooth and network pages are checked for what they list and choose. Bytes reaching
 * a queue or socket are compared with buildTestPageBytes or buildTicketBytes. The custom ticket
 * page is checked for how paper settings, pictures, extra lines and the cash drawer option reach
 * the session and the preferences store.
 */
#include "app_context.h"
#include "cups_server.h"
#include "emulated_till.h"
#include "kit/dialogs.h"
#include "kit/menu_selectable_text.h"
#include "kit/simple_button.h"
#include "kit/simple_input.h"
#include "kit/switch_button.h"
#include "memory_credential_store.h"
#include "open_dialog.h"
#include "prefs/preference_keys.h"
#include "receipt/receipt_builder.h"
#include "recorded_notices.h"
#include "screens/catalogue/my_image_picker.h"
#include "screens/home_page.h"
#include "screens/printer/alert_select_printer.h"
#include "screens/printer/bluetooth_printer_page.h"
#include "screens/printer/cable_printer_page.h"
#include "screens/printer/custom_ticket_page.h"
#include "screens/printer/image_card.h"
#include "screens/printer/network_printer_page.h"
#include "screens/printer/other_data_widget.h"
#include "screens/printer/printer_list.h"
#include "screens/user_panel.h"
#include "session/clock.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace Tillbook;

// Lets QTest data columns and QFETCH carry these enum types.
Q_DECLARE_METATYPE(Tillbook::TicketImageType)
Q_DECLARE_METATYPE(Tillbook::OperationType)

namespace {

// A network receipt printer: keeps what each connection sent, once the sender closed it.
class NetworkPrinterListener : public QTcpServer
{
public:
    NetworkPrinterListener()
    {
        // Listens on a port the system picks; the test reads it back through serverPort and checks
        // isListening.
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *socket = nextPendingConnection();
            // One heap buffer per connection, shared by both handlers and freed by the disconnect
            // handler once the job is recorded.
            auto *received = new QByteArray;
            connect(socket, &QTcpSocket::readyRead, socket,
                    [socket, received] { *received += socket->readAll(); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket, received] {
                *received += socket->readAll();
                jobs.append(*received);
                delete received;
                // deleteLater, because the socket is still emitting the signal being handled.
                socket->deleteLater();
            });
        });
    }
    // One entry per closed connection, in the order the connections closed.
    QList<QByteArray> jobs;
};

// Writes a black PNG of exactly the given pixel size, which is what the image cards check.
QByteArray pngOfSize(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::black);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A fixed one-item ticket in which only the operation type varies, so expected receipt bytes can
// be rebuilt from the same value.
Ticket ticketOf(OperationType operation)
{
    Ticket ticket;
    ticket.id = QStringLiteral("T-1714557600123");
    ticket.dateTime = QDateTime(QDate(2026, 5, 1), QTime(10, 30), Qt::LocalTime);
    ticket.operationType = operation;
    ticket.items = {TicketItem {u"P-1"_qs, u"kg"_qs, u"Tomatoes"_qs, 6.5, 2}};
    ticket.totalPrice = 13;
    return ticket;
}

} // namespace

// The printer dialog as the user panel opens it, for a signed-up owner on the embedded backend
// with a private CUPS server of two queues and a local network printer.
class TestPrinterDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        // Every queue writes to a device file of its own.
        QVERIFY2(m_cups.start(u"spare"_qs, &error), qPrintable(error));
        QVERIFY2(m_cups.removeQueue(u"spare"_qs, &error), qPrintable(error));
        QVERIFY2(m_cups.addQueue(u"receipt"_qs, &error), qPrintable(error));
        QVERIFY2(m_cups.addQueue(u"kitchen"_qs, &error), qPrintable(error));
    }

    // Stopped only at the end of the run, because every case shares the server's queues.
    void cleanupTestCase() { m_cups.stop(); }

    void init()
    {
        m_folder = std::make_unique<QTemporaryDir>();
        // The result converts to false on failure and then carries the error text.
        auto started = AppContext::start(AppContext::Paths::inFolder(m_folder->path()),
                                         m_credentials, m_clock);
        QVERIFY2(started, qPrintable(started.error()));
        m_till = std::move(*started);
        // Notices go to the recorder, so cases can inspect the title, message, duration and colour
        // of each one.
        m_till->notices.setTarget(&m_notices);
        QVERIFY(openNewProject(*m_till, u"owner@shop.co"_qs));
        m_window = std::make_unique<QWidget>();
        m_home = showHomePage(*m_till, *m_window, QSize(1200, 760));
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanup()
    {
        // The window and its dialogs go before the app context they use; the notice target is
        // detached before the context is destroyed, and the folder is removed only after that.
        m_window.reset();
        if (m_till)
            m_till->notices.setTarget(nullptr);
        m_till.reset();
        m_folder.reset();
        // Cleared so that each case's checks on the last notice see only its own notices.
        m_notices.shown.clear();
    }

    void installedPrintersChosenAndTested()
    {
        AlertSelectPrinter *dialog = openPrinterDialog();
        QCOMPARE(dialog->page(), u"Cable"_qs);
        PrinterList *list = dialog->cablePage()->list();
        // QTRY because the page enumerates queues asynchronously; kitchen comes first although it
        // was added after receipt.
        QTRY_COMPARE(names(list), QStringList({u"kitchen"_qs, u"receipt"_qs}));
        QVERIFY(list->selectedName().isEmpty());

        // A tap both chooses and connects, and the choice shows up in the session, the preferences
        // and the panel's button.
        tap(list, 0);
        QCOMPARE(list->selectedName(), u"kitchen"_qs);
        QVERIFY(m_till->session.connected.value());
        QCOMPARE(m_till->session.cablePrinterName, u"kitchen"_qs);
        QCOMPARE(m_till->preferences.getCablePrinter(), u"kitchen"_qs);
        QCOMPARE(panel()->printerButton()->text(), u"kitchen"_qs);

        // The test page reaches the queue pressed, and only it.
        const QByteArray receiptBefore = m_cups.printedAt(u"receipt"_qs);
        longPress(list, 0);
        const auto testPage = buildTestPageBytes(*loadSignatureImageFile());
        QVERIFY(testPage);
        // A long timeout, because the job travels through the CUPS server before it appears at the
        // queue's device file.
        QTRY_COMPARE_WITH_TIMEOUT(m_cups.printedAt(u"kitchen"_qs), *testPage, 15000);
        QCOMPARE(m_cups.printedAt(u"receipt"_qs), receiptBefore);
        QCOMPARE(list->selectedName(), u"kitchen"_qs); // a long press chooses nothing
    }

    void noInstalledPrinterUntilOneIsAdded()
    {
        QString error;
        // Both shared queues are removed here, so they have to be re-added before this case ends.
        QVERIFY2(m_cups.removeQueue(u"kitchen"_qs, &error), qPrintable(error));
        QVERIFY2(m_cups.removeQueue(u"receipt"_qs, &error), qPrintable(error));
        AlertSelectPrinter *dialog = openPrinterDialog();
        PrinterList *list = dialog->cablePage()->list();
        // enumerated marks the end of a listing; the empty check is meaningful only after at least
        // one listing has finished.
        QSignalSpy enumerated(dialog->cablePage(), &CablePrinterPage::enumerated);
        QTRY_VERIFY(enumerated.size() >= 1);
        QVERIFY(list->entries().isEmpty());
        QCOMPARE(list->emptyText(),
                 m_till->translator.trans(AppStrings::not_found_any_installed_printer));

        QVERIFY2(m_cups.addQueue(u"kitchen"_qs, &error), qPrintable(error));
        // A click on the empty list lists the queues again and picks up the newly added kitchen
        // queue.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->viewport()->rect().center());
        QTRY_COMPARE(names(list), QStringList {u"kitchen"_qs});
        // Back to the two queues of the other cases.
        QVERIFY2(m_cups.addQueue(u"receipt"_qs, &error), qPrintable(error));
    }

    void bluetoothIsNotSupported()
    {
        AlertSelectPrinter *dialog = openPrinterDialog();
        // The spy is set up before Bluetooth is chosen, so a sequence that ends at once is not
        // missed.
        QSignalSpy ended(dialog->bluetoothPage(), &BluetoothPrinterPage::sequenceEnded);
        choose(dialog->technologyMenu(), u"Bluetooth"_qs);
        QCOMPARE(dialog->page(), u"Bluetooth"_qs);
        QTRY_COMPARE(ended.size(), 1);
        PrinterList *list = dialog->bluetoothPage()->list();
        QVERIFY(list->entries().isEmpty());
        QCOMPARE(list->emptyText(), m_till->translator.trans(AppStrings::Bluetooth_not_supported));
        // The chosen technology is saved even though Bluetooth lists nothing.
        QCOMPARE(m_till->preferences.getTechnologyPrinter(), u"Bluetooth"_qs);
    }

    void networkPrinterAddedChosenAndPrinting()
    {
        NetworkPrinterListener listener;
        QVERIFY(listener.isListening());
        AlertSelectPrinter *dialog = openPrinterDialog();
        choose(dialog->technologyMenu(), u"Tcp_Ip"_qs);
        NetworkPrinterPage *page = dialog->networkPage();
        QCOMPARE(page->list()->emptyText(),
                 m_till->translator.trans(AppStrings::No_network_printer));
        // The port field starts at 9100 before the user types anything.
        QCOMPARE(page->portInput()->text(), u"9100"_qs);

        addNetworkPrinter(page, u"Counter"_qs, u"127.0.0.1"_qs, listener.serverPort());
        QCOMPARE(names(page->list()), QStringList {u"Counter"_qs});
        const QString address = u"127.0.0.1:"_qs + QString::number(listener.serverPort());
        QCOMPARE(page->list()->entries().first().detail, address);
        QCOMPARE(m_till->preferences.getNetworkPrinters().size(), 1);

        tap(page->list(), 0);
        QCOMPARE(page->list()->selectedName(), u"Counter"_qs);
        // For a network printer the session keeps host:port as the printer name, while the panel
        // button shows the user's name for it.
        QCOMPARE(m_till->session.cablePrinterName, address);
        QCOMPARE(panel()->printerButton()->text(), u"Counter"_qs);
        QCOMPARE(m_till->preferences.getNetworkPrinter()->name, u"Counter"_qs);

        longPress(page->list(), 0);
        // The long press sends the test page as the first job on the listener.
        QTRY_COMPARE_WITH_TIMEOUT(listener.jobs.size(), 1, 15000);
        QCOMPARE(listener.jobs.at(0), *buildTestPageBytes(*loadSignatureImageFile()));

        const Ticket sale = ticketOf(OperationType::sell);
        // QCoro::waitFor runs the event loop until the print coroutine finishes.
        QVERIFY(QCoro::waitFor(m_till->printers->printTicketCable(sale)).isSuccess());
        QTRY_COMPARE_WITH_TIMEOUT(listener.jobs.size(), 2, 15000);
        // The second job is a receipt laid out with the session's current paper setting.
        QCOMPARE(listener.jobs.at(1),
                 *buildTicketBytes(sale, m_till->session.ticketPaperSetting, currency()));

        // A second printer of the same name is refused; removing the chosen one unchooses it.
        addNetworkPrinter(page, u"Counter"_qs, u"127.0.0.2"_qs, 9100);
        QCOMPARE(m_notices.shown.last().message,
                 m_till->translator.trans(AppStrings::Duplicate_printer));
        QCOMPARE(page->printers().size(), 1);
        // A click in row 0's remove area deletes the printer, and because it was chosen, the
        // connection goes too.
        QTest::mouseClick(page->list()->viewport(), Qt::LeftButton, {},
                          page->list()->removeRect(0).center());
        QVERIFY(page->printers().isEmpty());
        QVERIFY(m_till->preferences.getNetworkPrinters().isEmpty());
        QVERIFY(!m_till->session.connected.value());
    }

    void unreachableNetworkPrinterIsTold()
    {
        // A closed port on this machine: the connection is refused at once.
        quint16 closedPort = 0;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            closedPort = probe.serverPort();
        }
        AlertSelectPrinter *dialog = openPrinterDialog();
        choose(dialog->technologyMenu(), u"Tcp_Ip"_qs);
        NetworkPrinterPage *page = dialog->networkPage();
        addNetworkPrinter(page, u"Shelf"_qs, u"127.0.0.1"_qs, closedPort);
        QSignalSpy done(page, &NetworkPrinterPage::testPageDone);
        longPress(page->list(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 15000);
        // The signal's first argument is false when the test page could not be delivered.
        QCOMPARE(done.first().first().toBool(), false);
        QCOMPARE(m_notices.shown.last().title,
                 m_till->translator.trans(AppStrings::Printer_unreachable));
        QVERIFY(!m_notices.shown.last().message.isEmpty());
    }

    void technologyMenuAndSettingsIcon()
    {
        AlertSelectPrinter *dialog = openPrinterDialog();
        QTest::mouseClick(dialog->settingsButton(), Qt::LeftButton);
        QCOMPARE(dialog->page(), u"Custom_Ticket"_qs);
        QCOMPARE(dialog->technologyMenu()->selectedText(), u"Custom_Ticket"_qs);
        // Opening the page through the settings icon stores no technology; only a choice made in
        // the menu does, as the next lines show.
        QVERIFY(!m_till->preferencesStore.contains(PreferenceKeys::printerTechnologyName));
        choose(dialog->technologyMenu(), u"Cable"_qs);
        choose(dialog->technologyMenu(), u"Custom_Ticket"_qs);
        QCOMPARE(m_till->preferences.getTechnologyPrinter(), u"Custom_Ticket"_qs);
    }

    void printingOffKeepsTheOtherValues()
    {
        CustomTicketPage *page = openReceiptSettings();
        // Switching on the price condition shows the price field.
        clickSwitch(page->priceConditionSwitch());
        QVERIFY(page->priceInput()->isVisible());
        // The field shows the price, 0.0 at first: the user selects it and types over it.
        QTest::keyClick(page->priceInput()->editor(), Qt::Key_A, Qt::ControlModifier);
        // Typing "12.5x.3" yields 12.53: the letter and the second point are not accepted, leaving
        // 12.5 followed by 3.
        QTest::keyClicks(page->priceInput()->editor(), u"12.5x.3"_qs);
        choose(page->paperMenu(), u"mm58"_qs);
        const TicketPaperSetting before = m_till->session.ticketPaperSetting;
        QCOMPARE(before.price, 12.53);

        clickSwitch(page->printingSwitch());
        QVERIFY(!page->details()->isVisible());
        QVERIFY(!m_till->session.ticketPaperSetting.printingIsEnabled);
        QCOMPARE(storedSetting().printingIsEnabled, false);
        // Switching printing back on shows the same price and paper size, and both the session and
        // the store match the snapshot taken before.
        clickSwitch(page->printingSwitch());
        QVERIFY(page->details()->isVisible());
        QCOMPARE(page->priceInput()->text(), u"12.53"_qs);
        QCOMPARE(page->paperMenu()->selectedText(), u"mm58"_qs);
        QCOMPARE(m_till->session.ticketPaperSetting, before);
        QCOMPARE(storedSetting(), before);
    }

    void pictureSizes_data()
    {
        QTest::addColumn<TicketImageType>("slot");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("refusal");
        // A logo needs exactly 300 by 200; being off by one pixel in either direction is refused.
        // The store name and thank-you slots need 300 by 111.
        QTest::newRow("logo one row short") << TicketImageType::logo << QSize(300, 199)
                                            << u"Image size is incorrect.\nRequired: 300 x 200"_qs;
        QTest::newRow("logo one column wide")
            << TicketImageType::logo << QSize(301, 200)
            << u"Image size is incorrect.\nRequired: 300 x 200"_qs;
        QTest::newRow("store name of its size")
            << TicketImageType::storeName << QSize(300, 111) << QString();
        QTest::newRow("thank-you of the logo's size")
            << TicketImageType::thankYou << QSize(300, 200)
            << u"Image size is incorrect.\nRequired: 300 x 111"_qs;
    }

    void pictureSizes()
    {
        QFETCH(TicketImageType, slot);
        QFETCH(QSize, size);
        QFETCH(QString, refusal);
        CustomTicketPage *page = openReceiptSettings();
        // The slot's enum value is used as the card's index.
        ImageCard *card = page->imageCard(int(slot));
        QVERIFY(!card->imageBox()->isVisible());
        clickSwitch(card->activeSwitch());
        QVERIFY(card->imageBox()->isVisible());
        // Once shown, the box takes the slot's required pixel size.
        QCOMPARE(card->imageBox()->size(), requiredImageSize(slot));

        const QByteArray picture = pngOfSize(size);
        const QString path = m_folder->filePath(u"picture.png"_qs);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(picture) == picture.size());
        file.close();
        QSignalSpy finished(card, &ImageCard::pickFinished);
        QPointer<ImageCard> alive(card);
        QTest::mouseClick(card->imageBox(), Qt::LeftButton);
        // Loading starts with the click, before any file is handed over.
        QVERIFY(card->isLoading());
        // The file dialog opens over the printer dialog, which stays open.
        QVERIFY(card->picker()->fileDialog());
        // Hands the written file to the picker as the file dialog's result.
        card->picker()->takeFile(path);
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
        QVERIFY(!card->isLoading());

        TicketPaperSetting &setting = m_till->session.ticketPaperSetting;
        const TicketPaperSetting::ImageSlot stored = setting.imageSlot(slot);
        // A refused picture shows the kit's error dialog; an accepted one shows none.
        ErrorCatched *error = openErrorDialog();
        if (refusal.isEmpty()) {
            QVERIFY(!error);
            QCOMPARE(*stored.bytes, std::optional(picture));
            QCOMPARE(*stored.extension, std::optional(u"image/png"_qs));
            // An accepted picture is also written to the preferences store, not only to the
            // session.
            QCOMPARE(storedSetting(), setting);
        } else {
            QVERIFY(error);
            QCOMPARE(error->messageLabel()->text(), refusal);
            QVERIFY(!stored.bytes->has_value());
            error->close();
        }
    }

    void extraLineSavedOnceComplete()
    {
        CustomTicketPage *page = openReceiptSettings();
        OtherDataWidget *lines = page->otherData();
        QTest::mouseClick(lines->addButton(), Qt::LeftButton);
        QCOMPARE(lines->rowCount(), 1);
        // A key without a value saves nothing; the leading and trailing spaces are dropped once
        // the line is saved.
        QTest::keyClicks(lines->keyInput(0)->editor(), u" Tel "_qs);
        QCOMPARE(lines->rowCount(), 1);
        QVERIFY(m_till->session.ticketPaperSetting.otherData.isEmpty());
        QVERIFY(storedSetting().otherData.isEmpty());

        // Once both parts are filled in, the line is saved as "Tel" and the preview prints it as
        // "Tel : 0522 00".
        QTest::keyClicks(lines->valueInput(0)->editor(), u"0522 00"_qs);
        const QList<OtherDataItem> expected {{u"Tel"_qs, u"0522 00"_qs}};
        QCOMPARE(m_till->session.ticketPaperSetting.otherData, expected);
        QCOMPARE(storedSetting().otherData, expected);
        QVERIFY(page->previewBytes().contains("Tel : 0522 00"));

        // Closing the row removes it from the store and from the preview.
        QTest::mouseClick(lines->closeButton(0), Qt::LeftButton);
        QCOMPARE(lines->rowCount(), 0);
        QVERIFY(storedSetting().otherData.isEmpty());
        QVERIFY(!page->previewBytes().contains("Tel : "));
    }

    void paperSizeReachesTheNextReceipt()
    {
        CustomTicketPage *page = openReceiptSettings();
        // Chooses the queue directly through the printers service, without going through the
        // dialog.
        choosePrinter(u"receipt"_qs);
        const QImage wide = page->preview()->pixmap().toImage();
        const QByteArray wideBytes = page->previewBytes();
        choose(page->paperMenu(), u"mm58"_qs);
        QCOMPARE(m_till->session.ticketPaperSetting.ticketSize, TicketSize::mm58);
        QVERIFY(page->previewBytes() != wideBytes);
        QVERIFY(page->preview()->pixmap().toImage() != wide);
        // A separator line (after FS .) is 42 dashes on 58 mm paper, 64 on 80 mm.
        const QByteArray separator58 = QByteArray("\x1c\x2e") + QByteArray(42, '-') + '\n';
        QVERIFY(page->previewBytes().contains(separator58));
        QVERIFY(!wideBytes.contains(separator58));

        const Ticket sale = ticketOf(OperationType::sell);
        QVERIFY(QCoro::waitFor(m_till->printers->printTicketCable(sale)).isSuccess());
        // A default setting that differs only in the 58 mm size: the printed receipt must match it
        // byte for byte.
        TicketPaperSetting narrow;
        narrow.ticketSize = TicketSize::mm58;
        QTRY_COMPARE_WITH_TIMEOUT(m_cups.printedAt(u"receipt"_qs),
                                  *buildTicketBytes(sale, narrow, currency()), 15000);
    }

    void cashDrawerOnSaleReceiptsOnly_data()
    {
        QTest::addColumn<bool>("drawer");
        QTest::addColumn<OperationType>("operation");
        // A purchase with the drawer option on must not pulse; only a sale does.
        QTest::newRow("on, sale") << true << OperationType::sell;
        QTest::newRow("on, purchase") << true << OperationType::buy;
        QTest::newRow("off, sale") << false << OperationType::sell;
    }

    void cashDrawerOnSaleReceiptsOnly()
    {
        QFETCH(bool, drawer);
        QFETCH(OperationType, operation);
        CustomTicketPage *page = openReceiptSettings();
        choosePrinter(u"receipt"_qs);
        QCOMPARE(page->cashDrawerSwitch()->text(), u"Open the cash drawer after a sale"_qs);
        if (drawer)
            clickSwitch(page->cashDrawerSwitch());
        // The switch is stored as soon as it is clicked.
        QCOMPARE(storedSetting().openCashDrawer, drawer);
        const QByteArray pulse = QByteArray::fromHex("1b 70 00 19 fa");
        // The preview's sample is a sale.
        QCOMPARE(page->previewBytes().endsWith(pulse), drawer);

        const Ticket ticket = ticketOf(operation);
        QVERIFY(QCoro::waitFor(m_till->printers->printTicketCable(ticket)).isSuccess());
        TicketPaperSetting plain;
        const QByteArray receipt = *buildTicketBytes(ticket, plain, currency());
        // Only the combination of drawer on and a sale appends the pulse to the receipt bytes.
        const bool pulsed = drawer && operation == OperationType::sell;
        QTRY_COMPARE_WITH_TIMEOUT(m_cups.printedAt(u"receipt"_qs),
                                  pulsed ? receipt + pulse : receipt, 15000);
    }

private:
    UserPanel *panel() const { return m_home->userPanelOf(0); }

    ProjectCurrency currency() const { return m_till->session.currentProject->projectCurrency; }

    // The kit's error dialog has no meta-object of its own.
    static ErrorCatched *openErrorDialog()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            // Returns the first visible error dialog among the top-level widgets, or null when
            // none is shown.
            if (auto *dialog = dynamic_cast<ErrorCatched *>(widget); dialog && dialog->isVisible())
                return dialog;
        }
        return nullptr;
    }

    AlertSelectPrinter *openPrinterDialog()
    {
        panel()->printerButton()->click();
        AlertSelectPrinter *dialog = openDialog<AlertSelectPrinter>();
        // QVERIFY cannot be used in a function returning a pointer, so a missing dialog only warns
        // and returns null.
        if (!dialog)
            qWarning("the printer dialog did not open");
        return dialog;
    }

    CustomTicketPage *openReceiptSettings()
    {
        AlertSelectPrinter *dialog = openPrinterDialog();
        QTest::mouseClick(dialog->settingsButton(), Qt::LeftButton);
        return dialog->customTicketPage();
    }

    void choosePrinter(const QString &queue)
    {
        m_till->printers->chooseCablePrinter(queue, m_till->preferences);
    }

    TicketPaperSetting storedSetting() const
    {
        // Falls back to a default setting when nothing is stored, so comparisons with defaults
        // still work on a fresh store.
        const auto loaded = TicketPaperSettingPrefs::load(m_till->preferencesStore);
        return loaded ? *loaded : TicketPaperSetting();
    }

    static QStringList names(const PrinterList *list)
    {
        QStringList shown;
        for (const PrinterEntry &entry : list->entries())
            shown.append(entry.name);
        return shown;
    }

    static void tap(PrinterList *list, int row)
    {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->entryRect(row).center());
    }

    static void longPress(PrinterList *list, int row)
    {
        // The spy is set up before the press; the button is held until longPressed fires and only
        // then released, which makes the press long regardless of its timer length.
        QSignalSpy held(list, &PrinterList::longPressed);
        const QPoint at = list->entryRect(row).center();
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, at);
        QTRY_COMPARE(held.size(), 1);
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
    }

    static void clickSwitch(SwitchButton *button)
    {
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }

    static void choose(MenuSelectableText *chooser, const QString &choice)
    {
        // The test deletes the menu itself after triggering the action.
        QMenu *menu = chooser->buildMenu();
        // Relies on the menu's actions being in the same order as choices(); a choice that is not
        // listed gives -1 and fails the check below.
        const int position = int(chooser->choices().indexOf(choice));
        QVERIFY2(position >= 0, qPrintable(choice));
        menu->actions().at(position)->trigger();
        delete menu;
        QCOMPARE(chooser->selectedText(), choice);
    }

    static void addNetworkPrinter(NetworkPrinterPage *page, const QString &name,
                                  const QString &host, quint16 port)
    {
        // Clears all three fields first, so that a second call does not append to the previous
        // entries.
        page->nameInput()->setText(QString());
        page->hostInput()->setText(QString());
        page->portInput()->setText(QString());
        QTest::keyClicks(page->nameInput()->editor(), name);
        QTest::keyClicks(page->hostInput()->editor(), host);
        QTest::keyClicks(page->portInput()->editor(), QString::number(port));
        QTest::mouseClick(page->addButton(), Qt::LeftButton);
    }

    // Lives for the whole run; the members below it are rebuilt for each case by init and cleanup.
    CupsServer m_cups;
    SystemClock m_clock;
    MemoryCredentialStore m_credentials;
    RecordedNotices m_notices;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<AppContext> m_till;
    std::unique_ptr<QWidget> m_window;
    HomePage *m_home = nullptr;
};

QTEST_MAIN(TestPrinterDialog)
#include "tst_printer_dialog.moc"
