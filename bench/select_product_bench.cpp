// The product picker of the sale page with 5,000 active products, 1,000 of them with a picture
// on disk, rendered offscreen into an image as the window would draw it: the picker shown (its
// first load included), one search keystroke, and a tile tap, each to the grid drawn.
#include "bench_environment.h"
#include "shop_data.h"

#include "kit/simple_input.h"
#include "owner_till.h"
#include "screens/selling/select_product.h"
#include "screens/selling/select_product_list.h"

#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <QUrl>

#include <benchmark/benchmark.h>

using namespace Tillbook;
using namespace Tillbook::Bench;

namespace {

// The picker's share of a 1280 by 800 sale page: the window less the 330-wide table, the
// margins and the header.
constexpr QSize pickerSize(920, 720);
constexpr int picturedProducts = 1000;
constexpr int pictureSide = 400;

struct PickerData
{
    OwnerTill owner {pickerSize};
    std::unique_ptr<AppContext> &till = owner.till;
    std::unique_ptr<SelectProduct> picker;

    PickerData()
    {
        QList<Product> products = makeProducts(productCount());
        for (int index = 0; index < products.size(); ++index) {
            Product &product = products[index];
            product.isActive = true;
            if (index < picturedProducts)
                product.imageUrl = writePicture(index);
        }
        owner.openBoxesWith(products);
    }

    // A JPEG of a plain colour with a band, as small as a shop's product photo.
    QString writePicture(int index) const
    {
        QImage image(pictureSide, pictureSide, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(index * 37 % 360, 160, 200));
        QPainter(&image).fillRect(0, pictureSide / 3, pictureSide, pictureSide / 3, Qt::white);
        const QString path = owner.directory.filePath(u"picture-%1.jpg"_qs.arg(index));
        image.save(path, "JPG", 85);
        return QUrl::fromLocalFile(path).toString();
    }

    // From a new picker shown to its grid drawn, the load after the first frame included.
    void showPicker()
    {
        picker = std::make_unique<SelectProduct>(*till, true);
        picker->resize(pickerSize);
        picker->show();
        waitUntil([this] { return picker->isLoaded(); });
        draw(picker.get());
    }

    // Lets the pictures in view arrive, so the figures are those of a warm grid.
    void settlePictures()
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 2000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            draw(picker->grid());
        }
    }

    void draw(QWidget *widget) { owner.draw(widget); }
};

PickerData &data()
{
    return sharedFixture<PickerData>();
}

void pickerShown(benchmark::State &state)
{
    PickerData &fixture = data();
    for (auto _ : state) {
        state.PauseTiming();
        fixture.picker.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        fixture.showPicker();
    }
    state.counters["products"] = double(fixture.picker->allProducts().size());
}

// One key typed into the search field, then the grid drawn: alternately a letter that narrows
// the 5,000 products and the backspace that brings them all back.
void searchKeystroke(benchmark::State &state)
{
    PickerData &fixture = data();
    fixture.showPicker();
    fixture.settlePictures();
    QWidget *field = fixture.picker->searchInput()->findChild<QLineEdit *>();
    QTest::keyClicks(field, QStringLiteral("ri"));
    qsizetype narrowed = 0;
    double longest = 0;
    bool typeLetter = true;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QTest::keyClick(field, typeLetter ? Qt::Key_C : Qt::Key_Backspace);
        if (typeLetter)
            narrowed = fixture.picker->shownProducts().size();
        fixture.draw(fixture.picker->grid());
        longest = std::max(longest, double(timer.nsecsElapsed()) / 1e6);
        typeLetter = !typeLetter;
    }
    state.counters["longest_ms"] = longest;
    state.counters["narrowed_to"] = double(narrowed);
}

// A tap on a tile (alternately picking and dropping the product) to the whole grid drawn
// again: the fresh read of the products after each pick included. `tap_only_ms` is the tap's
// handling without the drawing.
void tileTap(benchmark::State &state)
{
    PickerData &fixture = data();
    fixture.showPicker();
    fixture.settlePictures();
    SelectProductList *grid = fixture.picker->grid();
    const QPoint tile = grid->visualRect(grid->model()->index(7, 0)).center();
    double longest = 0;
    double tapTotal = 0;
    qint64 taps = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, tile);
        tapTotal += double(timer.nsecsElapsed()) / 1e6;
        fixture.draw(grid);
        longest = std::max(longest, double(timer.nsecsElapsed()) / 1e6);
        ++taps;
    }
    state.counters["longest_ms"] = longest;
    state.counters["tap_only_ms"] = taps ? tapTotal / double(taps) : 0.0;
}

} // namespace

BENCHMARK(pickerShown)
    ->Name("SelectProduct/picker_shown")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK(searchKeystroke)
    ->Name("SelectProduct/search_keystroke")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40);
BENCHMARK(tileTap)->Name("SelectProduct/tile_tap")->Unit(benchmark::kMillisecond)->Iterations(40);
