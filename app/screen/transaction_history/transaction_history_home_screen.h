#pragma once

// The store's transaction history: the filter bar (search, search field, period, type, download, and the customer,
// supplier, staff and terminal filters) over the transactions grid, drawn again from its first page at every
// change of a filter. Opened from the administration home, the terminal's reports, and the count tiles of the
// customer and supplier dashboards with a preset party and type.

#include "model/customer.h"
#include "model/staff.h"
#include "model/store.h"
#include "model/supplier.h"
#include "model/terminal.h"
#include "route/screen_context.h"
#include "screen/transaction_history/transaction_history_logs_screen.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <optional>

class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace pos {

class PeriodChoice;

class TransactionHistoryHomeScreen : public QWidget
{
    Q_OBJECT
public:
    struct TypeEntry
    {
        int index;
        QString label;
        QString type;
    };
    // The type drop-down's entries, in its order.
    static const QList<TypeEntry> &typeEntries();
    // The text sent for a type index: "Sales" for one outside 0 to 20.
    static QString typeOf(int index);
    // The search fields' labels and values, in order.
    static const QList<std::pair<QString, QString>> &searchFields();
    // The date presets' drop-down order ("All" first).
    static const QList<int> &presets();

    TransactionHistoryHomeScreen(StoreModel store, const ScreenContext &context,
                                 std::optional<int> presetTypeIndex = {},
                                 std::optional<CustomerModel> presetCustomer = {},
                                 std::optional<SupplierModel> presetSupplier = {}, bool showBackButton = false,
                                 QWidget *parent = nullptr);

    int typeIndex() const { return m_typeIndex; }
    const QString &searchField() const { return m_searchField; }
    const QString &query() const { return m_query; }
    const std::optional<CustomerModel> &customer() const { return m_customer; }
    const std::optional<SupplierModel> &supplier() const { return m_supplier; }
    const std::optional<StaffModel> &staff() const { return m_staff; }
    const std::optional<TerminalModel> &terminal() const { return m_terminal; }
    PeriodChoice *period() const { return m_period; }
    TransactionHistoryLogsScreen *grid() const { return m_grid; }
    QLineEdit *searchBox() const { return m_searchBox; }
    QComboBox *searchFieldBox() const { return m_searchFieldBox; }
    QComboBox *typeBox() const { return m_typeBox; }
    QToolButton *downloadButton() const { return m_download; }
    QToolButton *backButton() const { return m_back; }
    // The party row's control of a filter ("customer", "supplier", "staff", "terminal"): its button or its chip.
    QWidget *partyControl(const QString &party) const;

    // As the controls do them.
    void chooseType(int index);
    void chooseSearchField(const QString &field);
    void setQuery(const QString &query);
    void filterCustomer(std::optional<CustomerModel> customer);
    void filterSupplier(std::optional<SupplierModel> supplier);
    void filterStaff(std::optional<StaffModel> staff);
    void filterTerminal(std::optional<TerminalModel> terminal);
    // The download of the period's transactions (type, search and parties do not travel with it).
    QCoro::Task<void> download();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void redrawParties();
    QCoro::Task<void> pick(QString party);

    StoreModel m_store;
    const ScreenContext *m_context = nullptr;
    QString m_searchField = QStringLiteral("id");
    QString m_query;
    int m_typeIndex = 8;
    std::optional<CustomerModel> m_customer;
    std::optional<SupplierModel> m_supplier;
    std::optional<StaffModel> m_staff;
    std::optional<TerminalModel> m_terminal;
    PeriodChoice *m_period = nullptr;
    QLineEdit *m_searchBox = nullptr;
    QComboBox *m_searchFieldBox = nullptr;
    QComboBox *m_typeBox = nullptr;
    QToolButton *m_download = nullptr;
    QToolButton *m_back = nullptr;
    QHBoxLayout *m_partyRow = nullptr;
    QList<QWidget *> m_partyControls;
    TransactionHistoryLogsScreen *m_grid = nullptr;
};

} // namespace pos
