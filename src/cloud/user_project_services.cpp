/*
 * Lists, reads, creates and updates memberships through one CloudServiceCourse. Both listings read
 * an index collection whose entries carry only a membership id in the userProjectId field. They
 * then fetch each membership document in turn through getProject and hand the whole list to the
 * receiver once all are read. Creating normalises both e-mails, builds all three paths, takes a
 * new id from the document store, and writes the membership before its two index entries. The
 * writes and the index listing run under the write time limit.
 */
#include "user_project_services.h"

#include "cloud_path.h"
#include "text/credential_rules.h"

namespace Tillbook {

namespace {

// Field of each index entry that names its membership document; addProjectToUser writes it and
// listing reads it.
const QString indexField = QStringLiteral("userProjectId");

} // namespace

UserProjectServices::UserProjectServices(CloudBackend backend, Session &session,
                                         const Translator &translator, CloudTimeLimits limits)
    : m_course(backend, session, translator, limits)
    , m_documents(backend.documents)
{ }

QCoro::Task<Result> UserProjectServices::getUserProjects(QString email, ListReceiver receiver)
{
    auto listed = listing(CloudPath::projectsOfUser(email), std::move(receiver));
    co_return co_await listed;
}

QCoro::Task<Result> UserProjectServices::getProjectUsers(QString projectId, ListReceiver receiver)
{
    auto listed = listing(CloudPath::usersOfProject(projectId), std::move(receiver));
    co_return co_await listed;
}

QCoro::Task<Result> UserProjectServices::listing(Expected<QString> indexPath, ListReceiver receiver)
{
    const QString prefix = QStringLiteral("Failed to get projects: ");
    // A path builder's refusal arrives as an error Expected and is reported before any cloud call.
    if (!indexPath)
        co_return Result::error(prefix + indexPath.error());
    const QString collectionPath = *indexPath;
    CloudServiceCourse::Call<DocumentList> call = [collectionPath](DocumentStore &store) {
        return store.listDocuments(collectionPath);
    };
    auto running = m_course.run(std::move(call), m_course.limits().write, prefix);
    const auto outcome = co_await running;
    if (const Result *failed = std::get_if<Result>(&outcome))
        co_return *failed;
    QStringList membershipIds;
    for (const Document &entry : std::get<DocumentList>(outcome).documents) {
        const QVariant id = entry.fields.value(indexField);
        // An entry whose field is missing or not text fails the whole listing, naming that entry's
        // id, and nothing is handed on.
        if (id.typeId() != QMetaType::QString)
            co_return Result::error(prefix + entry.id + u": \"" + indexField + u"\" is not a text");
        membershipIds.append(id.toString());
    }
    QList<UserProject> memberships;
    memberships.reserve(membershipIds.size());
    // Memberships are read one at a time, in index order; the lambda appends to the local list,
    // which lives in the coroutine frame across the awaits.
    for (const QString &membershipId : std::as_const(membershipIds)) {
        auto reading = getProject(membershipId, [&memberships](UserProject membership) {
            memberships.append(std::move(membership));
        });
        const Result read = co_await reading;
        // A failed read returns its own Result, so a missing membership reports "Project not
        // found" without the listing's prefix.
        if (!read.isSuccess())
            co_return read;
    }
    receiver(std::move(memberships));
    co_return Result::success(QStringLiteral("Operation success"));
}

QCoro::Task<Result> UserProjectServices::getProject(QString membershipId, Receiver receiver)
{
    const QString prefix = QStringLiteral("Failed to get project: ");
    const auto path = CloudPath::membership(membershipId);
    if (!path)
        co_return Result::error(prefix + path.error());
    auto reading = m_course.readDocument(*path, prefix);
    const auto outcome = co_await reading;
    if (const Result *failed = std::get_if<Result>(&outcome))
        co_return *failed;
    const auto &document = std::get<std::optional<Document>>(outcome);
    // An absent document counts as a successful read to the course but is a failure here, with no
    // prefix in its message.
    if (!document)
        co_return Result::error(QStringLiteral("Project not found"));
    QString error;
    // Fields that do not make a membership fail with the document id and the reason fromMap gives.
    std::optional<UserProject> membership = UserProject::fromMap(document->fields, &error);
    if (!membership)
        co_return Result::error(prefix + document->id + u": " + error);
    receiver(std::move(*membership));
    co_return Result::success(QStringLiteral("Operation success"));
}

// Wraps one setDocument call under the write limit; the outcome is the written time or the failing
// Result.
QCoro::Task<std::variant<QDateTime, Result>>
UserProjectServices::set(QString path, QVariantMap content, QString prefix)
{
    const QString documentPath = path;
    const QVariantMap fields = content;
    CloudServiceCourse::Call<QDateTime> call = [documentPath, fields](DocumentStore &store) {
        return store.setDocument(documentPath, fields);
    };
    auto running = m_course.run(std::move(call), m_course.limits().write, prefix);
    co_return co_await running;
}

QCoro::Task<Result> UserProjectServices::addProjectToUser(QString email, UserProject membership,
                                                          Receiver receiver)
{
    const QString prefix = QStringLiteral("Failed to add Project To User: ");
    // The address as the accounts take it (normal form C, no look-alike characters), or the
    // account could never meet its invitation.
    for (QString *address : {&email, &membership.userEmail}) {
        const auto accepted = accountEmail(*address);
        if (!accepted)
            co_return Result::error(prefix + u'"' + *address
                                    + u"\" holds characters no account's e-mail has");
        *address = *accepted;
    }
    // Every path is checked before the first write, so a refused e-mail or project id leaves
    // no half-made membership behind.
    const auto ofUser = CloudPath::projectOfUser(email, membership.projectId);
    if (!ofUser)
        co_return Result::error(prefix + ofUser.error());
    const auto ofProject = CloudPath::userOfProject(membership.projectId, email);
    if (!ofProject)
        co_return Result::error(prefix + ofProject.error());
    // The id is made on this client before any write, so the membership document and both index
    // entries can name it.
    membership.id = m_documents.newDocumentId();
    const auto document = CloudPath::membership(membership.id);
    if (!document)
        co_return Result::error(prefix + document.error());
    const QVariantMap index {{indexField, membership.id}};
    // The membership is written first, so an index entry is only written once the membership it
    // names has been written; a failure leaves the earlier writes in place.
    const QList<std::pair<QString, QVariantMap>> writes {
        {*document, membership.toMap()}, {*ofUser, index}, {*ofProject, index}};
    for (const auto &[path, fields] : writes) {
        auto writing = set(path, fields, prefix);
        const auto outcome = co_await writing;
        if (const Result *failed = std::get_if<Result>(&outcome))
            co_return *failed;
    }
    // The receiver gets the membership with its new id and the normalised e-mail.
    receiver(std::move(membership));
    co_return Result::success(m_course.text(AppStrings::Added_successfully));
}

QCoro::Task<Result> UserProjectServices::updateProject(UserProject membership)
{
    const QString prefix = QStringLiteral("Failed to update project: ");
    const auto path = CloudPath::membership(membership.id);
    if (!path)
        co_return Result::error(prefix + path.error());
    const QString documentPath = *path;
    const QVariantMap fields = membership.toMap();
    CloudServiceCourse::Call<QDateTime> call = [documentPath, fields](DocumentStore &store) {
        return store.updateDocument(documentPath, fields);
    };
    auto running = m_course.run(std::move(call), m_course.limits().write, prefix);
    const auto outcome = co_await running;
    if (const Result *failed = std::get_if<Result>(&outcome))
        co_return *failed;
    co_return Result::success(QStringLiteral("Project updated successfully"));
}

} // namespace Tillbook
