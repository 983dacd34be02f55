#pragma once

// The terminal's "Repairs" screen: the store's repair jobs, searched by job ID, job, customer or assigned
// technician, and filtered by status.

#include "model/customer.h"
#include "model/staff.h"
#include "model/store.h"
#include "model/terminal.h"
#include "route/screen_context.h"

#include <QWidget>

#include <QCoroTask>

#include <optional>

class QComboBox;
class QHBoxLayout;

namespace pos {

class ServicesDataGrid;

class ServicesHomeScreen : public QWidget
{
    Q_OBJECT
public:
    ServicesHomeScreen(StoreModel store, StaffModel staff, TerminalModel terminal, const ScreenContext &context,
                       QWidget *parent = nullptr);

    // The search-by and status choices, label and value, in the order the drop-downs offer them.
    static const QList<QPair<QString, QString>> &searchFieldChoices();
    static const QList<QPair<QString, QString>> &statusChoices();

    QString searchField() const { return m_searchField; }
    QString query() const { return m_query; }
    QString status() const { return m_status; }
    ServicesDataGrid *grid() const { return m_grid; }
    QComboBox *searchFieldBox() const { return m_searchFieldBox; }
    QComboBox *statusBox() const { return m_statusBox; }

private:
    void getSearchFeild();
    void rebuildGrid();
    QCoro::Task<void> pickCustomer();
    QCoro::Task<void> pickStaff();

    StoreModel m_store;
    StaffModel m_staff;
    TerminalModel m_terminal;
    const ScreenContext *m_context = nullptr;
    QString m_searchField = QStringLiteral("jobId");
    QString m_query;
    QString m_status = QStringLiteral("all");
    std::optional<CustomerModel> m_customer;
    std::optional<StaffModel> m_chosenStaff;
    QHBoxLayout *m_searchHolder = nullptr;
    QWidget *m_searchControl = nullptr;
    QComboBox *m_searchFieldBox = nullptr;
    QComboBox *m_statusBox = nullptr;
    ServicesDataGrid *m_grid = nullptr;
};

} // namespace pos
