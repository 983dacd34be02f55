#pragma once

// Small helpers of the dashboard and insight tests: the backend's success and failure envelopes, and the requests
// the loopback server recorded for one path.

#include "support/recording_http_server.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include "model/json.h"

#include <chrono>

namespace pos::test {

inline ScriptedReply insightReply(const Json &value, std::chrono::milliseconds delay = std::chrono::milliseconds(0))
{
    ScriptedReply reply = ScriptedReply::json(200, QByteArray::fromStdString(Json{{"result", value}}.dump()));
    reply.delay = delay;
    return reply;
}

// A refusal whose message the screens show (the backend puts it under "result").
inline ScriptedReply insightFailure(const QString &message)
{
    return ScriptedReply::json(404, QByteArray::fromStdString(Json{{"result", message.toStdString()}}.dump()));
}

inline QList<RecordedRequest> requestsTo(const RecordingHttpServer &server, const QString &path)
{
    QList<RecordedRequest> found;
    for (const RecordedRequest &request : server.requests())
        if (request.path == path)
            found.append(request);
    return found;
}

inline QString queryOf(const RecordedRequest &request, const QString &key)
{
    for (const auto &[name, value] : request.queryItems())
        if (name == key)
            return value;
    return {};
}

} // namespace pos::test
