#pragma once

// One category of a store over a chosen period: the info panel (picture, name, creation date) beside the four
// insight panels, each asking the backend for its own figures of the period (counts and notable sales, net revenue,
// the top products, the recent sales with the staff who sold most). The dashboard opens on "All Time"; every period
// change asks each panel again, and a panel that fails spares the others.

#include "model/insight/category_insights.h"
#include "model/product/category_model.h"
#include "model/store.h"
#include "route/screen_context.h"
#include "util/api/api_response.h"
#include "util/date_presets.h"
#include "widget/insights/insight_charts.h"
#include "widget/insights/insight_panel.h"

#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QVBoxLayout;

namespace pos {

class PeriodChoice;

class CategoryInfoComponent : public QWidget
{
    Q_OBJECT
public:
    explicit CategoryInfoComponent(const CategoryModel &category, QWidget *parent = nullptr);
};

// The four panels of a category.
class CategoryInsightPanel : public InsightPanel
{
    Q_OBJECT
protected:
    CategoryInsightPanel(CategoryModel category, StoreModel store, DateRange period, QWidget *parent);

    CategoryModel m_category;
};

class CategoryQuickInsightsComponent : public CategoryInsightPanel
{
    Q_OBJECT
public:
    CategoryQuickInsightsComponent(CategoryModel category, StoreModel store, DateRange period,
                                   QWidget *parent = nullptr);

    // The seven counts in card order, and the three tiles' titles and subtitles.
    QStringList counts() const;
    QStringList tileTexts() const;

protected:
    QCoro::Task<ApiResponse> fetch() override;
    void showReply(const JsonValue &data) override;
    void showFailure(const QString &message) override;

private:
    void _buildQuickInsights(const std::optional<CategoryQuickInsightsModel> &insights);
};

class CategoryNetRevenueComponent : public CategoryInsightPanel
{
    Q_OBJECT
public:
    CategoryNetRevenueComponent(CategoryModel category, StoreModel store, DateRange period, QWidget *parent = nullptr);

protected:
    QCoro::Task<ApiResponse> fetch() override;
    void showReply(const JsonValue &data) override;

private:
    QWidget *_buildQuickInsightsTransactions(const CustomerNetRevenueInsightsModel &figures);
};

class CategoryProductsInsightsComponent : public CategoryInsightPanel
{
    Q_OBJECT
public:
    static constexpr int kShown = 5;

    CategoryProductsInsightsComponent(CategoryModel category, StoreModel store, DateRange period,
                                      QWidget *parent = nullptr);

protected:
    QCoro::Task<ApiResponse> fetch() override;
    void showReply(const JsonValue &data) override;

private:
    QWidget *_buildTrendingCategoriesTable(const QList<TopSellingProductInsightModel> &products);
};

class CategorySalesInsightsComponent : public CategoryInsightPanel
{
    Q_OBJECT
public:
    CategorySalesInsightsComponent(CategoryModel category, StoreModel store, DateRange period,
                                   QWidget *parent = nullptr);

    // "Cash,Card": the payment methods of the invoice a sold line carries, in order.
    static QString _getPaymentMethordsForSale(const SaleModel &sale);

protected:
    QCoro::Task<ApiResponse> fetch() override;
    void showReply(const JsonValue &data) override;

private:
    QWidget *_buildLastSalesTable(const QList<SaleModel> &sales);
};

class CategoryDashboardScreen : public QWidget
{
    Q_OBJECT
public:
    CategoryDashboardScreen(CategoryModel category, StoreModel store, std::function<void()> refresh,
                            const ScreenContext &services, QWidget *parent = nullptr);

    int periodValue() const;
    const DateRange &period() const;
    QComboBox *periodBox() const { return m_periodBox; }
    QPushButton *editButton() const { return m_edit; }
    QList<CategoryInsightPanel *> panels() const;

    // Chooses a period as the drop-down does ("Custom Range" opens the date-range picker).
    void choosePeriod(int preset);
    void chooseCustomRange(QDate first, QDate last);

private:
    void showPanels();
    QCoro::Task<void> editCategory();
    qint64 nowMs() const;

    CategoryModel m_category;
    StoreModel m_store;
    std::function<void()> m_refresh;
    const ScreenContext *m_services = nullptr;
    PeriodChoice *m_period = nullptr;
    QComboBox *m_periodBox = nullptr;
    QPushButton *m_edit = nullptr;
    QWidget *m_panelHolder = nullptr;
};

} // namespace pos
