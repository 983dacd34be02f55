/*
 * Lets a repeated write be answered with the first reply instead of being carried out again.
 * keyedCall pairs the caller's key with a fingerprint of the request, replyForKey looks for a kept
 * reply under that key, and keepReply stores one once the call has been answered. The lookup must
 * come before the work and the keeping after it, with the same KeyedCall used for both.
 */
#include "sandbox_idempotency.h"

#include "sandbox_routes.h"
#include "sandbox_store.h"

#include <QCryptographicHash>

#include "model/json.h"

namespace pos::sandbox {

namespace {

const QString kKeyCollection = QStringLiteral("IdempotencyKey");
// Keys longer than this are refused rather than stored.
constexpr qsizetype kMaxKeyLength = 512;

// Hashing turns a key of any accepted length or characters into an id of 64 hex digits.
QString keyRecordId(const QString &key)
{
    return QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex());
}

} // namespace

// GET requests and requests without a key give nullopt. Otherwise method, path, query and raw body
// all enter the fingerprint, so even different spacing in the JSON makes a different request.
std::optional<KeyedCall> keyedCall(const Request &in)
{
    if (in.idempotencyKey.isEmpty() || in.method == QLatin1String("GET"))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(in.method.toUtf8());
    hash.addData("\n");
    hash.addData(in.segments.join(QLatin1Char('/')).toUtf8());
    hash.addData("?");
    hash.addData(in.query.toString(QUrl::FullyEncoded).toUtf8());
    hash.addData("\n");
    hash.addData(in.rawBody);
    return KeyedCall{QString::fromUtf8(in.idempotencyKey), QString::fromLatin1(hash.result().toHex())};
}

// Returning nullopt means the key is new and the call should go ahead; otherwise the reply is
// final, either the kept one or a 422.
std::optional<Reply> replyForKey(SandboxStore &store, const KeyedCall &call)
{
    if (call.key.size() > kMaxKeyLength)
        return Reply::failure(422,
                              QStringLiteral("The Idempotency-Key is longer than %1 characters").arg(kMaxKeyLength));
    // A write first: two calls with one key that arrive at once are taken one after the other, the second seeing
    // what the first stored.
    store.next(QStringLiteral("idempotency-keys"));
    const std::optional<Json> kept = store.get(kKeyCollection, keyRecordId(call.key));
    if (!kept)
        return std::nullopt;
    if (kept->value("fingerprint", std::string()) != call.fingerprint.toStdString())
        return Reply::failure(422, QStringLiteral("This posting was already received with different contents under "
                                                  "the same Idempotency-Key; the first one stands and this one was "
                                                  "not booked"));
    Reply reply;
    reply.status = kept->value("status", 200);
    reply.body = QByteArray::fromStdString(kept->value("body", std::string()));
    reply.contentType = QByteArray::fromStdString(kept->value("contentType", std::string("application/json")));
    return reply;
}

// The fingerprint is stored beside the reply because replyForKey needs it to tell a repeat from a
// key reused for other contents.
void keepReply(SandboxStore &store, const KeyedCall &call, const Reply &reply)
{
    Json record = Json::object();
    record["_id"] = keyRecordId(call.key).toStdString();
    record["key"] = call.key.toStdString();
    record["fingerprint"] = call.fingerprint.toStdString();
    record["status"] = reply.status;
    record["body"] = reply.body.toStdString();
    record["contentType"] = reply.contentType.toStdString();
    store.put(kKeyCollection, keyRecordId(call.key), record);
}

} // namespace pos::sandbox
