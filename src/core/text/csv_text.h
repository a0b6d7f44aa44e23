#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QStringList>

namespace Tillbook {

// One CSV row as RFC 4180 writes it: every field quoted with its quotes doubled, comma
// separated, ended by CRLF, UTF-8.
void appendCsvRow(QByteArray &csv, const QStringList &fields);

// The records of a CSV text. Empty lines give no record; a record's fields are as written
// between the separators, quotes removed. `unclosedQuote` tells that the text ends inside a
// quoted field: its last record is then the unfinished one.
struct CsvRecords
{
    QList<QStringList> records;
    bool unclosedQuote = false;
};

CsvRecords readCsvRecords(QByteArrayView text, char separator);

// The separator of a spreadsheet's export, read from its first line: a semicolon when the
// line holds more semicolons than commas outside quotes, else a comma.
char detectCsvSeparator(QByteArrayView text);

} // namespace Tillbook
