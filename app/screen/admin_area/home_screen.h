#pragma once

// The signed-in administrator's workspace for one store: a sidebar with the store's profile box and the navigation
// entries beside the page chosen there. It follows the store's document, so a change made elsewhere shows at once.

#include "model/store.h"
#include "screen/admin_area/admin_services.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QStackedWidget;

namespace pos {

class DocumentSnapshot;
class DocumentSubscription;
class ResponsiveBuilder;

class HomeScreen : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMyStoresPage = 1;
    static constexpr int kPointOfSalesPage = 2;
    static constexpr int kStoreSettingsPage = 3;
    static constexpr int kCategoriesPage = 4;
    static constexpr int kTerminalHistoryPage = 5;
    static constexpr int kTerminalDiscrepancyPage = 6;
    static constexpr int kProductsPage = 7;
    static constexpr int kMyBusinessesPage = 8;
    static constexpr int kCustomersPage = 9;
    static constexpr int kSuppliersPage = 10;
    static constexpr int kDashboardPage = 0;
    static constexpr int kInsightsPage = 12;
    static constexpr int kProductTrendsPage = 14;
    static constexpr int kReportsPage = 15;
    static constexpr int kTransactionHistoryPage = 17;
    static constexpr int kReconciliationPage = 19;
    static constexpr int kReconciliationReportsPage = 20;
    static constexpr int kStaffPage = 31;
    static constexpr int kTransactionLogsPage = 32;
    static constexpr int kLostStockPage = 21;
    static constexpr int kBuybackReportsPage = 22;

    // `changeStore` is the stores page's: it switches the store the administration area works on.
    HomeScreen(StoreModel store, std::function<void(StoreModel)> changeStore, AdminServices services,
               QWidget *parent = nullptr);
    ~HomeScreen() override;

    // Shows another store (its document is followed from now on), keeping the selected page.
    void setStore(StoreModel store);
    const StoreModel &store() const { return m_store; }
    // Whether a snapshot of the store's document has arrived (the page is empty until then).
    bool hasSnapshot() const { return m_hasSnapshot; }

    int selectedPage() const { return m_selectedPage; }
    void selectPage(int page);
    // What a press on the profile box at the top of the sidebar does: the stores page opens the profile.
    void setProfileAction(std::function<void()> action) { m_openProfile = std::move(action); }
    // The home's page for an entry the dashboard's count cards name: 3 products, 5 customers, 6 suppliers, 7 staff.
    static int pageForDashboardEntry(int entry);

    // The tax line of the profile box: "GSTIN" for a store in India, else "TRN", then the store's number.
    static QString taxLine(const StoreModel &store);
    // The sidebar's share of the width (in tenths) at `width`.
    static int sidebarParts(int width);

private:
    void follow(const QString &storeId);
    void onSnapshot(const DocumentSnapshot &snapshot);
    void onStreamError();
    QWidget *buildLayout(int sidebarParts);
    QWidget *buildSidebar(QWidget *parent);
    QWidget *buildBody(QWidget *parent);
    // The page of `page` for the store, made by `factory` once and then kept across the home's rebuilds (a resize
    // across a band, a new snapshot of the store's document), so what the user set in it stays; null without one.
    QWidget *keptPage(int page, const std::function<QWidget *(const StoreModel &, QWidget *)> &factory, QWidget *body);
    void signOut();
    // After a store is chosen on a business's page: that page closes and the home shows "Point of Sales".
    void afterBusinessStoreSelected();

    StoreModel m_store;
    std::function<void(StoreModel)> m_changeStore;
    std::function<void()> m_openProfile;
    AdminServices m_services;
    std::unique_ptr<DocumentSubscription> m_subscription;
    QStackedWidget *m_pages = nullptr;
    QWidget *m_emptyPage = nullptr;
    ResponsiveBuilder *m_builder = nullptr;
    int m_selectedPage = kPointOfSalesPage;
    QPointer<QWidget> m_keptPage;
    int m_keptPageKind = 0;
    QString m_keptStoreId;
    bool m_hasSnapshot = false;
    // Bumped at every change of the followed store, so a late report for the previous one is dropped.
    quint64 m_generation = 0;
};

} // namespace pos
