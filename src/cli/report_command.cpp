/*
 * Implements "report": it reads the tickets of a box file, optional memberships and a clock
 * instant, then prints the dashboard's figures for one period. Arguments are checked first. A
 * Session is then assembled from the currency and members, and the tickets are wrapped in a
 * ListTicketSource. The lines-csv format lists ticket lines and returns before any translation is
 * loaded. json and csv run generate and buildGraphs on a DashboardData, and only json also calls
 * loadSummary.
 */
#include "report_command.h"

#include "box_records.h"
#include "command.h"
#include "console.h"

#include "i18n/translator.h"
#include "records/iso8601.h"
#include "reports/date_range.h"
#include "reports/sales_series.h"
#include "reports/sales_summary.h"
#include "reports/ticket_list.h"
#include "reports/ticket_source.h"
#include "session/clock.h"
#include "session/session.h"
#include "store/box_frames.h"
#include "store/box_value.h"
#include "text/number_text.h"

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <map>
#include <variant>

namespace Tillbook::Cli {

namespace {

// An unreadable file is a usage error and malformed JSON a failure. Valid JSON of any shape is
// returned for the caller to check.
Outcome<QJsonDocument> readJson(const QString &path)
{
    QString error;
    const auto bytes = readFile(path, &error);
    if (!bytes)
        return Failure {ExitCode::usage, error};
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return Failure {ExitCode::failure,
                        QStringLiteral("%1 is not JSON: %2").arg(path, parseError.errorString())};
    return document;
}

// where names the value in messages, as in "MEMBERS.json, entry 2: reason".
Outcome<UserProject> memberFromJson(const QJsonValue &value, const QString &where)
{
    if (!value.isObject())
        return Failure {ExitCode::failure, where + QStringLiteral(" is not a JSON object")};
    QString reason;
    const auto member = UserProject::fromMap(value.toObject().toVariantMap(), &reason);
    if (!member)
        return Failure {ExitCode::failure, QStringLiteral("%1: %2").arg(where, reason)};
    return *member;
}

// The file must hold an array. The first entry that is not a valid membership stops the reading
// and is named by its zero-based index, and an empty array gives no members.
Outcome<QList<UserProject>> readMembers(const QString &path)
{
    const auto document = readJson(path);
    if (const auto *failure = std::get_if<Failure>(&document))
        return *failure;
    const QJsonDocument &json = std::get<QJsonDocument>(document);
    if (!json.isArray())
        return Failure {ExitCode::failure,
                        QStringLiteral("%1 is not a JSON array of memberships").arg(path)};
    QList<UserProject> members;
    const QJsonArray array = json.array();
    for (qsizetype index = 0; index < array.size(); ++index) {
        auto member = memberFromJson(
            array.at(index), QStringLiteral("%1, entry %2").arg(path, QString::number(index)));
        if (const auto *failure = std::get_if<Failure>(&member))
            return *failure;
        members.append(std::get<UserProject>(member));
    }
    return members;
}

Outcome<UserProject> readMember(const QString &path)
{
    const auto document = readJson(path);
    if (const auto *failure = std::get_if<Failure>(&document))
        return *failure;
    const QJsonDocument &json = std::get<QJsonDocument>(document);
    // A document that is not an object is passed on as an undefined value, so memberFromJson
    // reports it as not a JSON object under the file's path.
    return memberFromJson(json.isObject() ? QJsonValue(json.object()) : QJsonValue(), path);
}

QString colorText(const QColor &color)
{
    // Alpha comes first and the text is upper-cased, so opaque red prints as "#FFFF0000".
    return color.name(QColor::HexArgb).toUpper();
}

QJsonObject summaryToJson(const SalesSummary &summary)
{
    // Ticket counts are converted to double for the JSON object; amounts are passed through
    // unchanged.
    return {
        {QStringLiteral("saleTickets"), double(summary.saleTickets)},
        {QStringLiteral("purchaseTickets"), double(summary.purchaseTickets)},
        {QStringLiteral("sales"), summary.sales},
        {QStringLiteral("purchases"), summary.purchases},
        {QStringLiteral("profit"), summary.profit},
        {QStringLiteral("cancelledTickets"), double(summary.cancelledTickets)},
    };
}

QJsonObject graphToJson(const SalesGraph &graph)
{
    QJsonArray series;
    // Each line becomes one object with its points as [x, y] pairs. A line without a member prints
    // member as null.
    for (const GraphLine &line : graph.lines) {
        QJsonArray points;
        for (const QPointF &spot : line.spots.spots)
            points.append(QJsonArray {spot.x(), spot.y()});
        series.append(QJsonObject {
            {QStringLiteral("member"),
             line.member ? QJsonValue(line.member->userEmail) : QJsonValue()},
            {QStringLiteral("color"), colorText(line.color)},
            {QStringLiteral("points"), points},
            {QStringLiteral("total"), line.spots.total},
            {QStringLiteral("totalText"), line.totalText},
        });
    }
    return {
        {QStringLiteral("labels"), QJsonArray::fromStringList(graph.labels)},
        {QStringLiteral("empty"), graph.empty},
        {QStringLiteral("series"), series},
    };
}

QString reportJson(const DashboardData &data, const QList<SalesGraph> &graphs,
                   const SummaryReport &summary)
{
    QJsonObject graphsJson;
    for (const SalesGraph &graph : graphs)
        graphsJson.insert(enumName(graph.type), graphToJson(graph));
    QJsonObject summaryJson = summaryToJson(summary.overall);
    // Per-member summaries are added only when the selection is separated; otherwise summary holds
    // the overall figures alone.
    if (data.separated) {
        QJsonArray members;
        for (const MemberSummary &entry : summary.members) {
            QJsonObject member = summaryToJson(entry.summary);
            member.insert(QStringLiteral("member"), entry.member.userEmail);
            members.append(member);
        }
        summaryJson.insert(QStringLiteral("members"), members);
    }
    const QJsonObject report {
        {QStringLiteral("period"),
         QJsonObject {
             {QStringLiteral("start"), toIso8601(data.period.start)},
             {QStringLiteral("end"), toIso8601(data.period.end)},
             {QStringLiteral("days"), QJsonArray::fromStringList(data.period.days)},
         }},
        {QStringLiteral("separated"), data.separated},
        {QStringLiteral("graphs"), graphsJson},
        {QStringLiteral("summary"), summaryJson},
    };
    // The output is compact JSON on a single line, ended by a newline.
    return QString::fromUtf8(QJsonDocument(report).toJson(QJsonDocument::Compact))
        + QLatin1Char('\n');
}

// One row per point of the graphs (per hour for a one-day period, else per day), the lines of
// all cashiers added together.
QString reportCsv(const DashboardData &data, const QList<SalesGraph> &graphs)
{
    // A period of exactly one day gives 24 hourly rows, each labelled with the day's text and the
    // hour padded to two digits, as in "07:00". Any other length gives one row per day.
    const bool hourly = data.period.days.size() == 1;
    const qsizetype rows = hourly ? 24 : data.period.days.size();
    auto valueAt = [](const SalesGraph &graph, qsizetype row) {
        double sum = 0.0;
        for (const GraphLine &line : graph.lines) {
            // Row r reads the point at index r + 1, so each line's first point is never summed. A
            // line too short for a row adds 0: a line of 3 points contributes to rows 0 and 1
            // only.
            if (row + 1 < line.spots.spots.size())
                sum += line.spots.spots.at(row + 1).y();
        }
        return sum;
    };
    QString csv = hourly ? QStringLiteral("hour") : QStringLiteral("date");
    csv += QStringLiteral(",sales,purchases,profit,tickets\n");
    for (qsizetype row = 0; row < rows; ++row) {
        csv += hourly ? QStringLiteral("%1 %2:00")
                            .arg(data.period.days.constFirst())
                            .arg(row, 2, 10, QLatin1Char('0'))
                      : data.period.days.at(row);
        // The header is fixed, so the columns match only if graphs arrive in the order sales,
        // purchases, profit, tickets.
        for (const SalesGraph &graph : graphs) {
            const double value = valueAt(graph, row);
            // Ticket counts are truncated to whole numbers, so 3.0 prints as "3". Amounts print
            // with two decimals through twoDecimals.
            csv += QLatin1Char(',')
                + (graph.type == GraphType::ticket ? QString::number(qint64(value))
                                                   : twoDecimals(value));
        }
        csv += QLatin1Char('\n');
    }
    return csv;
}

} // namespace

int runReportCommand(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Prints the dashboard's figures for a period: the sales, purchases, profit and ticket\n"
        "series with their totals and a summary (JSON), or one row per day, or per hour for a\n"
        "one-day period (CSV). The box file is only read, never locked or repaired; local\n"
        "times are those of the TZ time zone."));
    const QCommandLineOption ticketsOption(QStringLiteral("tickets"),
                                           QStringLiteral("The ticket box file."),
                                           QStringLiteral("BOXFILE"));
    const QCommandLineOption periodOption(
        QStringLiteral("period"),
        QStringLiteral("The period: %1.").arg(enumNames<TimeRangeOption>().join(u", ")),
        QStringLiteral("NAME"));
    const QCommandLineOption userOption(
        QStringLiteral("user"),
        QStringLiteral("All (default), All_separate (one series per member) or a member's "
                       "e-mail address."),
        QStringLiteral("All|All_separate|EMAIL"), DashboardData::all);
    const QCommandLineOption membersOption(
        QStringLiteral("members"),
        QStringLiteral("The project's other members: a JSON array of membership maps."),
        QStringLiteral("MEMBERS.json"));
    const QCommandLineOption currentOption(QStringLiteral("current"),
                                           QStringLiteral("The current membership, as a JSON map."),
                                           QStringLiteral("MEMBER.json"));
    const QCommandLineOption nowOption(
        QStringLiteral("now"),
        QStringLiteral("The clock's instant, local time unless a zone is given (default: now)."),
        QStringLiteral("ISO-LOCAL"));
    const QCommandLineOption currencyOption(
        QStringLiteral("currency"),
        QStringLiteral("The project's currency, which names the label of amounts (default "
                       "DOLAR)."),
        QStringLiteral("NAME"), QStringLiteral("DOLAR"));
    const QCommandLineOption formatOption(
        QStringLiteral("format"),
        QStringLiteral("json (default), csv, or lines-csv: one row per line of every ticket of\n"
                       "the period, cancelled ones included, as the ticket page exports them."),
        QStringLiteral("json|csv|lines-csv"), QStringLiteral("json"));
    const QCommandLineOption searchOption(
        QStringLiteral("search"),
        QStringLiteral("lines-csv: only the tickets whose id or cashier holds TEXT (any case)."),
        QStringLiteral("TEXT"));
    const QCommandLineOption operationOption(
        QStringLiteral("operation"), QStringLiteral("lines-csv: all (default), sell or buy."),
        QStringLiteral("all|sell|buy"), QStringLiteral("all"));
    const QCommandLineOption outputOption(
        QStringLiteral("output"),
        QStringLiteral("lines-csv: write FILE atomically instead of standard output."),
        QStringLiteral("FILE"));
    parser.addOptions({ticketsOption, periodOption, userOption, membersOption, currentOption,
                       nowOption, currencyOption, formatOption, searchOption, operationOption,
                       outputOption});
    if (const auto exit = parseCommandLine(parser, arguments))
        return *exit;
    const QString &name = arguments.constFirst();
    // Each failure prints one line with the full command name and returns its own exit status.
    // usage wraps a message with the usage status.
    auto fail = [&name](const Failure &failure) {
        printError(QStringLiteral("%1: %2\n").arg(name, failure.message));
        return failure.exitCode;
    };
    auto usage = [&fail](const QString &message) {
        return fail({ExitCode::usage, message});
    };

    // The command takes no positional arguments, and a stray one is reported rather than ignored.
    if (!parser.positionalArguments().isEmpty())
        return usage(QStringLiteral("unexpected argument \"%1\"")
                         .arg(parser.positionalArguments().constFirst()));
    if (!parser.isSet(ticketsOption))
        return usage(QStringLiteral("--tickets is required"));
    if (!parser.isSet(periodOption))
        return usage(QStringLiteral("--period is required"));
    // The program takes an unknown name for "today"; a typing mistake here should not pass.
    const auto option = enumFromName<TimeRangeOption>(parser.value(periodOption));
    if (!option)
        return usage(
            QStringLiteral("\"%1\" is not a period (one of %2)")
                .arg(parser.value(periodOption), enumNames<TimeRangeOption>().join(u", ")));
    const auto currency = enumFromName<ProjectCurrency>(parser.value(currencyOption));
    if (!currency)
        return usage(
            QStringLiteral("\"%1\" is not a currency (one of %2)")
                .arg(parser.value(currencyOption), enumNames<ProjectCurrency>().join(u", ")));
    const QString format = parser.value(formatOption);
    const bool lines = format == QLatin1StringView("lines-csv");
    // Only the three named formats pass, and the comparison is case-sensitive.
    if (format != QLatin1StringView("json") && format != QLatin1StringView("csv") && !lines)
        return usage(QStringLiteral("\"%1\" is not a format (json, csv or lines-csv)").arg(format));
    std::optional<OperationType> operation;
    // The default "all" leaves operation empty, which means no filter. Any other value must parse
    // as an OperationType name.
    if (parser.value(operationOption) != QLatin1StringView("all")) {
        operation = enumFromName<OperationType>(parser.value(operationOption));
        if (!operation)
            return usage(QStringLiteral("\"%1\" is not an operation (all, sell or buy)")
                             .arg(parser.value(operationOption)));
    }
    // isSet is true only for options typed on the command line. Even "--operation all" is
    // therefore refused outside lines-csv, while the defaults are not.
    if (!lines
        && (parser.isSet(searchOption) || parser.isSet(operationOption)
            || parser.isSet(outputOption)))
        return usage(QStringLiteral("--search, --operation and --output go with lines-csv"));
    // Both clocks live for the whole function, so the pointer stays valid. --now swaps in the
    // fixed clock and rejects text that does not parse or gives an invalid date-time.
    SystemClock systemClock;
    ManualClock fixedClock;
    const Clock *clock = &systemClock;
    if (parser.isSet(nowOption)) {
        const auto now = parseIso8601(parser.value(nowOption));
        if (!now || !now->isValid())
            return usage(
                QStringLiteral("\"%1\" is not an ISO 8601 date-time").arg(parser.value(nowOption)));
        fixedClock.setInstant(*now);
        clock = &fixedClock;
    }

    // The session is filled only with the currency and, when given, the other members and the
    // current membership; everything else keeps its default.
    Session session;
    Project project;
    project.projectCurrency = *currency;
    session.currentProject = project;
    if (parser.isSet(membersOption)) {
        auto members = readMembers(parser.value(membersOption));
        if (const auto *failure = std::get_if<Failure>(&members))
            return fail(*failure);
        session.otherUserData = std::get<QList<UserProject>>(members);
    }
    if (parser.isSet(currentOption)) {
        auto member = readMember(parser.value(currentOption));
        if (const auto *failure = std::get_if<Failure>(&member))
            return fail(*failure);
        session.currentMembership = std::get<UserProject>(member);
    }
    // The box is read for Ticket records, and a failure there carries its own exit status.
    auto tickets = readBoxRecords<Ticket>(parser.value(ticketsOption), QStringLiteral("ticket"));
    if (const auto *failure = std::get_if<Failure>(&tickets))
        return fail(*failure);
    const ListTicketSource source(std::move(std::get<QList<Ticket>>(tickets)));

    // lines-csv works on the period's raw tickets, those between its start and end. They are
    // narrowed first by --search, then by --operation, and written to --output or standard output.
    if (lines) {
        const AllDateInRange period = getDateRange(*option, *clock);
        const auto listed = source.getTicketsBetween(period.start, period.end);
        if (!listed)
            return fail({ExitCode::failure, listed.error()});
        const QList<Ticket> shown
            = filterTickets(searchTickets(parser.value(searchOption), *listed), operation);
        if (const auto failed = printOrWrite(ticketLinesCsv(shown), parser.value(outputOption)))
            return fail(*failed);
        return ExitCode::success;
    }

    // Translations are loaded only for json and csv, which take a string from them for the graphs.
    // A loading error ends with the failure status.
    Translator translator(session);
    QString error;
    if (!translator.loadLoginTrans(&error))
        return fail({ExitCode::failure, error});

    DashboardData data;
    // The user selection is used as typed, DashboardData::all by default. generate then fills data
    // from the source for that selection and period.
    data.userSelection = parser.value(userOption);
    data.period = getDateRange(*option, *clock);
    const Result loaded = generate(data, source, session);
    if (!loaded.isSuccess())
        return fail({ExitCode::failure, loaded.message});
    const QList<SalesGraph> graphs = buildGraphs(data, true, translator.trans(AppStrings::DH));
    // csv stops here, without the summary, which only json prints.
    if (format == QLatin1StringView("csv")) {
        printOut(reportCsv(data, graphs));
        return ExitCode::success;
    }
    // The summary is computed apart from the graphs, for the same selection and period.
    const auto summary = loadSummary(source, session, data.userSelection, data.period);
    if (!summary)
        return fail({ExitCode::failure, summary.error()});
    printOut(reportJson(data, graphs, *summary));
    return ExitCode::success;
}

} // namespace Tillbook::Cli
