#pragma once

// Postings that carry an Idempotency-Key header are booked once, however often they arrive: the first call's
// reply is kept with its key, and a repeat (the client sending again after a lost answer, a network delivering
// twice) is answered with that reply, the same document and invoice number, without running its handler again. A
// key sent again with another method, path or body is refused. The keys live in the store as records of their
// own, taken inside the call's transaction, so two calls with one key that arrive at once book one document.

#include <QByteArray>
#include <QString>

#include <optional>

namespace pos::sandbox {

class SandboxStore;
struct Reply;
struct Request;

struct KeyedCall
{
    QString key;
    QString fingerprint; // digest of method, path and body
};

// The call's key, when it carries one and is a write.
std::optional<KeyedCall> keyedCall(const Request &in);

// Inside the call's transaction, before its handler: the reply kept for the key, a 422 for a key reused with
// another request, or nothing for a key not seen before (the handler then runs, and keepReply stores its answer).
std::optional<Reply> replyForKey(SandboxStore &store, const KeyedCall &call);
void keepReply(SandboxStore &store, const KeyedCall &call, const Reply &reply);

} // namespace pos::sandbox
