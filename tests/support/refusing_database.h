#pragma once

// A document database whose every call the service refuses (403, "Missing or insufficient permissions."), over a
// loopback server of its own: for the lists and pages that must say why they show nothing. Header only: the tests
// that use it link the platform layer.

#include "platform/document_database.h"
#include "support/recording_http_server.h"

#include <memory>

namespace pos::test {

struct RefusingDatabase
{
    explicit RefusingDatabase(const QString &projectId)
    {
        port = server.start();
        server.setDefaultReply(ScriptedReply::json(403, R"({"error": {"code": 403, "message": "Missing or insufficient)"
                                                        R"( permissions.", "status": "PERMISSION_DENIED"}})"));
        DocumentDatabaseOptions options;
        options.projectId = projectId;
        options.serviceUrl = server.baseUrl() + QStringLiteral("v1/");
        database = std::make_shared<RestDocumentDatabase>(options);
    }

    RecordingHttpServer server;
    quint16 port = 0;
    std::shared_ptr<RestDocumentDatabase> database;
};

} // namespace pos::test
