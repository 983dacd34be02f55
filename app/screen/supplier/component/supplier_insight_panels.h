#pragma once

// The panels of one supplier on the supplier dashboard: who the supplier is, the counts of the supplier's documents
// as tiles that open the history (the compact counts panel is a shared widget), the purchase figures, the recent
// purchased lines with the products bought most, and the top purchase categories. Each but the first asks for its
// figures when it is made; a failure, or a reply that cannot be read, shows as the panel's own text.

#include "model/insight/supplier_insights.h"
#include "model/store.h"
#include "model/supplier.h"
#include "util/date_presets.h"
#include "widget/insights/insight_panel.h"
#include "widget/insights/party_panel_parts.h"
#include "widget/supplier_insights/supplier_quick_insights.h"

#include <QList>
#include <QStringList>
#include <QWidget>

class QPushButton;
class QTableWidget;

namespace pos {

// Name, wallet, date of birth, bank details and contact lines, with the photo and, wide, "Download ID Proof".
// Narrow up to the LAPTOP_LARGE breakpoint, wide above it.
class SupplierInfoComponent : public PartyInfoComponent
{
    Q_OBJECT
public:
    SupplierInfoComponent(SupplierModel supplier, StoreModel store, QWidget *parent = nullptr);

    bool hasPhoto() const { return m_photo; }

    // "£ 12.50": the symbol, a blank and the wallet balance of this store.
    static QString walletText(const SupplierModel &supplier, const StoreModel &store);

protected:
    void buildBody(bool narrow, QWidget *body) override;

private:
    QWidget *_getBankDetails(QWidget *parent);
    QWidget *contactInfo(QWidget *parent);

    SupplierModel m_supplier;
    StoreModel m_store;
    bool m_photo = false;
};

// Three count tiles ("Purchases", "Purchase Returns", "Pending Invoices") that open the supplier's transaction
// history with its type preset, over the joined and last-transaction row.
class SupplierQuickInsightsDashboardComponent : public SupplierQuickInsightsPanel
{
    Q_OBJECT
public:
    // A tile: its title and the history's type preset.
    struct Tile
    {
        QString title;
        int typePreset = 0;
    };
    static const QList<Tile> &tiles();

    SupplierQuickInsightsDashboardComponent(SupplierModel supplier, StoreModel store, DateRange period,
                                            const ScreenContext &services, QWidget *parent = nullptr);
    // Opens the history of the tile `index`.
    void openTile(int index);

protected:
    void draw(const std::optional<SupplierQuickInsightsModel> &insights) override;

private:
    const ScreenContext *m_services = nullptr;
};

// Four tiles: purchases, purchase returns and the net purchase as money, and the count of transactions.
class SupplierNetPurchaseComponent : public SupplierInsightPanel
{
    Q_OBJECT
public:
    SupplierNetPurchaseComponent(SupplierModel supplier, StoreModel store, DateRange period, QWidget *parent = nullptr);
    // "title: shown value" of each tile, in order.
    QStringList tileTexts() const;

protected:
    QCoro::Task<ApiResponse> fetch() override;
    void showReply(const JsonValue &data) override;
};

// The recent purchased lines with their value and payment methods, and the products bought most.
class SupplierPurchaseInsightsComponent : public SupplierInsightPanel
{
    Q_OBJECT
public:
    SupplierPurchaseInsightsComponent(SupplierModel supplier, StoreModel store, DateRange period,
                                      QWidget *parent = nullptr);
    QTableWidget *table() const { return m_table; }

    // "1200.0", "12.5": the shortest decimal form, with at least one digit after the point.
    static QString shortestDecimal(double value);

protected:
    QCoro::Task<ApiResponse> fetch() override;
    void showReply(const JsonValue &data) override;

private:
    // "Cash, Card".
    static QString _getPaymentMethordsForSale(const SaleModel &sale);

    QTableWidget *m_table = nullptr;
};

// The first five purchase categories of the reply as a table and a pie.
class SupplierCategoriesInsightsComponent : public SupplierInsightPanel
{
    Q_OBJECT
public:
    SupplierCategoriesInsightsComponent(SupplierModel supplier, StoreModel store, DateRange period,
                                        QWidget *parent = nullptr);
    QTableWidget *table() const { return m_table; }

protected:
    QCoro::Task<ApiResponse> fetch() override;
    void showReply(const JsonValue &data) override;

private:
    // "Top Purchases Categories" over the shared table of a party's top categories; cuts the list to five itself.
    QWidget *_buildTrendingCategoriesTable(QList<TopSellingCategories> &categories, QWidget *parent);

    QTableWidget *m_table = nullptr;
};

} // namespace pos
