#pragma once

// What every insight panel of an entity dashboard shares: the store and period it shows and one request, started
// when the panel is made and drawn when its reply comes (a failure as the panel's own text, sparing the rest of the
// dashboard). Beside it, the pieces the panels draw with: the seven count cards with the three notable-sale tiles,
// the key-figure cards of net revenue, the figure tables and the payment summary of a sold line.

#include "model/insight/category_insights.h"
#include "model/insight/customer_insights.h"
#include "model/store.h"
#include "util/api/api_response.h"
#include "util/date_presets.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <optional>

class QLabel;
class QTableWidget;
class QVBoxLayout;

namespace pos {

class SaleModel;

class InsightPanel : public QWidget
{
    Q_OBJECT
public:
    bool hasSettled() const { return m_settled; }
    const DateRange &period() const { return m_period; }
    // Asks again for `period`, keeping what is drawn until the reply comes; a reply to an earlier request that comes
    // later is dropped.
    void reload(DateRange period);

signals:
    void settled();

protected:
    InsightPanel(StoreModel store, DateRange period, QWidget *parent);
    // Starts the request; the reply goes to showReply, a failed request's message (or, when no reply came at all,
    // the error's text) to showFailure, and a reply showReply cannot read to showUnreadable.
    void start();
    virtual QCoro::Task<ApiResponse> fetch() = 0;
    // Draws the reply's data; throws when it cannot be read.
    virtual void showReply(const JsonValue &data) = 0;
    virtual void showFailure(const QString &message);
    // "Something went wrong !" over the reader's message, in place of whatever was drawn before.
    virtual void showUnreadable(const QString &message);
    // The place of the panel's content.
    void setContent(QWidget *content);
    QWidget *progressBar();
    // The store's symbol, a blank and the amount to the store's decimals.
    QString money(double amount) const;

    StoreModel m_store;
    DateRange m_period;
    QVBoxLayout *m_layout;

private:
    QCoro::Task<void> run(quint64 serial);

    QPointer<QWidget> m_content;
    quint64 m_serial = 0;
    bool m_settled = false;
};

// The seven coloured count cards over the tiles of the last, highest- and lowest-valued sales; "..." in every card
// and empty tiles without figures. `saleTitle` is what a tile names a sale by.
QWidget *buildQuickInsightCards(const std::optional<CategoryQuickInsightsModel> &insights, const StoreModel &store,
                                const std::function<QString(const SaleModel &)> &saleTitle, QWidget *parent);
// The counts the cards under `panel` show, in card order, and the tiles' titles and subtitles.
QStringList quickInsightCounts(const QWidget *panel);
QStringList quickInsightTileTexts(const QWidget *panel);

// Four key-figure cards in two rows: "Total Sales", "Total Sales Returns", "Net Purchase", "Net Revenue".
QWidget *buildNetRevenueCards(const StoreModel &store, double sales, double salesReturn, double purchase,
                              double netRevenue, QWidget *parent);

// The texts of the labels named `name` under `root` that are not hidden, in creation order.
QStringList shownLabelTexts(const QWidget *root, const QString &name);

QTableWidget *insightFigureTable(const QStringList &headers, int rows, QWidget *parent);
void setInsightCell(QTableWidget *table, int row, int column, const QString &text);
QLabel *insightHeading(const QString &text, QWidget *parent);

// A party's top categories as a table under `heading` ("Top Sold Categories", "Top Purchases Categories"): the
// first five entries with the names in capitals and the quantities cut to whole numbers. `table`, when given,
// receives the table.
QWidget *trendingCategoriesTable(const QList<TopSellingCategories> &categories, const QString &heading, QWidget *parent,
                                 QTableWidget **table = nullptr);

// "Cash,Card": the payment methods of the invoice a sold line carries, in order, joined by `separator`; empty
// without one.
QString paymentMethodsOfSale(const SaleModel &sale, const QString &separator = QStringLiteral(","));

} // namespace pos
