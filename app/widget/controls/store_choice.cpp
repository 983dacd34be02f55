/*
 * Reads store documents into models and passes a tapped store on once access is allowed. Both
 * functions handle a std::exception themselves, by log or toast, so callers get no failure result.
 */
#include "widget/controls/store_choice.h"

#include "config/administration_settings.h"
#include "platform/platform_helpers.h"
#include "util/toast.h"

#include <exception>

namespace pos {

QList<StoreModel> readStores(const QList<DocumentSnapshot> &documents, const QLoggingCategory &category)
{
    QList<StoreModel> stores;
    for (const DocumentSnapshot &document : documents) {
        try {
            stores.append(StoreModel::fromDocumentSnapshot(document));
        } catch (const std::exception &error) {
            qCDebug(category).noquote() << "Store" << document.id() << "could not be read:" << errorMessage(error);
        }
    }
    return stores;
}

void chooseStore(StoreModel store, const QList<QPair<QString, QString>> &allowList, const QString &userId,
                 std::function<void(StoreModel)> onStoreSelected, std::function<void()> afterStoreSelected)
{
    try {
        // `allowList` and `userId` are references and are read only here, before the callbacks
        // that may destroy their owner.
        if (!config::storeAccessAllowed(allowList, userId, store.id)) {
            toast(QStringLiteral("Access to store inventory and stock transfer will be available soon !"));
            return;
        }
        // Either callback may be empty; if this one throws, afterStoreSelected does not run.
        if (onStoreSelected)
            onStoreSelected(store);
        if (afterStoreSelected)
            afterStoreSelected();
    } catch (const std::exception &error) {
        toast(QString::fromUtf8(error.what()));
    }
}

} // namespace pos
