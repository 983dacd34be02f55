#pragma once

// The five panels of a staff member's dashboard: the counts of the documents they handled with the day they joined
// and their last transaction, the money values of those documents, their best categories, their recent sales with
// the products they sold most, and the cash position of the session's terminal. Each asks for its own figures.

#include "model/insights/staff_insights.h"
#include "model/staff.h"
#include "model/terminal.h"
#include "widget/insights/insight_panel.h"

#include <QStringList>

class QTableWidget;

namespace pos {

class StaffInsightPanel : public InsightPanel
{
    Q_OBJECT
protected:
    StaffInsightPanel(StaffModel staff, StoreModel store, DateRange period, QWidget *parent);

    StaffModel m_staff;
};

// Seven count tiles over "Joined on …" and, when the reply has one, "Last transaction on …"; "..." in every tile
// while waiting and after a failure (which is also a toast).
class StaffQuickInsightsComponent : public StaffInsightPanel
{
    Q_OBJECT
public:
    StaffQuickInsightsComponent(StaffModel staff, StoreModel store, DateRange period, QWidget *parent = nullptr);

    // The tiles' values in order.
    QStringList counts() const;
    QString joinedText() const;
    // Empty without a last transaction.
    QString lastTransactionText() const;

    // "Last transaction on 06 March 2024, 12:30 AM".
    static QString lastTransactionLine(qint64 createdOn);

protected:
    QCoro::Task<ApiResponse> fetch() override;
    void showReply(const JsonValue &data) override;
    void showFailure(const QString &message) override;

private:
    void showCounts(const std::optional<StaffQuickInsightsModel> &insights);
};

// Seven money tiles in the store's currency.
class StaffNetRevenueComponent : public StaffInsightPanel
{
    Q_OBJECT
public:
    StaffNetRevenueComponent(StaffModel staff, StoreModel store, DateRange period, QWidget *parent = nullptr);

    // "title: amount" of each tile, in order.
    QStringList tileTexts() const;

protected:
    QCoro::Task<ApiResponse> fetch() override;
    void showReply(const JsonValue &data) override;
};

// The first five categories as a table and a pie.
class StaffCategoriesInsightsComponent : public StaffInsightPanel
{
    Q_OBJECT
public:
    StaffCategoriesInsightsComponent(StaffModel staff, StoreModel store, DateRange period, QWidget *parent = nullptr);

    QTableWidget *table() const;

protected:
    QCoro::Task<ApiResponse> fetch() override;
    void showReply(const JsonValue &data) override;
};

// The recent sales as a table and the most sold products as a pie.
class StaffSalesInsightsComponent : public StaffInsightPanel
{
    Q_OBJECT
public:
    StaffSalesInsightsComponent(StaffModel staff, StoreModel store, DateRange period, QWidget *parent = nullptr);

    QTableWidget *table() const;

protected:
    QCoro::Task<ApiResponse> fetch() override;
    void showReply(const JsonValue &data) override;
};

// The terminal's last closing balance, totals in and refunds per payment method, and the cash moves; nothing
// while waiting or after a failure (a toast).
class CashInsightsComponentStaffDashboard : public InsightPanel
{
    Q_OBJECT
public:
    CashInsightsComponentStaffDashboard(StoreModel store, TerminalModel terminal, DateRange period,
                                        QWidget *parent = nullptr);

    // "label: amount" of each amount line, top to bottom.
    QStringList lines() const;

    // The store's symbol directly followed by the amount to its decimals ("£5.00").
    static QString compactMoney(const StoreModel &store, double amount);

protected:
    QCoro::Task<ApiResponse> fetch() override;
    void showReply(const JsonValue &data) override;
    void showFailure(const QString &message) override;

private:
    TerminalModel m_terminal;
};

} // namespace pos
