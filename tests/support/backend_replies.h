#pragma once

// The backend's reply bodies, as the tests script them on the recording server.

#include "support/recording_http_server.h"

#include <QByteArray>
#include <QString>

#include "model/json.h"

namespace pos::test {

// The body of a reply that carries `result`: {"result": result}.
inline QByteArray resultReply(const Json &result)
{
    Json body = Json::object();
    body["result"] = result;
    return QByteArray::fromStdString(body.dump());
}

// The backend's refusal of a request: status 422 with `message` as its result, which the screens show.
inline ScriptedReply refusal(const QString &message)
{
    return ScriptedReply::json(422, QByteArray::fromStdString(Json{{"result", message.toStdString()}}.dump()));
}

} // namespace pos::test
