/*
 * Signs an administrator in on top of the administration home and builds store records that belong
 * to that user. The sign-in fills uid, which mine() and the records depend on, so records are
 * built only after SetUp. refuseReads swaps the context's two listeners for ones that poll a
 * refusing server, while context.database and the fixture's own write and read keep using the real
 * database.
 */
#include "screen/business/business_fixture.h"

#include "platform/document_database.h"
#include "platform/document_listener.h"

#include "model/json.h"

namespace pos::test {

// Members are destroyed in reverse order, so the listeners go before the database they refer to,
// and the server goes last.
struct BusinessScreenTest::Refusing
{
    RecordingHttpServer server;
    std::unique_ptr<RestDocumentDatabase> database;
    std::unique_ptr<PollingQueryListener> queries;
    std::unique_ptr<PollingDocumentListener> documents;
};

void BusinessScreenTest::refuseReads()
{
    m_refusing = std::make_shared<Refusing>();
    ASSERT_NE(m_refusing->server.start(), 0);
    // Set as the default reply, so the refusal does not depend on which path is asked for.
    m_refusing->server.setDefaultReply(ScriptedReply::json(
        403,
        R"({"error": {"code": 403, "message": "Missing or insufficient permissions.", "status": "PERMISSION_DENIED"}})"));
    DocumentDatabaseOptions options;
    options.projectId = projectId;
    options.serviceUrl = m_refusing->server.baseUrl() + QStringLiteral("v1/");
    m_refusing->database = std::make_unique<RestDocumentDatabase>(options);
    m_refusing->queries = std::make_unique<PollingQueryListener>(*m_refusing->database, std::chrono::milliseconds(100));
    m_refusing->documents =
        std::make_unique<PollingDocumentListener>(*m_refusing->database, std::chrono::milliseconds(100));
    // A page that has already taken a listener from the context keeps the old one, so this has to
    // come before the page is opened.
    context.queryListener = m_refusing->queries.get();
    context.listener = m_refusing->documents.get();
}

void BusinessScreenTest::SetUp()
{
    AdminHomeTest::SetUp();
    if (HasFatalFailure() || IsSkipped())
        return;
    signInAdministrator();
    context.cloudAuth = &auth;
}

Json BusinessScreenTest::businessStoreDocument(const QString &name, const QString &businessId,
                                               const Json &changes) const
{
    Json data = storeDocument();
    data["name"] = name.toStdString();
    // The store lists filter on the signed-in user's id, so without this entry the store would not
    // be listed.
    data["admin"] = mine();
    data["env"] = "productionRelease";
    data["business"] = businessId.toStdString();
    data["deleted"] = false;
    data["blocked"] = false;
    if (changes.is_object())
        data.update(changes);
    return data;
}

BusinessServices BusinessScreenTest::services() const
{
    // The result points to this fixture's context, so later changes to the context are seen
    // through it, and it must not outlive the fixture.
    return BusinessServices{&context, {}};
}

} // namespace pos::test
