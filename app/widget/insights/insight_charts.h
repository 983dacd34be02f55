#pragma once

// The tiles and pie charts the dashboards build their panels from: the key-figure tile with its change chip, the
// net-revenue pie with its legend, and the pie of named slices (a category's top products, the staff who sold most)
// with its empty text. None of them fetches anything; the panel hands them finished figures.

#include "model/store.h"

#include <QColor>
#include <QFrame>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QChart;
class QChartView;
class QLabel;
class QPieSeries;

namespace pos {

class MostSoldProductsModel;
class MostSoldStaffModel;
class TopSellingCategories;
class TopSellingProductConditionInsightModel;
class TopSellingProductInsightModel;

// One slice of a pie: its name and size.
struct TopSellingCategoriesChartData
{
    QString name;
    double value = 0;

    bool operator==(const TopSellingCategoriesChartData &) const = default;
};

struct InvoiceInsightCardDashboardComponentData
{
    QString title;
    QString value;
    double changeInPercent = 0;
};

// A key figure in a grey-bordered tile: the title, the value and, when shown, a chip with the change.
class InvoiceInsightCardDashboardComponent : public QFrame
{
    Q_OBJECT
public:
    InvoiceInsightCardDashboardComponent(InvoiceInsightCardDashboardComponentData data, std::function<void()> onTap,
                                         bool showChange, QWidget *parent = nullptr);

    QLabel *valueLabel() const { return m_value; }
    // Null when the change is not shown.
    QLabel *changeChip() const { return m_chip; }

    // "12.0 %": the shortest form, a whole number keeping one decimal place.
    static QString changeText(double change);
    // Green from zero up, red below it and when it is not a number.
    static QColor changeColor(double change);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::function<void()> m_onTap;
    QLabel *m_value;
    QLabel *m_chip = nullptr;
};

// A pie of named slices in the given order, titled, or its empty text centred when there is no slice.
class InsightPieChart : public QWidget
{
    Q_OBJECT
public:
    InsightPieChart(QString title, QString emptyText, QList<TopSellingCategoriesChartData> slices,
                    QWidget *parent = nullptr);

    const QList<TopSellingCategoriesChartData> &slices() const { return m_slices; }
    // Null when the empty text shows.
    QChartView *chartView() const { return m_view; }
    QPieSeries *series() const { return m_series; }
    QLabel *emptyLabel() const { return m_empty; }

private:
    QList<TopSellingCategoriesChartData> m_slices;
    QChartView *m_view = nullptr;
    QPieSeries *m_series = nullptr;
    QLabel *m_empty = nullptr;
};

// A category's top products by net sales: "Product Trends".
class TopSellingProductsPieCart : public InsightPieChart
{
    Q_OBJECT
public:
    explicit TopSellingProductsPieCart(const QList<TopSellingProductInsightModel> &products, QWidget *parent = nullptr);

    static QList<TopSellingCategoriesChartData> slicesOf(const QList<TopSellingProductInsightModel> &products);
};

// A product's sales by condition: "Product Trends" too.
class TopSoldProductConditionPieCart : public InsightPieChart
{
    Q_OBJECT
public:
    explicit TopSoldProductConditionPieCart(const QList<TopSellingProductConditionInsightModel> &conditions,
                                            QWidget *parent = nullptr);

    static QList<TopSellingCategoriesChartData>
    slicesOf(const QList<TopSellingProductConditionInsightModel> &conditions);
};

// A party's or the store's categories by net sales: "Category Trends".
class TopSellingCategoriesPieCart : public InsightPieChart
{
    Q_OBJECT
public:
    explicit TopSellingCategoriesPieCart(const QList<TopSellingCategories> &categories, QWidget *parent = nullptr);

    static QList<TopSellingCategoriesChartData> slicesOf(const QList<TopSellingCategories> &categories);
};

// The products a party took most of, by quantity: "Most Sold Products" unless titled, or "No items sold yet".
class MostSoldProductsPieChart : public InsightPieChart
{
    Q_OBJECT
public:
    explicit MostSoldProductsPieChart(const QList<MostSoldProductsModel> &products,
                                      const std::optional<QString> &title = std::nullopt, QWidget *parent = nullptr);

    static QList<TopSellingCategoriesChartData> slicesOf(const QList<MostSoldProductsModel> &products);
};

// The staff who sold most of a category or product: "Most Sold Staffs", or "No items sold yet".
class MostSoldStaffssPieChart : public InsightPieChart
{
    Q_OBJECT
public:
    explicit MostSoldStaffssPieChart(const QList<MostSoldStaffModel> &mostSoldStaffs, QWidget *parent = nullptr);

    static QList<TopSellingCategoriesChartData> slicesOf(const QList<MostSoldStaffModel> &mostSoldStaffs);
};

// Net sales against net purchase with the share of each, and a legend of the two amounts to 2 decimals.
class NetRevenuePieChartComponent : public QWidget
{
    Q_OBJECT
public:
    NetRevenuePieChartComponent(StoreModel store, double netSales, double netPurchase, QWidget *parent = nullptr);

    // The drawn radius of a section, and of the one under the pointer (Qt Charts draws it moved outward by the
    // difference), and the point sizes of their titles.
    static constexpr int kSectionRadius = 50;
    static constexpr int kTouchedSectionRadius = 60;
    static constexpr int kTitlePointSize = 16;
    static constexpr int kTouchedTitlePointSize = 25;

    // "75.00 %": a share of the total to 2 decimals, from the signed values as they are.
    static QString shareText(double part, double netSales, double netPurchase);

    QChartView *chartView() const { return m_view; }
    QPieSeries *series() const { return m_series; }
    QLabel *emptyLabel() const { return m_empty; }
    QLabel *salesLegend() const { return m_salesLegend; }
    QLabel *purchaseLegend() const { return m_purchaseLegend; }
    // The section the pointer is over; -1 when none.
    int touchedSection() const { return m_touched; }
    void setTouchedSection(int section);

private:
    StoreModel m_store;
    QChartView *m_view = nullptr;
    QPieSeries *m_series = nullptr;
    QLabel *m_empty = nullptr;
    QLabel *m_salesLegend = nullptr;
    QLabel *m_purchaseLegend = nullptr;
    int m_touched = -1;
};

} // namespace pos
