#pragma once

// The store's suppliers, searched, sorted and paged: the list screen, its grid holder and row source, and the cells
// that act on a row's supplier (the wallet button that opens the ledger, the dashboard button, Select, Update and
// Delete). On the terminal's listing route rows offer Select and the grid has no Dashboard column; in the
// administration home it is the reverse.

#include "model/supplier.h"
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
struct SupplierLedgerButton
{
    static QString text(const SupplierModel &supplier, const StoreModel &store);
    static QCoro::Task<void> press(QWidget *view, SupplierModel supplier, PartyListQuery query,
                                   const ScreenContext *services, std::function<void()> refresh);
};

// The actions cell of a supplier row.
class SupplierActionButtons : public QWidget
{
    Q_OBJECT
public:
    SupplierActionButtons(StoreModel store, SupplierModel supplier, std::function<void()> refresh, bool offersSelect,
                          const ScreenContext &services, QWidget *parent = nullptr);

    QPushButton *selectButton() const { return m_select; }
    QToolButton *updateButton() const { return m_update; }
    QToolButton *deleteButton() const { return m_delete; }
    CustomAlertDialog *dialog() const;
    bool isDeleting() const;

    // The supplier becomes the session's and the supplier of the purchase and purchase-return carts; then the
    // terminal's supplier page, which leads on to the dashboard.
    void select();
    QCoro::Task<void> edit();

private:
    StoreModel m_store;
    SupplierModel m_supplier;
    std::function<void()> m_refresh;
    const ScreenContext *m_services = nullptr;
    QPushButton *m_select = nullptr;
    QToolButton *m_update = nullptr;
    QToolButton *m_delete = nullptr;
    PartyDeleteAction *m_deleteAction = nullptr;
};

class SuppliersDataGridSource : public PartyGridSource<SupplierModel>
{
    Q_OBJECT
public:
    SuppliersDataGridSource(QList<SupplierModel> suppliers, PartyListQuery query, QString routePath, QWidget *context,
                            const ScreenContext &services, std::function<void()> refresh, QObject *parent = nullptr);

    // The columns; "dashboard" only off the listing route.
    static QList<GridColumn> columns(bool onListingRoute);
    static bool isListingRoute(const QString &routePath);
    QList<GridRow> buildPaginatedDataGridRows(const QList<SupplierModel> &suppliers) const;
    const SupplierModel &supplier(int row) const { return record(row); }

    QWidget *cellWidget(int row, const QString &key, QWidget *parent) override;
    // The cell views of a row, by cell name: the actions cell's widget, the others' texts.
    QWidget *buildRow(int row, const QString &key, QWidget *parent) { return cellWidget(row, key, parent); }
    QCoro::Task<void> handleLoadMoreRows() { return loadMore(); }

protected:
    QCoro::Task<ApiResponse> fetchPage(int page) override;
    Page readPage(const JsonValue &data) override;
    void openLedger(const SupplierModel &supplier) override;
    void openDashboard(const SupplierModel &supplier) override;
};

// The grid holder: each build fetches page 0 of the query.
class SupplierDataGridTable : public PartyGridTable
{
    Q_OBJECT
public:
    explicit SupplierDataGridTable(const ScreenContext &services, QWidget *parent = nullptr);

    void build(const PartyListQuery &query);
    void refresh();
    SuppliersDataGridSource *source() const;

private:
    const ScreenContext *m_services = nullptr;
    PartyListQuery m_query;
};

class SupplierScreen : public PartyListScreen
{
    Q_OBJECT
public:
    SupplierScreen(StoreModel store, std::optional<TerminalModel> terminal, std::optional<StaffModel> staff,
                   const ScreenContext &services, QWidget *parent = nullptr);

    SupplierDataGridTable *grid() const { return m_grid; }

protected:
    void rebuild() override;
    QCoro::Task<QStringList> suggest(QString text) override;
    QCoro::Task<bool> openCreate() override;

private:
    SupplierDataGridTable *m_grid = nullptr;
};

} // namespace pos
