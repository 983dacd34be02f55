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
    // The "Point of Sales" page of a store: its terminals. None: the page only says what it is for.
    std::function<QWidget *(const StoreModel &store, QWidget *parent)> terminalScreen;
    // The till reports of a store: its terminal history and its discrepancy list. None: the pages only say what
    // they are for.
    std::function<QWidget *(const StoreModel &store, QWidget *parent)> terminalHistoryScreen;
    std::function<QWidget *(const StoreModel &store, QWidget *parent)> terminalDiscrepancyScreen;
    // The categories of a store. None: the page only says what it is for.
    std::function<QWidget *(const StoreModel &store, QWidget *parent)> categoryListScreen;
    // The products of a store. None: the page only says what it is for.
    std::function<QWidget *(const StoreModel &store, QWidget *parent)> productListScreen;
    // The customers and the suppliers of a store. None: the pages only say what they are for.
    std::function<QWidget *(const StoreModel &store, QWidget *parent)> customerListScreen;
    std::function<QWidget *(const StoreModel &store, QWidget *parent)> supplierListScreen;
    // The stock-takes of a store and their task report. None: the home has no such pages.
    std::function<QWidget *(const StoreModel &store, QWidget *parent)> reconciliationScreen;
    std::function<QWidget *(const StoreModel &store, QWidget *parent)> reconciliationReportsScreen;
    // The staff of a store and its item-level transaction logs. None: the home has no such pages.
    std::function<QWidget *(const StoreModel &store, QWidget *parent)> staffListScreen;
    std::function<QWidget *(const StoreModel &store, QWidget *parent)> transactionLogsScreen;
    // The dashboard of a store, whose count cards switch the home with the entry they name; the store insights and
    // product trends of a store. None: the home has no such pages.
    DashboardPageFactory dashboardScreen;
    std::function<QWidget *(const StoreModel &store, QWidget *parent)> insightsScreen;
    std::function<QWidget *(const StoreModel &store, QWidget *parent)> productTrendsScreen;
    // The lost stock of a store. None: the home has no such page.
    std::function<QWidget *(const StoreModel &store, QWidget *parent)> lostStockScreen;
    std::function<QWidget *(const StoreModel &store, QWidget *parent)> buybackReportsScreen;
    // The "Store Settings" page of a store. None: the home has no such page.
    std::function<QWidget *(const StoreModel &store, QWidget *parent)> storeSettingsScreen;
    // The "My Businesses" page. None: the home has no such page.
    BusinessListFactory businessListScreen;
    // The reports hub and the transaction history of a store. None: the home has no such pages.
    std::function<QWidget *(const StoreModel &store, QWidget *parent)> reportHomeScreen;
    std::function<QWidget *(const StoreModel &store, QWidget *parent)> transactionHistoryScreen;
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
