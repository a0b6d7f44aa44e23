/*
 * Drives the product add/update dialog through its widgets, opened from the Products entry of the
 * home page, and checks what ends up in the local product store, the page's table, the session's
 * lists and the recorded notices. Each case builds a fresh app context in a temporary folder on a
 * manual clock, so product ids and timestamps are predictable. openEditor advances that clock by
 * one second on each opening. fill and retype type into the fields the way a user would, and
 * pickFile goes through the picker's own file dialog, then waits for the preview. Editor states
 * are read back through the image box's Shows value and the editor's draft.
 */
#include "app_context.h"
#include "embedded_backend.h"
#include "emulated_till.h"
#include "i18n/translate_text_menu.h"
#include "kit/menu_selectable_text.h"
#include "kit/my_image.h"
#include "kit/simple_button.h"
#include "kit/simple_input.h"
#include "memory_credential_store.h"
#include "open_dialog.h"
#include "recorded_notices.h"
#include "screens/catalogue/alert_add_new_product.h"
#include "screens/catalogue/alert_select_type_image.h"
#include "screens/catalogue/my_image_picker.h"
#include "screens/catalogue/product_page.h"
#include "screens/catalogue/product_table.h"
#include "screens/catalogue/select_image.h"
#include "screens/home_page.h"
#include "session/clock.h"

#include "kit/switch_button.h"
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace Tillbook;

namespace {

// One form's worth of text, kept as strings so that malformed prices can be typed; it is declared
// as a metatype at the end of the file so it can serve as a data column.
struct Entries
{
    QString title;
    QString unit; // empty: none chosen
    QString buy;
    QString sell;
    QString barcode;
};

QLineEdit *lineOf(SimpleInput *input)
{
    // qobject_cast gives null if the input's editor is not a QLineEdit.
    return qobject_cast<QLineEdit *>(input->editor());
}

// Types into a field as a person does: what was there goes first.
void retype(SimpleInput *input, const QString &text)
{
    QLineEdit *line = lineOf(input);
    // Select-all followed by Delete clears the field even when the new text is empty, since
    // keyClicks then types nothing.
    line->selectAll();
    QTest::keyClick(line, Qt::Key_Delete);
    QTest::keyClicks(line, text);
}

} // namespace

// The product editor through its real widgets, opened from the Products page of the home page
// of a signed-in owner, saving to the embedded cloud (or the Firebase emulators for the one
// flow of the emulator run) and the local store.
class TestProductEditor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // QSKIP in init skips the whole case, not only the set-up.
        if (onFirebase() && QTest::currentTestFunction() != QByteArray("addAndEditWithAPicture"))
            QSKIP("the emulator run takes one flow");
        m_folder = std::make_unique<QTemporaryDir>();
        const AppContext::Paths paths = AppContext::Paths::inFolder(m_folder->path());
        QVERIFY(prepareEmulatedCloud(paths, m_timeSite));
        // Starts from the current time; from here on the time moves only when a case advances it.
        m_clock.setInstant(QDateTime::currentDateTimeUtc());
        auto started = AppContext::start(paths, m_credentials, m_clock);
        QVERIFY2(started, qPrintable(started.error()));
        m_till = std::move(*started);
        m_till->notices.setTarget(&m_notices);

        QVERIFY(openNewProject(*m_till, u"owner@shop.co"_qs));
        m_window = std::make_unique<QWidget>();
        m_home = showHomePage(*m_till, *m_window, QSize(1024, 700));
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_home->selectEntry(u"Products"_qs);
        // Waits for the product page to finish loading before any case clicks on it.
        QTRY_VERIFY(!m_home->productPage()->isLoading());
    }

    void cleanup()
    {
        m_window.reset(); // with every dialog the editor opened over it
        if (m_till)
            m_till->notices.setTarget(nullptr);
        m_till.reset();
        m_folder.reset();
        m_notices.shown.clear();
    }

    void checksEntriesBeforeSaving_data()
    {
        QTest::addColumn<Entries>("entries");
        QTest::addColumn<int>("error"); // the error line's text; saved when none
        // -1 means the entries are saved; any other value is an AppStrings key stored as an int.
        const int none = -1;
        const int required = int(AppStrings::Product_required);
        const int order = int(AppStrings::Sell_C);
        QTest::newRow("sell equal to buy")
            << Entries {u"Tea"_qs, u"box"_qs, u"10"_qs, u"10"_qs, {}} << none;
        QTest::newRow("sell below buy")
            << Entries {u"Tea"_qs, u"box"_qs, u"10"_qs, u"9.99"_qs, {}} << order;
        QTest::newRow("no title") << Entries {u"   "_qs, u"box"_qs, u"1"_qs, u"2"_qs, {}}
                                  << required;
        QTest::newRow("no unit") << Entries {u"Tea"_qs, {}, u"1"_qs, u"2"_qs, {}} << required;
        QTest::newRow("no buy price") << Entries {u"Tea"_qs, u"kg"_qs, {}, u"2"_qs, {}} << required;
        QTest::newRow("a point alone")
            << Entries {u"Tea"_qs, u"kg"_qs, u"."_qs, u"2"_qs, {}} << required;
        // Four hundred nines exceed the largest double, so the sell price does not convert and
        // counts as missing.
        QTest::newRow("a price beyond every number")
            << Entries {u"Tea"_qs, u"kg"_qs, u"1"_qs, QString(400, u'9'), {}} << required;
        // With the letters kept out, buy reads 13 and sell reads 2, so the refusal is for a sell
        // price below the buy price.
        QTest::newRow("letters never reach a price")
            << Entries {u"Tea"_qs, u"kg"_qs, u"1e3"_qs, u"2x"_qs, {}} << order;
    }

    void checksEntriesBeforeSaving()
    {
        QFETCH(Entries, entries);
        QFETCH(int, error);
        AlertAddNewProduct *editor = openEditor();
        QVERIFY(editor);
        QCOMPARE(editor->heading()->text(), trans(AppStrings::ADD_PRODUCT));
        QCOMPARE(editor->saveButton()->text(), trans(AppStrings::ADD));
        QVERIFY(!editor->activeSwitch());
        fill(editor, entries);
        editor->saveButton()->click();
        if (error >= 0) {
            QVERIFY(editor->errorLine()->isVisible());
            QCOMPARE(editor->errorLine()->text(), trans(AppStrings(error)));
            // A refusal happens before any saving starts: there is no notice and nothing is
            // stored.
            QVERIFY(!editor->isSaving());
            QVERIFY(m_notices.shown.isEmpty());
            QCOMPARE(storedProducts().size(), 0);
            // The entries stay for correcting.
            QCOMPARE(lineOf(editor->titleInput())->text(), entries.title);
            return;
        }
        QTRY_VERIFY(!openDialog<AlertAddNewProduct>());
        const QList<Product> stored = storedProducts();
        QCOMPARE(stored.size(), 1);
        const Product &tea = stored.first();
        QVERIFY(tea.id->startsWith(u"P-"));
        // The id is "P-" followed by the clock's milliseconds, which have not moved since
        // openEditor advanced the clock.
        QCOMPARE(tea.id->mid(2).toLongLong(), m_clock.currentMSecsSinceEpoch());
        QCOMPARE(tea.unit, UnitType::box);
        QCOMPARE(tea.buyPrice, 10.0);
        QCOMPARE(tea.sellPrice, 10.0);
        // A blank barcode is stored as "none".
        QCOMPARE(tea.barcode, u"none"_qs);
        QCOMPARE(tea.stock, 0.0);
        QVERIFY(tea.isActive);
        QCOMPARE(tea.dateTime, m_clock.currentDateTimeUtc());
        QCOMPARE(m_notices.shown.size(), 1);
        QCOMPARE(m_notices.shown.first().title, trans(AppStrings::Add_Success));
        QCOMPARE(m_notices.shown.first().durationMs, 2500);
        QCOMPARE(m_notices.shown.first().background, AppColors::greenColor());
        // The page shows it, and the program-wide lists know it.
        QCOMPARE(m_home->productPage()->table()->productModel()->products().size(), 1);
        QCOMPARE(m_till->session.products.size(), 1);
        QCOMPARE(m_till->session.allProducts.size(), 1);
    }

    void barcodesAreUniqueAmongActiveProducts()
    {
        // Any number of products without a barcode.
        for (const QString &title : {u"Bread"_qs, u"Milk"_qs})
            QVERIFY(add({title, u"piece"_qs, u"1"_qs, u"2"_qs, u"  "_qs}));
        QStringList barcodes;
        for (const Product &each : storedProducts())
            barcodes.append(each.barcode);
        QCOMPARE(barcodes, (QStringList {u"none"_qs, u"none"_qs}));

        QVERIFY(add({u"Tea"_qs, u"box"_qs, u"1"_qs, u"2"_qs, u"6111"_qs}));
        // Taken by an active product: refused with a notice naming it.
        QPointer<AlertAddNewProduct> editor = openEditor();
        fill(editor, {u"Green tea"_qs, u"box"_qs, u"1"_qs, u"2"_qs, u"6111"_qs});
        editor->saveButton()->click();
        QTRY_VERIFY(!editor || !editor->isSaving());
        // If the editor closed, the last notice's title explains why.
        QVERIFY2(editor, qPrintable(m_notices.shown.last().title));
        QCOMPARE(m_notices.shown.last().title, trans(AppStrings::Duplicate_Barcode));
        QCOMPARE(m_notices.shown.last().message,
                 u"Tea "_qs + trans(AppStrings::same_bar_code) + u" [6111]"_qs);
        QCOMPARE(m_notices.shown.last().durationMs, 2000);
        QCOMPARE(storedProducts().size(), 3);
        QCOMPARE(editor->cancelButton()->isVisible(), true);
        editor->cancelButton()->click();
        QTRY_VERIFY(!openDialog<AlertAddNewProduct>());
        QCOMPARE(storedProducts().size(), 3);

        // Editing the owner of the barcode without changing it is no conflict; switched off,
        // its barcode is free for another product.
        editor = openEditorOn(u"Tea"_qs);
        QVERIFY(editor);
        // Switching Tea off while keeping its barcode saves without conflict and frees 6111 for
        // another product.
        editor->activeSwitch()->click();
        editor->saveButton()->click();
        QTRY_VERIFY(!openDialog<AlertAddNewProduct>());
        QCOMPARE(m_notices.shown.last().title, trans(AppStrings::Update_Success));
        QVERIFY(add({u"Green tea"_qs, u"box"_qs, u"1"_qs, u"2"_qs, u"6111"_qs}));
        QCOMPARE(storedProducts().size(), 4);
    }

    void editKeepsStockAndWhatTheUserChanged()
    {
        // A product with stock and a description that the editor does not expose, added to both
        // the cloud and the local store, so the test can check that an update keeps them.
        Product oil;
        oil.id = u"P-100"_qs;
        oil.title = u"Olive oil"_qs;
        oil.unit = UnitType::liter;
        oil.buyPrice = 12;
        oil.sellPrice = 15.5;
        oil.barcode = u"none"_qs;
        oil.stock = 7;
        oil.description = u"cold pressed"_qs;
        oil.dateTime = QDateTime(QDate(2026, 1, 5), QTime(8, 0), Qt::UTC);
        oil.updatedAt = oil.dateTime;
        // A code of 0 marks a successful cloud write.
        QCOMPARE(QCoro::waitFor(m_till->productService.addProductCloud(oil)).code, 0);
        QVERIFY(QCoro::waitFor(m_till->products.addOrUpdateProducts({oil})).isSuccess());
        m_home->productPage()->loadProduct();

        AlertAddNewProduct *editor = openEditorOn(u"Olive oil"_qs);
        QVERIFY(editor);
        QCOMPARE(editor->heading()->text(), trans(AppStrings::Update_Product));
        QCOMPARE(editor->saveButton()->text(), trans(AppStrings::UPDATE));
        // Prices are shown with at least one decimal, so 12 appears as "12.0".
        QCOMPARE(lineOf(editor->buyInput())->text(), u"12.0"_qs);
        QCOMPARE(lineOf(editor->sellInput())->text(), u"15.5"_qs);
        QCOMPARE(lineOf(editor->barcodeInput())->text(), u"none"_qs);
        QCOMPARE(editor->unitMenu()->selectedText(), u"liter"_qs);
        QVERIFY(editor->activeSwitch()->isChecked());

        retype(editor->sellInput(), u"16.25"_qs);
        editor->activeSwitch()->click(); // the switch keeps the changed price
        QCOMPARE(lineOf(editor->sellInput())->text(), u"16.25"_qs);
        // Advances a minute, so the saved updatedAt differs from the creation time it must not
        // overwrite.
        m_clock.advance(60'000);
        editor->saveButton()->click();
        QTRY_VERIFY(!openDialog<AlertAddNewProduct>());

        const QList<Product> stored = storedProducts();
        QCOMPARE(stored.size(), 1);
        const Product &saved = stored.first();
        QCOMPARE(saved.id, oil.id);
        QCOMPARE(saved.sellPrice, 16.25);
        QVERIFY(!saved.isActive);
        QCOMPARE(saved.stock, 7.0);
        QCOMPARE(saved.description, oil.description);
        QCOMPARE(saved.dateTime, oil.dateTime);
        QCOMPARE(saved.updatedAt, m_clock.currentDateTimeUtc());
        // The page reloaded: the card shows the product switched off.
        QCOMPARE(m_home->productPage()->table()->productModel()->products().first().isActive,
                 false);
    }

    void offlineSaveKeepsEverythingAndStoresNothing()
    {
        AlertAddNewProduct *editor = openEditor();
        fill(editor, {u"Tea"_qs, u"box"_qs, u"1"_qs, u"2"_qs, {}});
        // With the cloud unreachable, a direct probe call captures the exact message the failed
        // save is expected to show.
        m_till->cloud->embedded()->setReachable(false);
        Product probe;
        probe.id = u"P-probe"_qs;
        const QString cloudSays
            = QCoro::waitFor(m_till->productService.addProductCloud(probe)).message;
        editor->saveButton()->click();
        QTRY_VERIFY(!editor->isSaving());
        QVERIFY(editor->isVisible());
        QVERIFY(editor->saveButton()->isVisible());
        const Notice failure {trans(AppStrings::Error), cloudSays, 4000, AppColors::redColor()};
        QCOMPARE(m_notices.shown.last(), failure);
        QCOMPARE(storedProducts().size(), 0);
        QCOMPARE(m_home->productPage()->table()->productModel()->products().size(), 0);

        // With a picture the upload fails first: entries and picture stay.
        pickFile(editor, writePicture(u"shelf.png"_qs, QSize(800, 600)));
        editor->saveButton()->click();
        QTRY_VERIFY(!editor->isSaving());
        QVERIFY(editor->isVisible());
        // Two notices by now: one for each failed save.
        QCOMPARE(m_notices.shown.size(), 2);
        QCOMPARE(m_notices.shown.last().title, trans(AppStrings::Error));
        QCOMPARE(storedProducts().size(), 0);
        QCOMPARE(editor->imageBox()->shows(), ProductImageBox::Shows::Preview);
        QVERIFY(!editor->draft().pickedBytes.isEmpty());
        QCOMPARE(lineOf(editor->titleInput())->text(), u"Tea"_qs);

        // Online again: one product, with the picture uploaded at save.
        m_till->cloud->embedded()->setReachable(true);
        editor->saveButton()->click();
        QTRY_VERIFY(!openDialog<AlertAddNewProduct>());
        const QList<Product> stored = storedProducts();
        QCOMPARE(stored.size(), 1);
        // The embedded backend stores an uploaded picture as a file address.
        QVERIFY2(stored.first().imageUrl.startsWith(u"file:"), qPrintable(stored.first().imageUrl));
        QCOMPARE(m_notices.shown.last().title, trans(AppStrings::Add_Success));
    }

    void addAndEditWithAPicture()
    {
        // QImage::save picks the format from the extension, so this file is a JPEG.
        const QString picture = writePicture(u"crate.jpg"_qs, QSize(900, 1200));
        AlertAddNewProduct *editor = openEditor();
        QCOMPARE(editor->imageBox()->shows(), ProductImageBox::Shows::Placeholder);
        pickFile(editor, picture);
        QCOMPARE(editor->draft().pickedMimeType, u"image/jpeg"_qs);
        // The preview is shrunk as the upload is: 300 wide.
        QCOMPARE(editor->imageBox()->preview().width(), 300);
        fill(editor, {u"Apples"_qs, u"kg"_qs, u"1.5"_qs, u"2.25"_qs, u"A-1"_qs});
        editor->saveButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!openDialog<AlertAddNewProduct>(), 20000);
        QList<Product> stored = storedProducts();
        QCOMPARE(stored.size(), 1);
        const QString address = stored.first().imageUrl;
        QVERIFY2(address.startsWith(onFirebase() ? u"http" : u"file:"), qPrintable(address));

        // Edit: the box shows the stored picture through the picture view, fetched from the
        // cloud's address.
        m_clock.advance(1000);
        editor = openEditorOn(u"Apples"_qs);
        QVERIFY(editor);
        QCOMPARE(editor->imageBox()->shows(), ProductImageBox::Shows::Address);
        MyImage *view = editor->imageBox()->addressView();
        QCOMPARE(view->address(), address);
        // The view reaches Ready only after fetching the stored address.
        QTRY_COMPARE_WITH_TIMEOUT(view->status(), PictureSource::Status::Ready, 15000);
        retype(editor->titleInput(), u"Red apples"_qs);
        editor->saveButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!openDialog<AlertAddNewProduct>(), 20000);
        stored = storedProducts();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().title, u"Red apples"_qs);
        // Without a new pick the picture address is kept as it was.
        QCOMPARE(stored.first().imageUrl, address);
        QCOMPARE(stored.first().barcode, u"A-1"_qs);
    }

    void pictureFromTheWebAndCancelledPicks()
    {
        AlertAddNewProduct *editor = openEditor();
        // Through the choice dialog: from the web.
        editor->imageBox()->click();
        auto *choice = openDialog<AlertSelectTypeImage>();
        QVERIFY(choice);
        choice->fromWebButton()->click();
        // The box shows Busy while the web dialog is open.
        QCOMPARE(editor->imageBox()->shows(), ProductImageBox::Shows::Busy);
        auto *web = openDialog<AlertChoseImage>();
        QVERIFY(web);
        // The surrounding spaces are trimmed before the address is stored in the draft.
        QTest::keyClicks(lineOf(web->addressInput()), u" https://127.0.0.1:9/tea.png "_qs);
        web->selectButton()->click();
        QCOMPARE(editor->imageBox()->shows(), ProductImageBox::Shows::Address);
        QCOMPARE(editor->draft().imageUrl, u"https://127.0.0.1:9/tea.png"_qs);

        // The web dialog closed without an address changes nothing.
        editor->pickFromWeb();
        web = openDialog<AlertChoseImage>();
        QVERIFY(web);
        web->reject();
        QCOMPARE(editor->draft().imageUrl, u"https://127.0.0.1:9/tea.png"_qs);
        QCOMPARE(editor->imageBox()->shows(), ProductImageBox::Shows::Address);

        // A picked file, then a cancelled pick: the picked file is dropped.
        pickFile(editor, writePicture(u"tea.png"_qs, QSize(40, 40)));
        QCOMPARE(editor->imageBox()->shows(), ProductImageBox::Shows::Preview);
        editor->pickFromFile();
        QCOMPARE(editor->imageBox()->shows(), ProductImageBox::Shows::Busy);
        // Cancelling the file pick drops the picked bytes, and the box falls back to the web
        // address still in the draft.
        editor->picker()->fileDialog()->reject();
        QCOMPARE(editor->imageBox()->shows(), ProductImageBox::Shows::Address);
        QVERIFY(editor->draft().pickedBytes.isEmpty());
    }

    void closesWithoutSavingAndWithItsScreen()
    {
        AlertAddNewProduct *editor = openEditor();
        fill(editor, {u"Tea"_qs, u"box"_qs, u"1"_qs, u"2"_qs, {}});
        QTest::keyClick(editor, Qt::Key_Escape); // only a button closes it
        QVERIFY(editor->isVisible());
        editor->cancelButton()->click();
        QTRY_VERIFY(!openDialog<AlertAddNewProduct>());
        QCOMPARE(storedProducts().size(), 0);

        // The home page rebuilt (a new language): the editor goes with the old one.
        QPointer<AlertAddNewProduct> open = openEditor();
        QVERIFY(open);
        // Its parent is the window, not the home page, so it is the home page's deletion rather
        // than parenthood that removes it; QTRY allows for a deferred deletion.
        QCOMPARE(open->parentWidget(), m_window.get());
        delete m_home;
        QTRY_VERIFY(!open);
    }

private:
    QString trans(AppStrings key) const { return m_till->translator.trans(key); }

    AlertAddNewProduct *openEditor()
    {
        m_clock.advance(1000); // ids are made of the time
        m_home->productPage()->addButton()->click();
        auto *editor = openDialog<AlertAddNewProduct>();
        return editor;
    }

    // A click on the product's card opens the editor on it.
    AlertAddNewProduct *openEditorOn(const QString &title)
    {
        ProductTable *table = m_home->productPage()->table();
        const QList<Product> &shown = table->productModel()->products();
        // Opens the first card whose title matches, or returns null when no card has that title.
        for (int row = 0; row < shown.size(); ++row) {
            if (shown[row].title != title)
                continue;
            const QRect card = table->visualRect(table->model()->index(row, 0));
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, card.center());
            return openDialog<AlertAddNewProduct>();
        }
        return nullptr;
    }

    void fill(AlertAddNewProduct *editor, const Entries &entries)
    {
        retype(editor->titleInput(), entries.title);
        if (!entries.unit.isEmpty()) {
            QMenu *menu = editor->unitMenu()->buildMenu();
            // The unit must be a name listed by castUnitType, whose order matches the menu's
            // actions.
            const int position = int(castUnitType().indexOf(entries.unit));
            menu->actions().at(position)->trigger();
            delete menu;
        }
        retype(editor->buyInput(), entries.buy);
        retype(editor->sellInput(), entries.sell);
        retype(editor->barcodeInput(), entries.barcode);
    }

    // Adds a product through the editor; true once it is saved and the editor closed.
    bool add(const Entries &entries)
    {
        AlertAddNewProduct *editor = openEditor();
        if (!editor)
            return false;
        fill(editor, entries);
        editor->saveButton()->click();
        // Returns false when the editor is still open after qWaitFor's default timeout, for
        // example after a refusal.
        return QTest::qWaitFor([] { return !openDialog<AlertAddNewProduct>(); });
    }

    // Picks a file as the file dialog would hand it over, and waits for the preview.
    void pickFile(AlertAddNewProduct *editor, const QString &path)
    {
        // The spy is set up before the pick starts, so the signal cannot fire unobserved.
        QSignalSpy ready(editor, &AlertAddNewProduct::previewReady);
        editor->pickFromFile();
        QFileDialog *dialog = editor->picker()->fileDialog();
        QVERIFY(dialog);
        dialog->selectFile(path);
        // QFileDialog's accept is not public, so it is called through QDialog; the virtual call
        // still reaches QFileDialog's override.
        static_cast<QDialog *>(dialog)->accept(); // as its Open button does
        QVERIFY(ready.wait(10000));
        QCOMPARE(editor->imageBox()->shows(), ProductImageBox::Shows::Preview);
    }

    QString writePicture(const QString &name, const QSize &size)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(QColor(0x3a, 0x8a, 0x2e));
        const QString path = m_folder->filePath(name);
        image.save(path);
        return path;
    }

    QList<Product> storedProducts() const
    {
        // Gives an empty list when the store cannot be read.
        auto all = m_till->products.getAllProducts();
        return all ? *all : QList<Product>();
    }

    LocalTimeSite m_timeSite;
    // A manual clock: time moves only through setInstant and advance.
    ManualClock m_clock;
    MemoryCredentialStore m_credentials;
    RecordedNotices m_notices;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<AppContext> m_till;
    std::unique_ptr<QWidget> m_window;
    // QPointer, so it becomes null after closesWithoutSavingAndWithItsScreen deletes the home
    // page.
    QPointer<HomePage> m_home;
};

// Lets Entries be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(Entries)

QTEST_MAIN(TestProductEditor)
#include "tst_product_editor.moc"
