#pragma once

// The panels of one customer on the customer dashboard: who the customer is, the counts of the customer's
// documents as tiles that open the history (the compact counts panel is a shared widget), the money each way, the
// categories and the latest sales. Each but the first asks for its figures when it is made; a failure shows as the
// panel's own text.

#include "model/customer.h"
#include "model/insight/customer_insights.h"
#include "model/store.h"
#include "route/screen_context.h"
#include "util/date_presets.h"
#include "widget/customer_insights/customer_quick_insights.h"
#include "widget/insights/insight_panel.h"
#include "widget/insights/party_panel_parts.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QTableWidget;

namespace pos {

// Name, wallet, birth date and age, bank details and contact lines; with the photo ID and "Download ID Proof".
// Narrow up to the LAPTOP_LARGE breakpoint, wide above it.
class CustomerInfoComponent : public PartyInfoComponent
{
    Q_OBJECT
public:
    CustomerInfoComponent(CustomerModel customer, StoreModel store, QWidget *parent = nullptr);

    // "£ 12.50": the symbol, a blank and the wallet balance of this store.
    static QString walletText(const CustomerModel &customer, const StoreModel &store);
    // "<n> Year Old" on `today`.
    static QString ageText(qint64 dateOfBirth, const QDate &today);

protected:
    void buildBody(bool narrow, QWidget *body) override;

private:
    QWidget *_getBankDetails(QWidget *parent);
    QWidget *contactInfo(QWidget *parent);

    CustomerModel m_customer;
    StoreModel m_store;
};

// Eight count tiles that open the customer's transaction history with its type preset.
class CustomerQuickInsightsDashboardComponent : public CustomerQuickInsightsPanel
{
    Q_OBJECT
public:
    // A tile: its title, the history's type preset and the type it sends.
    struct Tile
    {
        QString title;
        int typePreset = 0;
        QString type;
    };
    static const QList<Tile> &tiles();

    CustomerQuickInsightsDashboardComponent(CustomerModel customer, StoreModel store, DateRange period,
                                            const ScreenContext &services, QWidget *parent = nullptr);
    // Opens the history of the tile `index`.
    void openTile(int index);

protected:
    void draw(const std::optional<CustomerQuickInsightsModel> &insights) override;

private:
    const ScreenContext *m_services = nullptr;
};

// Seven amount tiles: sales, returns and purchases, each way, and the net revenue.
class CustomerNetRevenueComponent : public CustomerInsightPanel
{
    Q_OBJECT
public:
    CustomerNetRevenueComponent(CustomerModel customer, StoreModel store, DateRange period, QWidget *parent = nullptr);
    // "title: amount" of each tile, in order.
    QStringList tileTexts() const;

protected:
    QCoro::Task<ApiResponse> fetch() override;
    void showReply(const JsonValue &data) override;
};

// The first five categories of the reply as a table and a pie.
class CustomerCategoriesInsightsComponent : public CustomerInsightPanel
{
    Q_OBJECT
public:
    CustomerCategoriesInsightsComponent(CustomerModel customer, StoreModel store, DateRange period,
                                        QWidget *parent = nullptr);
    QTableWidget *table() const { return m_table; }

protected:
    QCoro::Task<ApiResponse> fetch() override;
    void showReply(const JsonValue &data) override;

private:
    // "Top Sold Categories" over the shared table of a party's top categories.
    QWidget *_buildTrendingCategoriesTable(const QList<TopSellingCategories> &categories, QWidget *parent);

    QTableWidget *m_table = nullptr;
};

// The recent sold lines with their payment methods, and the products the customer took most of.
class CustomerSalesInsightsComponent : public CustomerInsightPanel
{
    Q_OBJECT
public:
    CustomerSalesInsightsComponent(CustomerModel customer, StoreModel store, DateRange period,
                                   QWidget *parent = nullptr);
    QTableWidget *table() const { return m_table; }

protected:
    QCoro::Task<ApiResponse> fetch() override;
    void showReply(const JsonValue &data) override;

private:
    // "Cash, Card".
    static QString _getPaymentMethodsForSale(const SaleModel &sale);

    QTableWidget *m_table = nullptr;
};

} // namespace pos
