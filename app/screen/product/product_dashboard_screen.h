#pragma once

// One product over a chosen period: the info panel (picture, name, description, barcode, type, stock tracking,
// serial numbers, creation date) beside four insight panels (counts and notable sales, net revenue, sales by
// condition, recent sales with the staff who sold most), each asking the backend for its own figures. The
// dashboard opens on "All Time"; every period change asks each panel again. A stock-tracked product opened where
// buying in is allowed offers "Buy Now".

#include "model/insight/category_insights.h"
#include "model/product/product_model.h"
#include "model/store.h"
#include "route/screen_context.h"
#include "util/date_presets.h"
#include "widget/insights/insight_charts.h"
#include "widget/insights/insight_panel.h"

#include <QWidget>

class QComboBox;
class QPushButton;

namespace pos {

class PeriodChoice;

class ProductInfoComponent : public QWidget
{
    Q_OBJECT
public:
    explicit ProductInfoComponent(const ProductModel &product, QWidget *parent = nullptr);

    // The rows shown, each "label: value", in order.
    QStringList rows() const;
};

class ProductInsightPanel : public InsightPanel
{
    Q_OBJECT
protected:
    ProductInsightPanel(ProductModel product, StoreModel store, DateRange period, QWidget *parent);

    ProductModel m_product;
};

class ProductQuickInsightsComponent : public ProductInsightPanel
{
    Q_OBJECT
public:
    ProductQuickInsightsComponent(ProductModel product, StoreModel store, DateRange period, QWidget *parent = nullptr);

    QStringList counts() const { return quickInsightCounts(this); }
    QStringList tileTexts() const { return quickInsightTileTexts(this); }

protected:
    QCoro::Task<ApiResponse> fetch() override;
    void showReply(const JsonValue &data) override;
    void showFailure(const QString &message) override;
};

class ProductNetRevenueComponent : public ProductInsightPanel
{
    Q_OBJECT
public:
    ProductNetRevenueComponent(ProductModel product, StoreModel store, DateRange period, QWidget *parent = nullptr);

protected:
    QCoro::Task<ApiResponse> fetch() override;
    void showReply(const JsonValue &data) override;
};

class TopSoldProductInsightsComponent : public ProductInsightPanel
{
    Q_OBJECT
public:
    TopSoldProductInsightsComponent(ProductModel product, StoreModel store, DateRange period,
                                    QWidget *parent = nullptr);

protected:
    QCoro::Task<ApiResponse> fetch() override;
    void showReply(const JsonValue &data) override;
};

class ProductSalesInsightsComponent : public ProductInsightPanel
{
    Q_OBJECT
public:
    ProductSalesInsightsComponent(ProductModel product, StoreModel store, DateRange period, QWidget *parent = nullptr);

protected:
    QCoro::Task<ApiResponse> fetch() override;
    void showReply(const JsonValue &data) override;
};

class ProductDashboardScreen : public QWidget
{
    Q_OBJECT
public:
    // `buyInAllowed`: whether the opener lets the product be bought in from here.
    ProductDashboardScreen(ProductModel product, StoreModel store, bool buyInAllowed, const ScreenContext &services,
                           QWidget *parent = nullptr);

    int periodValue() const;
    const DateRange &period() const;
    QComboBox *periodBox() const { return m_periodBox; }
    // Null where buying in is not offered.
    QPushButton *buyNowButton() const { return m_buyNow; }
    QString titleText() const;
    QList<ProductInsightPanel *> panels() const;

    void choosePeriod(int preset);
    void chooseCustomRange(QDate first, QDate last);
    // "Buy Now": the customer-or-supplier choice.
    void buyNow();

private:
    void showPanels();
    qint64 nowMs() const;

    ProductModel m_product;
    StoreModel m_store;
    const ScreenContext *m_services = nullptr;
    PeriodChoice *m_period = nullptr;
    QComboBox *m_periodBox = nullptr;
    QPushButton *m_buyNow = nullptr;
    QWidget *m_panelHolder = nullptr;
    class QLabel *m_title = nullptr;
    QString m_plainTitle;
};

} // namespace pos
