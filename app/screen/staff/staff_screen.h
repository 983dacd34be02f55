#pragma once

// The staff members of one store, searched, sorted and paged: the list screen, its grid holder and row source, and
// the cells that act on a row's member (the dashboard button, Update and Delete).

#include "model/staff.h"
#include "model/store.h"
#include "route/screen_context.h"
#include "widget/party_list/party_list.h"

#include <QWidget>

#include <QCoroTask>

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace pos {

class CustomAlertDialog;

// The "View Dashboard" cell: opens the member's dashboard over the list; its answer is not used.
struct StaffViewDashboardButton
{
    static void press(QWidget *view, const StaffModel &staff, const StoreModel &store, const ScreenContext &services);
};

// The actions cell of a staff row: Update opens the edit screen, Delete asks and deletes; `refresh` runs after a
// saved edit or a deletion.
class StaffActionButtons : public QWidget
{
    Q_OBJECT
public:
    StaffActionButtons(StaffModel staff, StoreModel store, std::function<void()> refresh, const ScreenContext &services,
                       QWidget *parent = nullptr);

    QToolButton *updateButton() const { return m_update; }
    QToolButton *deleteButton() const { return m_delete; }
    CustomAlertDialog *dialog() const;
    bool isDeleting() const;
    QCoro::Task<void> edit();

private:
    StaffModel m_staff;
    StoreModel m_store;
    std::function<void()> m_refresh;
    const ScreenContext *m_services = nullptr;
    QToolButton *m_update = nullptr;
    QToolButton *m_delete = nullptr;
    PartyDeleteAction *m_deleteAction = nullptr;
};

class StaffsDataGridSource : public PartyGridSource<StaffModel>
{
    Q_OBJECT
public:
    StaffsDataGridSource(QList<StaffModel> staffs, PartyListQuery query, QWidget *context,
                         const ScreenContext &services, std::function<void()> refresh, QObject *parent = nullptr);

    static QList<GridColumn> gridColumns();
    QList<GridRow> buildPaginatedDataGridRows(const QList<StaffModel> &staffs) const;
    const StaffModel &staff(int row) const { return record(row); }

    QWidget *cellWidget(int row, const QString &key, QWidget *parent) override;
    QWidget *buildRow(int row, const QString &key, QWidget *parent) { return cellWidget(row, key, parent); }
    QCoro::Task<void> handleLoadMoreRows() { return loadMore(); }

protected:
    QCoro::Task<ApiResponse> fetchPage(int page) override;
    Page readPage(const JsonValue &data) override;
    void openLedger(const StaffModel &) override {}
    void openDashboard(const StaffModel &staff) override;
};

// The grid holder: each build fetches page 0 of the query; a first page without members shows the create button
// of the search, which opens the create screen.
class StaffDataGridTable : public PagedGridHolder
{
    Q_OBJECT
public:
    explicit StaffDataGridTable(const ScreenContext &services, QWidget *parent = nullptr);

    void build(const PartyListQuery &query);
    void refresh();
    StaffsDataGridSource *source() const;

private:
    QCoro::Task<void> createFromEmpty(QWidget *holder);

    const ScreenContext *m_services = nullptr;
    PartyListQuery m_query;
};

class StaffScreen : public QWidget
{
    Q_OBJECT
public:
    StaffScreen(StoreModel store, const ScreenContext &services, QWidget *parent = nullptr);

    const PartyListQuery &query() const { return m_query; }
    QLineEdit *searchField() const { return m_search; }
    QComboBox *orderBox() const { return m_orderBox; }
    QComboBox *directionBox() const { return m_directionBox; }
    QPushButton *addButton() const { return m_addButton; }
    StaffDataGridTable *grid() const { return m_grid; }

    // Opens the create screen; a save rebuilds the grid.
    QCoro::Task<void> create();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();

    const ScreenContext *m_services = nullptr;
    PartyListQuery m_query;
    QLineEdit *m_search = nullptr;
    QComboBox *m_orderBox = nullptr;
    QComboBox *m_directionBox = nullptr;
    QPushButton *m_addButton = nullptr;
    StaffDataGridTable *m_grid = nullptr;
};

} // namespace pos
