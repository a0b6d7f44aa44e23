#pragma once

#include "document_store.h"
#include "i18n/app_strings.h"
#include "records/result.h"
#include "time_limit.h"

#include <chrono>
#include <functional>
#include <variant>

namespace Tillbook {

class Session;
class Translator;

// How long a service waits for the database, and how far before the backend's read time the
// next incremental download starts. The overlap makes a write whose server time lands just
// before the read (servers' clocks apart, commits in flight) still fetched next time; fetching a
// document twice only replaces the local copy with itself. Tests shorten them.
struct CloudTimeLimits
{
    std::chrono::milliseconds write {6000};
    std::chrono::milliseconds ticketUpload {3000};
    std::chrono::milliseconds download {10000};
    std::chrono::milliseconds downloadOverlap {std::chrono::minutes(5)};
};

// The course every cloud operation follows: connection test first (no call without it), one
// database call under a time limit, and every failure as a Result of code -1.
class CloudServiceCourse
{
public:
    CloudServiceCourse(CloudBackend backend, Session &session, const Translator &translator,
                       CloudTimeLimits limits);

    // The open project's id, or the failure to answer when no project is open.
    std::variant<QString, Result> projectId(const QString &failurePrefix) const;

    template<typename T>
    using Call = std::function<QCoro::Task<Expected<T>>(DocumentStore &)>;
    template<typename T>
    using Action = std::function<QCoro::Task<Expected<T>>()>;

    // Tests the connection, then makes the call and waits at most `limit`. Answers the call's
    // value, or the Result the operation ends with.
    template<typename T>
    QCoro::Task<std::variant<T, Result>> run(Call<T> call, std::chrono::milliseconds limit,
                                             QString failurePrefix);
    // The same course for a call on another part of the backend (the object store). A limit of
    // zero waits as long as the call takes.
    template<typename T>
    QCoro::Task<std::variant<T, Result>>
    runAction(Action<T> action, std::chrono::milliseconds limit, QString failurePrefix);

    // What a successful download gives: the records, and where the next incremental download
    // starts (the backend's read time less the overlap).
    template<typename Record>
    struct Downloaded
    {
        QList<Record> records;
        QDateTime nextCutOff;
    };

    // Reads a whole collection, or its documents written after `cutOff`, under the download
    // limit; any document that cannot be read fails the whole answer.
    template<typename Record>
    QCoro::Task<std::variant<Downloaded<Record>, Result>>
    download(QString collectionPath, std::optional<QDateTime> cutOff, QString failurePrefix);

    // Reads one document under the write limit: nothing when it does not exist.
    QCoro::Task<std::variant<std::optional<Document>, Result>> readDocument(QString path,
                                                                            QString failurePrefix);

    QString text(AppStrings key) const;
    const CloudTimeLimits &limits() const { return m_limits; }
    Session &session() const { return m_session; }

private:
    QCoro::Task<bool> connected();

    CloudBackend m_backend;
    Session &m_session;
    const Translator &m_translator;
    CloudTimeLimits m_limits;
};

template<typename T>
QCoro::Task<std::variant<T, Result>>
CloudServiceCourse::run(Call<T> call, std::chrono::milliseconds limit, QString failurePrefix)
{
    DocumentStore &documents = m_backend.documents;
    Action<T> action = [call, &documents] {
        return call(documents);
    };
    auto running = runAction(std::move(action), limit, std::move(failurePrefix));
    co_return co_await running;
}

template<typename T>
QCoro::Task<std::variant<T, Result>> CloudServiceCourse::runAction(Action<T> action,
                                                                   std::chrono::milliseconds limit,
                                                                   QString failurePrefix)
{
    auto checking = connected();
    const bool isConnected = co_await checking;
    if (!isConnected)
        co_return Result::error(text(AppStrings::Checking_network));
    auto calling = action();
    std::optional<Expected<T>> answer;
    if (limit.count() > 0) {
        auto limited = withTimeLimit(std::move(calling), limit);
        answer = co_await limited;
    } else {
        answer = co_await calling;
    }
    if (!answer)
        co_return Result::error(text(AppStrings::Timeout));
    if (!answer->ok())
        co_return Result::error(failurePrefix + answer->error());
    co_return std::move(**answer);
}

} // namespace Tillbook

namespace Tillbook {

// The cloud form's own rule on top of the record map forms: "updatedAt" must be a timestamp
// written by the server (text is accepted only in imported files). Empty when it is one.
QString cloudTimestampProblem(const Document &document);

// Turns every document of `collectionPath` in an answer into a record with `fromMap`; the
// first document that cannot be read fails the whole answer, named by its path so that it can
// be found and mended.
template<typename Record>
Expected<QList<Record>> readRecords(const QString &collectionPath, const QList<Document> &documents)
{
    QList<Record> records;
    records.reserve(documents.size());
    for (const Document &document : documents) {
        QString error = cloudTimestampProblem(document);
        std::optional<Record> record;
        if (error.isEmpty())
            record = Record::fromMap(document.fields, &error);
        if (!record)
            return Expected<QList<Record>>::failure(collectionPath + u'/' + document.id + u": "
                                                    + error);
        records.append(std::move(*record));
    }
    return records;
}

template<typename Record>
QCoro::Task<std::variant<CloudServiceCourse::Downloaded<Record>, Result>>
CloudServiceCourse::download(QString collectionPath, std::optional<QDateTime> cutOff,
                             QString failurePrefix)
{
    Call<DocumentList> call = [collectionPath, cutOff](DocumentStore &store) {
        return cutOff ? store.queryGreaterThan(collectionPath, QStringLiteral("updatedAt"), *cutOff)
                      : store.listDocuments(collectionPath);
    };
    auto running = run(std::move(call), m_limits.download, failurePrefix);
    const auto outcome = co_await running;
    if (const Result *failed = std::get_if<Result>(&outcome))
        co_return *failed;
    const DocumentList &answer = std::get<DocumentList>(outcome);
    auto records = readRecords<Record>(collectionPath, answer.documents);
    if (!records)
        co_return Result::error(failurePrefix + records.error());
    co_return Downloaded<Record> {std::move(*records),
                                  answer.readTime.addMSecs(-m_limits.downloadOverlap.count())};
}

} // namespace Tillbook
