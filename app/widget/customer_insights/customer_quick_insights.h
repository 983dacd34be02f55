#pragma once

// The counts of one customer's documents over a period, shared by the customer dashboard and the customer sections
// of the cart flows: the panel base of the customer's figures, the compact counts panel and its pieces.

#include "model/customer.h"
#include "model/insight/customer_insights.h"
#include "model/store.h"
#include "util/date_presets.h"
#include "widget/insights/insight_panel.h"

#include <QStringList>

#include <optional>

namespace pos {

// "05 March 2024" and "05 March 2024, 02:15 PM", local time.
QString customerPanelDate(qint64 epochMs);
QString customerPanelDateTime(qint64 epochMs);

// The counts panels' top row, for a customer or a supplier: "Joined on …" on the left and, with a last transaction,
// "Last transaction on …" on the right.
QWidget *partyJoinedRow(qint64 joinedOn, const std::optional<qint64> &lastTransactionOn, QWidget *parent);
// The counts and the top row a counts panel shows.
QStringList partyCountTexts(const QWidget *panel);
QStringList partyTopRowTexts(const QWidget *panel);

// A panel of one customer over a period.
class CustomerInsightPanel : public InsightPanel
{
    Q_OBJECT
protected:
    CustomerInsightPanel(CustomerModel customer, StoreModel store, DateRange period, QWidget *parent);
    CustomerModel m_customer;
};

// A panel of the customer's counts: one request for them; while none came, or when it failed (with a toast),
// every count shows "...".
class CustomerQuickInsightsPanel : public CustomerInsightPanel
{
    Q_OBJECT
public:
    // The counts shown, in order, and "Joined on …" with "Last transaction on …" when there is one.
    QStringList counts() const;
    QStringList topRow() const;

protected:
    CustomerQuickInsightsPanel(CustomerModel customer, StoreModel store, DateRange period, QWidget *parent);
    QCoro::Task<ApiResponse> fetch() override;
    void showReply(const JsonValue &data) override;
    void showFailure(const QString &message) override;
    virtual void draw(const std::optional<CustomerQuickInsightsModel> &insights) = 0;

    // A count of `insights`, "..." without them.
    static QString count(const std::optional<CustomerQuickInsightsModel> &insights,
                         qint64 CustomerQuickInsightsModel::*field);
    // "Joined on …" on the left and, with a last transaction, "Last transaction on …" on the right.
    QWidget *joinedRow(const std::optional<CustomerQuickInsightsModel> &insights, QWidget *parent) const;
};

// The compact panel: the joined row, two rows of three counts and three contact chips.
class CustomerQuickInsightsComponent : public CustomerQuickInsightsPanel
{
    Q_OBJECT
public:
    CustomerQuickInsightsComponent(CustomerModel customer, DateRange period, StoreModel store,
                                   QWidget *parent = nullptr);

protected:
    void draw(const std::optional<CustomerQuickInsightsModel> &insights) override;
};

} // namespace pos
