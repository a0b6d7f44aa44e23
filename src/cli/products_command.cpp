/*
 * Implements "products export". It reads every Product from a product box through readBoxRecords,
 * orders them newest first by dateTime, and writes them as CSV through productsCsv and
 * printOrWrite. Each failure carries its own exit status and is printed after the command's full
 * name.
 */
#include "products_command.h"

#include "box_records.h"
#include "command.h"
#include "console.h"

#include "catalogue/product_csv.h"

#include <QCommandLineParser>

#include <algorithm>

namespace Tillbook::Cli {

namespace {

int exportProducts(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Writes the products of a product box as CSV, newest first, with the "
                       "columns\nid,title,unit,buyPrice,sellPrice,barcode,isActive,imageUrl. "
                       "The box is only read."));
    addHelpOption(parser);
    const QCommandLineOption productsOption(QStringLiteral("products"),
                                            QStringLiteral("The product box file (.tbox)."),
                                            QStringLiteral("FILE"));
    const QCommandLineOption outOption(
        QStringLiteral("out"), QStringLiteral("Write FILE atomically instead of standard output."),
        QStringLiteral("FILE"));
    parser.addOptions({productsOption, outOption});
    if (const auto exit = parseCommandLine(parser, arguments))
        return *exit;
    const QString &name = arguments.constFirst();
    // Each error is one line starting with the full command name, such as "tillbook-cli products
    // export: --products FILE is required", and the failure's exit status is returned.
    auto fail = [&name](const Failure &failure) {
        printError(QStringLiteral("%1: %2\n").arg(name, failure.message));
        return failure.exitCode;
    };
    // Positional arguments are rejected, so a path given without --products is reported instead of
    // ignored.
    if (!parser.positionalArguments().isEmpty())
        return fail({ExitCode::usage,
                     QStringLiteral("unexpected argument \"%1\"")
                         .arg(parser.positionalArguments().constFirst())});
    if (!parser.isSet(productsOption))
        return fail({ExitCode::usage, QStringLiteral("--products FILE is required")});

    auto read = readBoxRecords<Product>(parser.value(productsOption), QStringLiteral("product"));
    if (const auto *failure = std::get_if<Failure>(&read))
        return fail(*failure);
    QList<Product> products = std::move(std::get<QList<Product>>(read));
    // The product page's first list: newest first.
    std::stable_sort(products.begin(), products.end(),
                     [](const Product &a, const Product &b) { return a.dateTime > b.dateTime; });
    // Without --out, printOrWrite receives an empty path. Any Failure it returns is printed and
    // becomes the exit status.
    if (const auto failed = printOrWrite(productsCsv(products), parser.value(outOption)))
        return fail(*failed);
    return ExitCode::success;
}

} // namespace

int runProductsCommand(const QStringList &arguments)
{
    const QList<Command> commands = {
        {QStringLiteral("export"), QStringLiteral("Write the products of a box as CSV."),
         exportProducts},
    };
    return dispatch(arguments, QStringLiteral("The catalogue of a product box."), commands);
}

} // namespace Tillbook::Cli
