#pragma once

// The item-level transaction logs of one store: the bar (search, search field, period, log), the filter row
// (terminal, staff, customer, and the supplier or the sales location and channel) and under them the chosen log.
// Every change shows the chosen log again, which fetches its first page with the values as they stand.

#include "model/customer.h"
#include "model/staff.h"
#include "model/store.h"
#include "model/supplier.h"
#include "model/terminal.h"
#include "route/screen_context.h"
#include "screen/transaction_logs/transaction_logs.h"

#include <QDateTime>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <optional>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace pos {

class PeriodChoice;

class TransactionLogsHomeScreen : public QWidget
{
    Q_OBJECT
public:
    // The log selector's values.
    enum LogType {
        sales = 0,
        salesReturn = 1,
        purchase = 2,
        purchaseReturn = 3,
        allBuyBack = 4,
        saleBack = 5,
        service = 6,
        buyBackExpired = 8,
        activeBuyBack = 9,
        buyBackExpiring = 10,
        buyBackCancelled = 11,
    };

    TransactionLogsHomeScreen(StoreModel store, const ScreenContext &context, QWidget *parent = nullptr);

    // What the shown log was given.
    TransactionLogFilters currentFilters() const;
    TransactionLogKind currentKind() const;
    TransactionLogsScreen *shownLog() const { return m_log; }

    int logType() const { return m_logType; }
    int datePreset() const;
    const QString &searchFieldValue() const { return m_searchField; }
    const QString &location() const { return m_location; }
    const QString &channel() const { return m_channel; }
    QDateTime from() const { return m_from; }
    QDateTime to() const { return m_to; }
    const std::optional<CustomerModel> &customer() const { return m_customer; }
    const std::optional<SupplierModel> &supplier() const { return m_supplier; }
    const std::optional<StaffModel> &staff() const { return m_staff; }
    const std::optional<TerminalModel> &terminal() const { return m_terminal; }

    QLineEdit *searchBox() const { return m_search; }
    QComboBox *searchFieldBox() const { return m_searchFieldBox; }
    QComboBox *presetBox() const;
    QComboBox *logBox() const { return m_logBox; }
    QComboBox *locationBox() const { return m_locationBox; }
    QComboBox *channelBox() const { return m_channelBox; }
    // The filter row (its controls are rebuilt with each change).
    QWidget *filterRow() const { return m_filters; }
    // Whether the period controls are shown (every log but the three running-pledge ones).
    bool showsDateControls() const;

    // As the controls do.
    void chooseSearchField(const QString &field);
    void chooseLogType(int type);
    void choosePreset(int preset);
    void chooseLocation(const QString &location);
    void chooseChannel(const QString &channel);
    void setCustomer(std::optional<CustomerModel> customer);
    void setSupplier(std::optional<SupplierModel> supplier);
    void setStaff(std::optional<StaffModel> staff);
    void setTerminal(std::optional<TerminalModel> terminal);

    // The channels offered at `location`: "All" first.
    static QStringList channelsFor(const QString &location);
    static bool hasSalesFilters(int logType);

private:
    void _buildFilters();
    void _buildTransactionData();
    void redraw();
    void fillChannels();
    QWidget *pickerControl(const QString &objectName, const QString &label, const QString &chosen, const QString &image,
                           bool withAvatar, std::function<void()> pick, std::function<void()> clear);
    template<typename Dialog, typename Record>
    QCoro::Task<void> pickInto(void (TransactionLogsHomeScreen::*set)(std::optional<Record>));

    StoreModel m_store;
    const ScreenContext *m_context = nullptr;
    QString m_searchField = QStringLiteral("product");
    QString m_query;
    std::optional<CustomerModel> m_customer;
    std::optional<SupplierModel> m_supplier;
    std::optional<StaffModel> m_staff;
    std::optional<TerminalModel> m_terminal;
    QString m_location = QStringLiteral("All");
    QString m_channel = QStringLiteral("All");
    int m_logType = sales;
    QDateTime m_from;
    QDateTime m_to;

    QLineEdit *m_search = nullptr;
    QComboBox *m_searchFieldBox = nullptr;
    PeriodChoice *m_period = nullptr;
    QWidget *m_periodControls = nullptr;
    QComboBox *m_logBox = nullptr;
    QWidget *m_filters = nullptr;
    QHBoxLayout *m_filterRow = nullptr;
    QComboBox *m_locationBox = nullptr;
    QComboBox *m_channelBox = nullptr;
    QVBoxLayout *m_column = nullptr;
    TransactionLogsScreen *m_log = nullptr;
};

} // namespace pos
