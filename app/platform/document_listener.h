#pragma once

// Following one document's snapshots. The subscription reports the document's state once on subscription and then
// whenever it changes (a missing document is reported as DocumentSnapshot::missing), until it is cancelled or
// destroyed.
//
// PollingDocumentListener reads the document at a short interval and reports only real changes; a streaming form
// can take its place behind DocumentListener.

#include "model/document_snapshot.h"

#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>

namespace pos {

class DocumentDatabase;
struct DocumentQuery;

class DocumentSubscription
{
public:
    DocumentSubscription() = default;
    DocumentSubscription(const DocumentSubscription &) = delete;
    DocumentSubscription &operator=(const DocumentSubscription &) = delete;
    // Cancels.
    virtual ~DocumentSubscription();

    // No report is delivered after this returns.
    virtual void cancel() = 0;
    virtual bool isActive() const = 0;
};

using SnapshotHandler = std::function<void(const DocumentSnapshot &)>;
// A failed read while listening; the subscription stays and tries again.
using ListenErrorHandler = std::function<void(const std::exception &)>;

class DocumentListener
{
public:
    virtual ~DocumentListener();

    // Follows the document at `path`. Without an error handler, failures go to the debug log.
    [[nodiscard]] virtual std::unique_ptr<DocumentSubscription> listen(QString path, SnapshotHandler onSnapshot,
                                                                       ListenErrorHandler onError = {}) = 0;
};

class PollingDocumentListener : public DocumentListener
{
public:
    static constexpr std::chrono::milliseconds kDefaultInterval{2000};

    // The database must outlive the subscriptions.
    explicit PollingDocumentListener(DocumentDatabase &database, std::chrono::milliseconds interval = kDefaultInterval);

    std::chrono::milliseconds interval() const { return m_interval; }

    [[nodiscard]] std::unique_ptr<DocumentSubscription> listen(QString path, SnapshotHandler onSnapshot,
                                                               ListenErrorHandler onError = {}) override;

private:
    DocumentDatabase &m_database;
    std::chrono::milliseconds m_interval;
};

// Following the result of one query: the documents that match it, in its order. The subscription reports the
// result once on subscription and then whenever it changes (a document added, removed, changed or moved), until it
// is cancelled or destroyed. A failed read goes to the error handler; the subscription stays and tries again.
using QuerySnapshotHandler = std::function<void(const QList<DocumentSnapshot> &)>;

class QueryListener
{
public:
    virtual ~QueryListener();

    [[nodiscard]] virtual std::unique_ptr<DocumentSubscription>
    listen(const DocumentQuery &query, QuerySnapshotHandler onSnapshot, ListenErrorHandler onError = {}) = 0;
};

// Runs the query at a short interval and reports only real changes.
class PollingQueryListener : public QueryListener
{
public:
    static constexpr std::chrono::milliseconds kDefaultInterval = PollingDocumentListener::kDefaultInterval;

    // The database must outlive the subscriptions.
    explicit PollingQueryListener(DocumentDatabase &database, std::chrono::milliseconds interval = kDefaultInterval);

    [[nodiscard]] std::unique_ptr<DocumentSubscription>
    listen(const DocumentQuery &query, QuerySnapshotHandler onSnapshot, ListenErrorHandler onError = {}) override;

private:
    DocumentDatabase &m_database;
    std::chrono::milliseconds m_interval;
};

} // namespace pos
