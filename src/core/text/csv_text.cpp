#include "csv_text.h"

#include <csv.h>

namespace Tillbook {

void appendCsvRow(QByteArray &csv, const QStringList &fields)
{
    bool first = true;
    for (const QString &field : fields) {
        const QByteArray text = field.toUtf8();
        // Quoted, each quote doubled: at most twice the text and the two quotes.
        QByteArray quoted(text.size() * 2 + 2, Qt::Uninitialized);
        const size_t written = csv_write(quoted.data(), size_t(quoted.size()), text.constData(),
                                         size_t(text.size()));
        if (!first)
            csv.append(',');
        first = false;
        csv.append(quoted.constData(), qsizetype(written));
    }
    csv.append("\r\n");
}

namespace {

struct RecordCollector
{
    CsvRecords result;
    QStringList current;
};

void takeField(void *field, size_t size, void *data)
{
    auto *collector = static_cast<RecordCollector *>(data);
    collector->current.append(QString::fromUtf8(static_cast<const char *>(field), qsizetype(size)));
}

void takeRecordEnd(int, void *data)
{
    auto *collector = static_cast<RecordCollector *>(data);
    collector->result.records.append(std::move(collector->current));
    collector->current.clear();
}

// Whether the text ends inside a quoted field, as RFC 4180 reads it: a quote opens a field only
// at its start (after blanks), and a doubled quote inside stays in it.
bool endsInsideQuotes(QByteArrayView text, char separator)
{
    enum { FieldStart, Unquoted, Quoted, QuoteInQuoted } state = FieldStart;
    for (const char c : text) {
        const bool ends = c == separator || c == '\n' || c == '\r';
        switch (state) {
        case FieldStart:
            if (c == '"')
                state = Quoted;
            else if (!ends && c != ' ' && c != '\t')
                state = Unquoted;
            break;
        case Unquoted:
            if (ends)
                state = FieldStart;
            break;
        case Quoted:
            if (c == '"')
                state = QuoteInQuoted;
            break;
        case QuoteInQuoted:
            state = c == '"' ? Quoted : ends ? FieldStart : Unquoted;
            break;
        }
    }
    return state == Quoted;
}

} // namespace

CsvRecords readCsvRecords(QByteArrayView text, char separator)
{
    csv_parser parser;
    RecordCollector collector;
    // Without CSV_STRICT a stray quote inside an unquoted field (5" screen) is kept as text.
    if (csv_init(&parser, 0) != 0) {
        collector.result.unclosedQuote = true;
        return collector.result;
    }
    csv_set_delim(&parser, static_cast<unsigned char>(separator));
    // Fields grow by this much at a time: a very long field costs a few reallocations only.
    csv_set_blk_size(&parser, 1 << 20);
    csv_parse(&parser, text.data(), size_t(text.size()), takeField, takeRecordEnd, &collector);
    csv_fini(&parser, takeField, takeRecordEnd, &collector);
    csv_free(&parser);
    // libcsv tells a quoted field left open only in its strict mode, which also refuses the
    // stray quotes above: the text is walked once more for that.
    collector.result.unclosedQuote = endsInsideQuotes(text, separator);
    return collector.result;
}

char detectCsvSeparator(QByteArrayView text)
{
    qsizetype commas = 0;
    qsizetype semicolons = 0;
    bool quoted = false;
    for (const char c : text) {
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && (c == '\n' || c == '\r'))
            break;
        else if (!quoted && c == ',')
            ++commas;
        else if (!quoted && c == ';')
            ++semicolons;
    }
    return semicolons > commas ? ';' : ',';
}

} // namespace Tillbook
