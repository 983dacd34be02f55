/*
 * Turns a live database query into callbacks that carry either a complete list of terminals or a
 * text to show instead. The listener calls back for each result or failure, and both paths first
 * check that the owner still exists. They share one flag, which decides whether a failure is shown
 * or only logged.
 */
#include "screen/terminal/store_terminals.h"

#include "model/document_snapshot.h"
#include "platform/document_database.h"
#include "platform/document_listener.h"
#include "platform/platform_helpers.h"

#include <QLoggingCategory>
#include <QObject>
#include <QPointer>

#include "model/json.h"

namespace pos {

namespace {
Q_LOGGING_CATEGORY(lcStoreTerminals, "pos.terminal.list")
} // namespace

std::unique_ptr<DocumentSubscription>
followStoreTerminals(QueryListener *listener, const QString &storeId, QObject *owner,
                     std::function<void(const QList<TerminalModel> &)> onTerminals,
                     std::function<void(const QString &)> onText)
{
    if (!listener)
        return nullptr;
    DocumentQuery query(QStringLiteral("Terminal"));
    query.where(QStringLiteral("store"), FieldOperator::equal, Json(storeId.toStdString()))
        .where(QStringLiteral("deleted"), FieldOperator::equal, Json(false))
        .orderedBy(QStringLiteral("name"));
    QPointer<QObject> guard(owner);
    // Shared by the two lambdas, so it lives as long as either of them is kept.
    auto hasResult = std::make_shared<bool>(false);
    return listener->listen(
        query,
        [guard, hasResult, onTerminals, onText](const QList<DocumentSnapshot> &documents) {
            if (!guard)
                return;
            // Filled completely before it is handed on, so one unreadable document rejects the
            // whole result and no partial list gets out. The flag then stays as it was, and the
            // text is passed on even if an earlier list was shown.
            QList<TerminalModel> terminals;
            try {
                for (const DocumentSnapshot &document : documents)
                    terminals.append(TerminalModel::fromDocumentSnapshot(document));
            } catch (const std::exception &error) {
                qCDebug(lcStoreTerminals).noquote() << "A terminal could not be read:" << errorMessage(error);
                onText(errorMessage(error));
                return;
            }
            *hasResult = true;
            onTerminals(terminals);
        },
        [guard, hasResult, onText](const std::exception &error) {
            if (!guard)
                return;
            // After a first result the list stays as it was; the failure is only written down.
            if (*hasResult)
                qCDebug(lcStoreTerminals).noquote()
                    << "The store's terminals could not be read:" << errorMessage(error);
            else
                onText(errorMessage(error));
        });
}

} // namespace pos
