#pragma once

// What the administration screens work with: the cloud sign-in, the document database and its listener, the
// picture upload and picker. The module's routes take them from the root's screen context and hand them to
// StoreScreen, which hands them down; tests point each part at a loopback server or an emulator.

#include "platform/storage_upload.h"
#include "route/screen_context.h"

#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace pos {
class StoreModel;
}

namespace pos {

class CloudAuth;
class DocumentDatabase;
class DocumentListener;
class DocumentSnapshot;
class QueryListener;
class DocumentSubscription;

struct AdminServices
{
    // Must outlive the screens.
    CloudAuth *auth = nullptr;
    std::shared_ptr<DocumentDatabase> database;
    // Follows documents of `database`.
    std::shared_ptr<DocumentListener> listener;
    ImageUploadServices upload;
    // Keeps the uploader that `upload.storage` points at.
    std::shared_ptr<StorageUploader> storage;
    ImagePicker pickImage;
    // Follows the results of queries of `database` (the live lists).
    std::shared_ptr<QueryListener> queryListener;
    // The pages other modules give to the administration home (its terminals, till reports, lists, reports, settings,
    // businesses, dashboard); a page nobody provides has no entry, or a page that only says what it is for.
    const PageRegistry *pages = nullptr;
    // Pairs of a user id and the one store that user may open; a user not listed may open every store
    // (config::storeAccessAllowed). The build's setting unless a caller gives its own.
    QList<QPair<QString, QString>> storeAccessAllowList;

    // The parts of the root's context, which keeps owning them, and the build's allow-list.
    static AdminServices fromContext(const ScreenContext &context);

    // The signed-in user's id; empty when nobody is signed in.
    QString currentUserId() const;

    // Follows the signed-in user's document until the subscription ends or `owner` is destroyed; none when nobody
    // is signed in or nothing follows documents.
    std::unique_ptr<DocumentSubscription>
    followCurrentUser(QObject *owner, std::function<void(const DocumentSnapshot &)> onSnapshot) const;

    // Signs out without waiting; a failure leaves the user signed in and goes to `onError`.
    void signOutInBackground(std::function<void(const std::exception &)> onError) const;
};

} // namespace pos
