#pragma once

// The wallet ledger of one customer or supplier in a store: a header with the party's wallet balance and "Add",
// "Withdraw" and "Refresh", the dialog that posts a manual credit or debit, and the paged grid of the party's
// ledger entries. The customer and supplier ledgers differ only in their requests and in what the body shows while
// an entry is posted (the customer's a progress indicator, the supplier's the table); both are one screen given
// the kind.

#include "model/ledger_model.h"
#include "model/staff.h"
#include "model/store.h"
#include "model/terminal.h"
#include "route/screen_context.h"
#include "widget/grid/paged_grid_source.h"
#include "widget/grid/paged_grid_view.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedLayout;
class QToolButton;

namespace pos {

enum class LedgerParty { customer, supplier };

// "Cash : £10.00, Card : £5.50": each payment method of an entry in the map's order, its amount (0 when it does not
// read as a number) with the store's currency and decimals.
QString ledgerPaymentMethodsText(const LedgerModel &entry, const StoreModel &store);

// The grid's row source: the entries of the first page, then each further page, an entry shown once.
class PartyLedgersDataGridSource : public PagedGridSource
{
    Q_OBJECT
public:
    PartyLedgersDataGridSource(LedgerParty party, QString partyId, StoreModel store, QList<LedgerModel> entries,
                               QObject *parent = nullptr);

    static QList<GridColumn> columns();
    QList<GridRow> buildRows(const QList<LedgerModel> &entries) const;
    QCoro::Task<void> handleLoadMoreRows() { return loadMore(); }

protected:
    QCoro::Task<ApiResponse> fetchPage(int page) override;
    Page readPage(const JsonValue &data) override;
    QVariant cellData(int row, int column, int role) const override;

private:
    LedgerParty m_party;
    QString m_partyId;
    StoreModel m_store;
};

class LedgersDataGridSource : public PartyLedgersDataGridSource
{
    Q_OBJECT
public:
    LedgersDataGridSource(QString customerId, StoreModel store, QList<LedgerModel> entries, QObject *parent = nullptr)
        : PartyLedgersDataGridSource(LedgerParty::customer, std::move(customerId), std::move(store), std::move(entries),
                                     parent)
    {
    }
};

class SupplierLedgersDataGridSource : public PartyLedgersDataGridSource
{
    Q_OBJECT
public:
    SupplierLedgersDataGridSource(QString supplierId, StoreModel store, QList<LedgerModel> entries,
                                  QObject *parent = nullptr)
        : PartyLedgersDataGridSource(LedgerParty::supplier, std::move(supplierId), std::move(store), std::move(entries),
                                     parent)
    {
    }
};

// The table view: each build fetches page 0 of the ledger and shows the busy page, "Something went wrong !" with
// the reply's message, "No data present for selected duration !" or the grid.
class PartyLedgerTableScreen : public PagedGridHolder
{
    Q_OBJECT
public:
    PartyLedgerTableScreen(LedgerParty party, QString partyId, StoreModel store, QWidget *parent = nullptr);

    void build();
    PartyLedgersDataGridSource *source() const;

private:
    LedgerParty m_party;
    QString m_partyId;
    StoreModel m_store;
};

class CustomerLedgerTableScreen : public PartyLedgerTableScreen
{
    Q_OBJECT
public:
    CustomerLedgerTableScreen(QString customerId, StoreModel store, QWidget *parent = nullptr)
        : PartyLedgerTableScreen(LedgerParty::customer, std::move(customerId), std::move(store), parent)
    {
    }
};

class SupplierLedgerTableScreen : public PartyLedgerTableScreen
{
    Q_OBJECT
public:
    SupplierLedgerTableScreen(QString supplierId, StoreModel store, QWidget *parent = nullptr)
        : PartyLedgerTableScreen(LedgerParty::supplier, std::move(supplierId), std::move(store), parent)
    {
    }
};

// The manual entry dialog: "Cash (£)", "Card (£)" and "Note (Optional)", "Cancel" and "Add" (a credit) or
// "Withdraw" (a debit).
class LedgerEntryDialog : public QDialog
{
    Q_OBJECT
public:
    LedgerEntryDialog(bool credit, const StoreModel &store, const QString &cash, const QString &card,
                      const QString &note, QWidget *parent = nullptr);

    bool isCredit() const { return m_credit; }
    QLineEdit *cashField() const { return m_cash; }
    QLineEdit *cardField() const { return m_card; }
    QLineEdit *noteField() const { return m_note; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *confirmButton() const { return m_confirm; }

signals:
    void cancelled();
    void confirmed();

private:
    bool m_credit;
    QLineEdit *m_cash;
    QLineEdit *m_card;
    QLineEdit *m_note;
    QPushButton *m_cancel;
    QPushButton *m_confirm;
};

class PartyLedgerScreen : public QWidget
{
    Q_OBJECT
public:
    PartyLedgerScreen(LedgerParty party, QString partyId, StoreModel store, std::optional<TerminalModel> terminal,
                      std::optional<StaffModel> staff, QWidget *parent = nullptr);

    QLabel *walletLabel() const { return m_wallet; }
    QPushButton *addButton() const { return m_add; }
    QPushButton *withdrawButton() const { return m_withdraw; }
    QPushButton *refreshButton() const { return m_refresh; }
    QToolButton *backButton() const;
    PartyLedgerTableScreen *table() const { return m_table; }
    LedgerEntryDialog *dialog() const { return m_dialog; }
    bool isPosting() const { return m_posting; }
    // Whether an entry was posted: the screen then closes with true, so the list's wallet cell refreshes.
    bool changed() const { return m_changed; }

    // "Add" (credit) and "Withdraw": the dialog, once there is a terminal and a staff member.
    void openEntryDialog(bool credit);
    // The dialog's confirm: posts the entry once; an entry of no amount is refused.
    QCoro::Task<void> confirm(bool credit);
    // Fetches the wallet and the first ledger page again.
    void redraw();

private:
    QCoro::Task<void> showWallet(quint64 generation);
    void showBusy(bool busy);

    LedgerParty m_party;
    QString m_partyId;
    StoreModel m_store;
    std::optional<TerminalModel> m_terminal;
    std::optional<StaffModel> m_staff;
    QString m_cash;
    QString m_card;
    QString m_note;
    bool m_posting = false;
    bool m_changed = false;
    quint64 m_walletGeneration = 0;
    QWidget *m_bar = nullptr;
    QLabel *m_wallet = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_withdraw = nullptr;
    QPushButton *m_refresh = nullptr;
    QStackedLayout *m_body = nullptr;
    QWidget *m_progress = nullptr;
    PartyLedgerTableScreen *m_table = nullptr;
    QPointer<LedgerEntryDialog> m_dialog;
};

class CustomerLedgerScreen : public PartyLedgerScreen
{
    Q_OBJECT
public:
    CustomerLedgerScreen(QString customerId, StoreModel store, std::optional<TerminalModel> terminal,
                         std::optional<StaffModel> staff, QWidget *parent = nullptr)
        : PartyLedgerScreen(LedgerParty::customer, std::move(customerId), std::move(store), std::move(terminal),
                            std::move(staff), parent)
    {
    }
};

class SupplierLedgerScreen : public PartyLedgerScreen
{
    Q_OBJECT
public:
    SupplierLedgerScreen(QString supplierId, StoreModel store, std::optional<TerminalModel> terminal,
                         std::optional<StaffModel> staff, QWidget *parent = nullptr)
        : PartyLedgerScreen(LedgerParty::supplier, std::move(supplierId), std::move(store), std::move(terminal),
                            std::move(staff), parent)
    {
    }
};

} // namespace pos
