// Reads the JSON reports of the benchmark programs and prints the figures the targets speak
// of, with the ratios between the stores and their peers.
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// One benchmark's result after conversion to milliseconds. The whole JSON run is kept so that the
// counters the benchmarks set can be looked up later by name.
struct Figure
{
    double milliseconds = 0.0; // wall time
    double cpuMilliseconds = 0.0; // process CPU time, all threads
    // Counters a benchmark sets through state.counters appear as plain keys of this object next to
    // real_time and cpu_time. That is why main's counter lambda reads them from here.
    QJsonObject run;
};

// "BoxOpen/box/min_time:1.000/repeats:3/process_time/real_time" is reported as "BoxOpen/box",
// "Startup/login_page_drawn/iterations:15/manual_time" as "Startup/login_page_drawn": the
// options the benchmark library appends are left out.
QString baseName(const QString &runName)
{
    // Any part holding a colon is dropped, whatever it says, along with the three timing words.
    // The remaining parts keep their order.
    QStringList parts = runName.split(QLatin1Char('/'));
    parts.removeIf([](const QString &part) {
        return part.contains(QLatin1Char(':')) || part == QLatin1StringView("process_time")
            || part == QLatin1StringView("real_time") || part == QLatin1StringView("manual_time");
    });
    // A name without appended options comes back unchanged, since nothing in it is removed.
    return parts.join(QLatin1Char('/'));
}

// The medians of repeated runs, or the single run of the rest, by benchmark name.
QHash<QString, Figure> readReports(const QStringList &paths, QTextStream &err)
{
    // Keyed by base name. A later insert under the same name replaces the earlier one, so when
    // several reports or rows share a name, the last one read wins.
    QHash<QString, Figure> figures;
    for (const QString &path : paths) {
        QFile file(path);
        // An unreadable file is reported on err and skipped, and the remaining paths are still
        // read. Its benchmarks then show as n/a in the table instead of stopping the program.
        if (!file.open(QIODevice::ReadOnly)) {
            err << "cannot read " << path << Qt::endl;
            continue;
        }
        // If the text is not valid JSON, fromJson gives a null document whose object() is empty.
        // Such a file adds no runs and prints no message.
        const QJsonArray runs = QJsonDocument::fromJson(file.readAll())
                                    .object()
                                    .value(QLatin1StringView("benchmarks"))
                                    .toArray();
        for (const QJsonValue &value : runs) {
            const QJsonObject run = value.toObject();
            const QString name = baseName(run.value(QLatin1StringView("run_name")).toString());
            // Of a repeated benchmark's aggregate rows only the median is kept. The mean, stddev
            // and the per-repetition iteration rows are all passed over by the check below.
            const bool median = run.value(QLatin1StringView("aggregate_name")).toString()
                == QLatin1StringView("median");
            // A benchmark without repetitions reports only iteration rows, so its row counts as
            // the figure. A missing "repetitions" key reads as 0 and still passes the <= 1 test.
            const bool single = run.value(QLatin1StringView("run_type")).toString()
                    == QLatin1StringView("iteration")
                && run.value(QLatin1StringView("repetitions")).toInt() <= 1;
            // Errors are checked before the median/single filter, so every failed row prints its
            // message, each repetition included. A failed row is never stored, and its figures
            // later read as n/a.
            if (run.value(QLatin1StringView("error_occurred")).toBool()) {
                err << name << ": " << run.value(QLatin1StringView("error_message")).toString()
                    << Qt::endl;
                continue;
            }
            if (!median && !single)
                continue;
            // Converts the row's unit to milliseconds: "ns" scales by 1e-6, "us" by 1e-3 and "s"
            // by 1e3. "ms", or any other unit, is taken as is. For example, 2,500,000 ns becomes
            // 2.5 ms.
            const QString unit = run.value(QLatin1StringView("time_unit")).toString();
            const double scale = unit == QLatin1StringView("ns") ? 1e-6
                : unit == QLatin1StringView("us")                ? 1e-3
                : unit == QLatin1StringView("s")                 ? 1e3
                                                                 : 1.0;
            figures.insert(name,
                           {run.value(QLatin1StringView("real_time")).toDouble() * scale,
                            run.value(QLatin1StringView("cpu_time")).toDouble() * scale, run});
        }
    }
    return figures;
}

// Prints fixed-width text columns. leftJustified pads but does not truncate, so a value longer
// than its column pushes the later columns to the right.
class Table
{
public:
    explicit Table(QTextStream &out)
        : m_out(out)
    { }

    // Columns are 3, 46, 30 and 16 characters wide for number, measure, figure and target. The
    // last column reads "yes" or "NO", or stays empty when met is nullopt. main uses the empty
    // case for the header, for rows without a target and for targets whose figure is missing.
    void row(const QString &number, const QString &measure, const QString &figure,
             const QString &target = {}, std::optional<bool> met = std::nullopt)
    {
        m_out << number.leftJustified(3) << measure.leftJustified(46) << figure.leftJustified(30)
              << target.leftJustified(16)
              << (met ? (*met ? QStringLiteral("yes") : QStringLiteral("NO")) : QString())
              << Qt::endl;
    }

private:
    // Only a reference is held, so the stream given to the constructor must outlive the Table. In
    // main, both live in the same scope.
    QTextStream &m_out;
};

// NaN and infinities print as "n/a". Arithmetic on NaN stays NaN, so any product or ratio
// involving a missing benchmark prints n/a as well. Dividing by a zero time gives infinity and
// prints n/a too.
QString number(double value, int decimals)
{
    return std::isfinite(value) ? QString::number(value, 'f', decimals) : QStringLiteral("n/a");
}

} // namespace

// Each command-line argument is taken as a report path and read in order. The rows then follow a
// fixed list of benchmark names, whichever of them the reports contain.
int main(int argc, char **argv)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList paths;
    for (int index = 1; index < argc; ++index)
        paths.append(QString::fromLocal8Bit(argv[index]));
    const QHash<QString, Figure> figures = readReports(paths, err);

    // NaN marks a benchmark absent from the reports. The lookups below return it, so number prints
    // "n/a" and met gives no verdict.
    const double missing = std::nan("");
    auto time = [&](const char *name) {
        const auto found = figures.constFind(QLatin1StringView(name));
        return found == figures.constEnd() ? missing : found->milliseconds;
    };
    auto cpu = [&](const char *name) {
        const auto found = figures.constFind(QLatin1StringView(name));
        return found == figures.constEnd() ? missing : found->cpuMilliseconds;
    };
    // "wall (cpu)": the CPU time of all threads tells a busy machine from a slow program.
    auto timeText = [&](const char *name, double scale, int decimals, const char *unit) -> QString {
        // Both times get the same scale and decimals. For example, wall 0.042 ms and CPU 0.040 ms
        // with scale 1000 and 0 decimals give "42 (40) us".
        return number(time(name) * scale, decimals) + QStringLiteral(" (")
            + number(cpu(name) * scale, decimals) + QStringLiteral(") ") + QLatin1StringView(unit);
    };
    auto counter = [&](const char *name, const char *counterName) {
        const auto found = figures.constFind(QLatin1StringView(name));
        if (found == figures.constEnd() || !found->run.contains(QLatin1StringView(counterName)))
            return missing;
        return found->run.value(QLatin1StringView(counterName)).toDouble();
    };
    // Comparisons with NaN are false, so without this check a missing figure would print NO. A
    // non-finite value gives no verdict instead, and otherwise the given comparison decides.
    auto met = [](double value, bool holds) -> std::optional<bool> {
        if (!std::isfinite(value))
            return std::nullopt;
        return holds;
    };

    Table table(out);
    out << Qt::endl
        << "Figures: medians of the repetitions, wall time (process CPU time)" << Qt::endl;
    table.row(QStringLiteral("#"), QStringLiteral("measure"), QStringLiteral("figure"),
              QStringLiteral("target"), std::nullopt);

    const double boxOpen = time("BoxOpen/box");
    const double sqliteRead = time("BoxOpen/sqlite_peer");
    // A ratio above 1 means the box opened faster than SQLite read. For example, a 30 ms box and a
    // 75 ms SQLite read give 2.50x, which meets the ">= 2x" target.
    const double openRatio = sqliteRead / boxOpen;
    const QString tickets = number(counter("BoxOpen/box", "tickets"), 0);
    table.row(QStringLiteral("1"), QStringLiteral("open box of %1 tickets").arg(tickets),
              timeText("BoxOpen/box", 1.0, 1, "ms"), QStringLiteral("<= 100 ms"),
              met(boxOpen, boxOpen <= 100.0));
    table.row(QStringLiteral("1"), QStringLiteral("SQLite peer: read the same tickets"),
              timeText("BoxOpen/sqlite_peer", 1.0, 1, "ms"));
    // The bracketed ratio repeats the comparison with process CPU time in place of wall time. No
    // verdict is given for it.
    table.row(QStringLiteral("1"), QStringLiteral("SQLite time / box time"),
              number(openRatio, 2) + QStringLiteral("x (")
                  + number(cpu("BoxOpen/sqlite_peer") / cpu("BoxOpen/box"), 2)
                  + QStringLiteral("x)"),
              QStringLiteral(">= 2x"), met(openRatio, openRatio >= 2.0));
    table.row(QStringLiteral("1"), QStringLiteral("box file / SQLite file"),
              number(counter("BoxOpen/box", "file_MiB"), 1) + QStringLiteral(" / ")
                  + number(counter("BoxOpen/sqlite_peer", "file_MiB"), 1) + QStringLiteral(" MiB"));

    // These times are multiplied by 1000 to turn milliseconds into the microseconds the rows below
    // show. For example, 0.180 ms becomes 180 us.
    const double boxPut = time("DurableAppend/box_put") * 1000.0;
    const double floor = time("DurableAppend/write_fdatasync_floor") * 1000.0;
    const double sqliteInsert = time("DurableAppend/sqlite_insert_peer") * 1000.0;
    // The box put is set against the bare write-and-fdatasync floor. For example, 180 us against
    // 150 us gives 1.20x, inside the 1.5x target.
    const double appendRatio = boxPut / floor;
    table.row(QStringLiteral("2"),
              QStringLiteral("box put of one ticket (%1 bytes)")
                  .arg(number(counter("DurableAppend/box_put", "frame_bytes"), 0)),
              timeText("DurableAppend/box_put", 1000.0, 0, "us"));
    table.row(QStringLiteral("2"), QStringLiteral("floor: write + fdatasync"),
              timeText("DurableAppend/write_fdatasync_floor", 1000.0, 0, "us"));
    table.row(QStringLiteral("2"), QStringLiteral("SQLite peer: INSERT + COMMIT (FULL)"),
              timeText("DurableAppend/sqlite_insert_peer", 1000.0, 0, "us"));
    table.row(QStringLiteral("2"), QStringLiteral("box time / floor time"),
              number(appendRatio, 2) + QStringLiteral("x"), QStringLiteral("<= 1.5x"),
              met(appendRatio, appendRatio <= 1.5));
    table.row(QStringLiteral("2"), QStringLiteral("SQLite time / box time"),
              number(sqliteInsert / boxPut, 2) + QStringLiteral("x"));

    const double lowStock = time("LowStock/list");
    table.row(QStringLiteral("3"),
              QStringLiteral("low-stock list, %1 products (%2 found)")
                  .arg(number(counter("LowStock/list", "products"), 0),
                       number(counter("LowStock/list", "low_stock"), 0)),
              timeText("LowStock/list", 1.0, 1, "ms"), QStringLiteral("<= 50 ms"),
              met(lowStock, lowStock <= 50.0));
    // Shown for reference only. No target is passed, so the verdict column stays empty.
    table.row(QStringLiteral("3"), QStringLiteral("of which derivedStocks over the lines"),
              timeText("LowStock/derived_stocks_only", 1.0, 1, "ms"));

    const char *memory = "ResidentMemory/box";
    table.row(QStringLiteral("4"), QStringLiteral("resident before / after opening"),
              number(counter(memory, "rss_before_MiB"), 1) + QStringLiteral(" / ")
                  + number(counter(memory, "rss_after_MiB"), 1) + QStringLiteral(" MiB"));
    table.row(QStringLiteral("4"), QStringLiteral("resident added by the open box"),
              number(counter(memory, "rss_added_MiB"), 1) + QStringLiteral(" MiB (")
                  + number(counter(memory, "bytes_per_ticket"), 0) + QStringLiteral(" B/ticket)"));
    table.row(QStringLiteral("4"), QStringLiteral("resident peak while opening"),
              number(counter(memory, "rss_peak_MiB"), 1) + QStringLiteral(" MiB"));
    table.row(QStringLiteral("4"), QStringLiteral("box file"),
              number(counter(memory, "file_MiB"), 1) + QStringLiteral(" MiB"));

    const double choose = time("ProductPage/choose_page");
    table.row(QStringLiteral("5"),
              QStringLiteral("product page chosen to drawn (%1 cards)")
                  .arg(number(counter("ProductPage/choose_page", "products"), 0)),
              timeText("ProductPage/choose_page", 1.0, 1, "ms"), QStringLiteral("<= 100 ms"),
              met(choose, choose <= 100.0));
    table.row(QStringLiteral("5"), QStringLiteral("first time, spinner frame included"),
              number(counter("ProductPage/choose_page", "first_time_ms"), 1)
                  + QStringLiteral(" ms"));
    table.row(QStringLiteral("5"), QStringLiteral("of which the load (lists, stock, model)"),
              timeText("ProductPage/load_only", 1.0, 1, "ms"));
    // The verdict uses the longest_ms counter, not the median time shown first. One slow keystroke
    // therefore fails the row even when the median is fast.
    const double keystroke = counter("ProductPage/search_keystroke", "longest_ms");
    table.row(QStringLiteral("5"), QStringLiteral("search keystroke to grid drawn (longest)"),
              timeText("ProductPage/search_keystroke", 1.0, 1, "ms") + QStringLiteral(" / ")
                  + number(keystroke, 1) + QStringLiteral(" ms"),
              QStringLiteral("<= 16 ms"), met(keystroke, keystroke <= 16.0));
    // As with keystrokes, the longest frame decides the verdict, while the mean frame is shown
    // alongside.
    const double frame = counter("ProductPage/scroll_frame", "longest_frame_ms");
    table.row(QStringLiteral("5"),
              QStringLiteral("scroll frame, mean / longest (%1 frames)")
                  .arg(number(counter("ProductPage/scroll_frame", "frames"), 0)),
              number(counter("ProductPage/scroll_frame", "mean_frame_ms"), 2)
                  + QStringLiteral(" / ") + number(frame, 2) + QStringLiteral(" ms"),
              QStringLiteral("<= 16 ms"), met(frame, frame <= 16.0));
    // Counts of slow frames by wall and by CPU time, and the longest CPU frame, are shown without
    // a target.
    table.row(QStringLiteral("5"), QStringLiteral("scroll frames > 16 ms wall / CPU; longest CPU"),
              number(counter("ProductPage/scroll_frame", "frames_over_16ms"), 0)
                  + QStringLiteral(" / ")
                  + number(counter("ProductPage/scroll_frame", "frames_over_16ms_cpu"), 0)
                  + QStringLiteral("; ")
                  + number(counter("ProductPage/scroll_frame", "longest_frame_cpu_ms"), 2)
                  + QStringLiteral(" ms"));

    const double shown = time("SelectProduct/picker_shown");
    table.row(QStringLiteral("6"),
              QStringLiteral("picker shown to drawn (%1 tiles)")
                  .arg(number(counter("SelectProduct/picker_shown", "products"), 0)),
              timeText("SelectProduct/picker_shown", 1.0, 1, "ms"), QStringLiteral("<= 100 ms"),
              met(shown, shown <= 100.0));
    // The picker rows judge the longest keystroke and the longest tap, the same way as the product
    // page.
    const double pickerKey = counter("SelectProduct/search_keystroke", "longest_ms");
    table.row(QStringLiteral("6"), QStringLiteral("picker keystroke to grid drawn (longest)"),
              timeText("SelectProduct/search_keystroke", 1.0, 1, "ms") + QStringLiteral(" / ")
                  + number(pickerKey, 1) + QStringLiteral(" ms"),
              QStringLiteral("<= 16 ms"), met(pickerKey, pickerKey <= 16.0));
    const double tap = counter("SelectProduct/tile_tap", "longest_ms");
    table.row(QStringLiteral("6"), QStringLiteral("tile tap to grid drawn (longest); tap alone"),
              timeText("SelectProduct/tile_tap", 1.0, 1, "ms") + QStringLiteral(" / ")
                  + number(tap, 1) + QStringLiteral(" ms; ")
                  + number(counter("SelectProduct/tile_tap", "tap_only_ms"), 2)
                  + QStringLiteral(" ms"),
              QStringLiteral("<= 16 ms"), met(tap, tap <= 16.0));

    // Longest wall time; in brackets the longest in the thread's own processor time.
    for (const auto &[name, measure] :
         {std::pair {"SaleTable/scan_to_row_drawn", "scanned code to row drawn (longest)"},
          std::pair {"SaleTable/quantity_to_row_drawn",
                     "keypad quantity to row drawn (longest)"}}) {
        // Each pair yields one row. The verdict compares longest_ms with 16 ms, and the longest
        // CPU time is shown in brackets only.
        const double longest = counter(name, "longest_ms");
        table.row(QStringLiteral("7"), QString::fromLatin1(measure),
                  timeText(name, 1.0, 2, "ms") + QStringLiteral(" / ") + number(longest, 2)
                      + QStringLiteral(" (") + number(counter(name, "longest_cpu_ms"), 2)
                      + QStringLiteral(") ms"),
                  QStringLiteral("<= 16 ms"), met(longest, longest <= 16.0));
    }

    for (const auto &[name, what] :
         {std::pair {"DashboardPage/change_period", "dashboard period chosen to 4 charts drawn"},
          std::pair {"DashboardPage/change_user", "dashboard user chosen to 4 charts drawn"}}) {
        // Here the verdict uses the median time. The longest time appears only in the measure
        // text.
        const double change = time(name);
        table.row(QStringLiteral("6"),
                  QString::fromLatin1(what)
                      + QStringLiteral(" (%1 lines), longest ")
                            .arg(number(counter(name, "lines_per_chart"), 0))
                      + number(counter(name, "longest_ms"), 1) + QStringLiteral(" ms"),
                  timeText(name, 1.0, 1, "ms"), QStringLiteral("<= 100 ms"),
                  met(change, change <= 100.0));
    }

    // backup / copy becomes NaN when either benchmark is missing, so met gives no verdict.
    // Otherwise backup <= 2 * copy decides. For example, 400 ms against 250 ms is 1.60x, which is
    // yes.
    const double backup = time("Backup/archive");
    const double copy = time("Backup/cp_peer");
    table.row(QStringLiteral("17"),
              QStringLiteral("backup: %1 tickets, %2 products")
                  .arg(number(counter("Backup/archive", "tickets"), 0),
                       number(counter("Backup/archive", "products"), 0)),
              timeText("Backup/archive", 1.0, 0, "ms"));
    table.row(QStringLiteral("17"),
              QStringLiteral("cp -r of the same %1 MiB; then synced")
                  .arg(number(counter("Backup/archive", "data_MiB"), 1)),
              timeText("Backup/cp_peer", 1.0, 0, "ms") + QStringLiteral("; ")
                  + timeText("Backup/cp_sync_peer", 1.0, 0, "ms"));
    // The second ratio, against the synced copy, is informational. Only the unsynced cp is judged.
    table.row(QStringLiteral("17"), QStringLiteral("backup time / cp time; / synced cp time"),
              number(backup / copy, 2) + QStringLiteral("x; ")
                  + number(backup / time("Backup/cp_sync_peer"), 2) + QStringLiteral("x"),
              QStringLiteral("<= 2x cp"), met(backup / copy, backup <= 2.0 * copy));

    // The sale is judged against the floor measured in the same program. For example, 3.0 ms
    // against 1.8 ms is within twice the floor.
    const double sale = time("SaleTable/sale_to_disk");
    const double saleFloor = time("SaleTable/write_fdatasync_floor");
    table.row(QStringLiteral("7"), QStringLiteral("Sale pressed to the ticket on disk / floor"),
              timeText("SaleTable/sale_to_disk", 1.0, 2, "ms") + QStringLiteral(" / ")
                  + timeText("SaleTable/write_fdatasync_floor", 1.0, 2, "ms"),
              QStringLiteral("<= 2x"), met(sale / saleFloor, sale <= 2.0 * saleFloor));

    // The CPU of a started program is its own, counted by the benchmark as child_cpu_ms.
    const double startup = time("Startup/login_page_drawn");
    const double emptyProgram = time("Startup/empty_widgets_program");
    // Shows wall time with the started program's child_cpu_ms counter in brackets, in place of the
    // process CPU time timeText would show.
    auto childText = [&](const char *name) -> QString {
        return number(time(name), 1) + QStringLiteral(" (")
            + number(counter(name, "child_cpu_ms"), 1) + QStringLiteral(") ms");
    };
    table.row(QStringLiteral("18"), QStringLiteral("login page drawn / empty Qt Widgets program"),
              childText("Startup/login_page_drawn") + QStringLiteral(" / ")
                  + childText("Startup/empty_widgets_program"),
              QStringLiteral("<= 2x"), met(startup / emptyProgram, startup <= 2.0 * emptyProgram));
    table.row(QStringLiteral("18"), QStringLiteral("login page time / empty program time"),
              number(startup / emptyProgram, 2) + QStringLiteral("x (")
                  + number(counter("Startup/login_page_drawn", "child_cpu_ms")
                               / counter("Startup/empty_widgets_program", "child_cpu_ms"),
                           2)
                  + QStringLiteral("x)"));

    // Judged against the box opened alone in the same program, its repetitions mixed with the
    // openings': this machine's speed drifts from one minute to the next.
    const double storeOpen = time("StoreOpen/home_page_drawn");
    const double storeOpenLater = time("StoreOpen/home_page_drawn_backup_made");
    const double boxPeer = time("StoreOpen/ticket_box_open_peer");
    // The verdict takes the slower of the two store openings, so both must stay within twice the
    // box opened alone. For example, 90 and 110 ms against a 60 ms box gives 110 <= 120, which is
    // yes.
    const double slowestOpen = std::max(storeOpen, storeOpenLater);
    table.row(QStringLiteral("18"),
              QStringLiteral("store of %1 tickets to home page drawn")
                  .arg(number(counter("StoreOpen/home_page_drawn", "tickets"), 0)),
              timeText("StoreOpen/home_page_drawn", 1.0, 1, "ms"), QStringLiteral("<= 2x box open"),
              met(slowestOpen / boxPeer, slowestOpen <= 2.0 * boxPeer));
    table.row(QStringLiteral("18"), QStringLiteral("the same, the day's backup already made"),
              timeText("StoreOpen/home_page_drawn_backup_made", 1.0, 1, "ms"));
    table.row(QStringLiteral("18"), QStringLiteral("its ticket box opened alone, same program"),
              timeText("StoreOpen/ticket_box_open_peer", 1.0, 1, "ms"));
    // The bracketed ratios compare the same openings with BoxOpen/box from its own program. They
    // are shown for reference next to the same-program peer.
    table.row(QStringLiteral("18"), QStringLiteral("store open time / box open time"),
              number(storeOpen / boxPeer, 2) + QStringLiteral("x; ")
                  + number(storeOpenLater / boxPeer, 2)
                  + QStringLiteral("x (BoxOpen/box: %1x; %2x)")
                        .arg(number(storeOpen / boxOpen, 2), number(storeOpenLater / boxOpen, 2)));
    // Returns 0 whatever the verdicts. Unmet targets show as NO in the table but do not change the
    // exit status.
    return 0;
}
