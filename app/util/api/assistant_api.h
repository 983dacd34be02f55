#pragma once

// The backend's assistant on the dedicated server (the staff chat dialog and the self-checkout panel), and the
// picture upload that screens use when no cloud user is signed in (the terminal session's road).

#include "util/api/api_response.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <QCoroTask>

namespace pos::api {

// One turn of a conversation with the assistant.
struct AssistantTurn
{
    QString role; // "user" or "assistant"
    QString content;

    bool operator==(const AssistantTurn &) const = default;
};

// How many earlier turns go with a question.
inline constexpr int kAssistantHistoryTurns = 8;

// The earlier turns to send with `question`, oldest first: the conversation without the user turns that ask the
// question itself and without the turns whose text is `placeholder` (the dialog's "Thinking…"; none when empty),
// texts compared trimmed; of those the most recent eight, so the assistant sees the context it is answering in.
QList<AssistantTurn> assistantHistory(const QList<AssistantTurn> &conversation, const QString &question,
                                      const QString &placeholder = {});

// Sends the question, trimmed, with the history as given. `timezone` is the zone name of the machine's current
// offset; `mode` is "kiosk" on the self-checkout panel. Data: a map whose "response" is the answer.
QCoro::Task<ApiResponse> askAIAssistant(const QList<AssistantTurn> &history, const QString &question,
                                        const QString &storeId, const QString &timezone,
                                        const QString &mode = QStringLiteral("user"));

// Uploads a picture as the one file part "image" (always typed image/jpeg) under `fileName`, the credential in
// the query only. 200 and 304 succeed; every other status fails with the generic text. Either way `data` is the
// whole decoded reply (null for an empty body); on success its "result" is the picture's address. A body that is
// not JSON throws ApiParseError, a failure to send ApiTransportError.
QCoro::Task<ApiResponse> postUploadImage(QByteArray bytes, QString fileName);

} // namespace pos::api
