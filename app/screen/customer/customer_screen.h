#pragma once

// The store's customers, searched, sorted and paged: the list screen, its grid holder and row source, and the cells
// that act on a row's customer (the wallet button that opens the ledger, the dashboard button, Select, Update and
// Delete). On the terminal's listing route rows offer Select and the grid has no Dashboard column; in the
// administration home it is the reverse, and rows offer Delete.

#include "model/customer.h"
#include "widget/party_list/party_list.h"

#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <optional>

class QPushButton;
class QToolButton;

namespace pos {

class CustomAlertDialog;

// The wallet cell: its label, and the ledger it opens. A ledger that closes with true runs `refresh`.
struct CustomerLedgerButton
{
    static QString text(const CustomerModel &customer, const StoreModel &store);
    static QCoro::Task<void> press(QWidget *view, CustomerModel customer, PartyListQuery query,
                                   const ScreenContext *services, std::function<void()> refresh);
};

// The "View Dashboard" cell: opens the customer's dashboard over the list.
struct ViewCustomerDashboardButton
{
    static void press(QWidget *view, const CustomerModel &customer, const PartyListQuery &query,
                      const ScreenContext &services, std::function<void()> refresh);
};

// The actions cell of a customer row.
class CustomerActionButtons : public QWidget
{
    Q_OBJECT
public:
    CustomerActionButtons(StoreModel store, CustomerModel customer, std::function<void()> refresh,
                          std::optional<TerminalModel> terminal, bool offersSelect, const ScreenContext &services,
                          QWidget *parent = nullptr);

    QPushButton *selectButton() const { return m_select; }
    QToolButton *updateButton() const { return m_update; }
    QToolButton *deleteButton() const { return m_delete; }
    CustomAlertDialog *dialog() const;
    bool isDeleting() const;

    // The customer becomes the session's, and the customer of the six customer flows' carts (the job cart keeps
    // the job's customer); then the terminal's customer page, which leads on to the dashboard.
    void select();
    QCoro::Task<void> edit();

private:
    StoreModel m_store;
    CustomerModel m_customer;
    std::function<void()> m_refresh;
    std::optional<TerminalModel> m_terminal;
    const ScreenContext *m_services = nullptr;
    QPushButton *m_select = nullptr;
    QToolButton *m_update = nullptr;
    QToolButton *m_delete = nullptr;
    PartyDeleteAction *m_deleteAction = nullptr;
};

class CustomersDataGridSource : public PartyGridSource<CustomerModel>
{
    Q_OBJECT
public:
    CustomersDataGridSource(QList<CustomerModel> customers, PartyListQuery query, QString routePath, QWidget *context,
                            const ScreenContext &services, std::function<void()> refresh, QObject *parent = nullptr);

    // The columns; "dashboard" only off the listing route.
    static QList<GridColumn> columns(bool onListingRoute);
    static bool isListingRoute(const QString &routePath);
    QList<GridRow> buildPaginatedDataGridRows(const QList<CustomerModel> &customers) const;
    // The text of `customer`'s cell in the column `key`.
    QString cellText(const CustomerModel &customer, const QString &key) const;
    const CustomerModel &customer(int row) const { return record(row); }

    QWidget *cellWidget(int row, const QString &key, QWidget *parent) override;
    // The cell views of a row, by cell name: the actions cell's widget, the others' texts.
    QWidget *buildRow(int row, const QString &key, QWidget *parent) { return cellWidget(row, key, parent); }
    QCoro::Task<void> handleLoadMoreRows() { return loadMore(); }

protected:
    QCoro::Task<ApiResponse> fetchPage(int page) override;
    Page readPage(const JsonValue &data) override;
    QVariant cellData(int row, int column, int role) const override;
    void openLedger(const CustomerModel &customer) override;
    void openDashboard(const CustomerModel &customer) override;
};

// The grid holder: each build fetches page 0 of the query.
class CustomerDataGridTable : public PartyGridTable
{
    Q_OBJECT
public:
    explicit CustomerDataGridTable(const ScreenContext &services, QWidget *parent = nullptr);

    void build(const PartyListQuery &query);
    void refresh();
    CustomersDataGridSource *source() const;

private:
    const ScreenContext *m_services = nullptr;
    PartyListQuery m_query;
};

class CustomerScreen : public PartyListScreen
{
    Q_OBJECT
public:
    CustomerScreen(StoreModel store, std::optional<TerminalModel> terminal, std::optional<StaffModel> staff,
                   const ScreenContext &services, QWidget *parent = nullptr);

    CustomerDataGridTable *grid() const { return m_grid; }

protected:
    void rebuild() override;
    QCoro::Task<QStringList> suggest(QString text) override;
    QCoro::Task<bool> openCreate() override;

private:
    CustomerDataGridTable *m_grid = nullptr;
};

} // namespace pos
