#pragma once

// Requests that change records (a sale, a document write, an account created) leave this machine at most once.
//
// Qt's HTTP connection sends a request again by itself when its connection closes before any byte of the answer
// came (it takes that for a kept-alive connection the server had dropped), whatever the method: a sale the backend
// stored but whose answer was lost would be booked twice. A body Qt cannot rewind stops that: the call then ends
// with QNetworkReply::ContentReSendError instead, and the caller, who alone knows whether a repeat is safe, decides.

#include <QByteArray>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

namespace pos::cloud {

// Sends `verb` ("POST", "PUT", "PATCH", "DELETE") with `body` so that the transport never sends it twice. The body
// device belongs to the reply.
QNetworkReply *sendOnce(QNetworkAccessManager &manager, QNetworkRequest request, const QByteArray &verb,
                        const QByteArray &body);

} // namespace pos::cloud
