#pragma once

// Settling what reserved invoices still owe: ReservePaymentScreen takes any payment towards one invoice, reads the
// settled invoice back and offers its print and the drawer; ReservePaymentScreenInBulk settles the whole balance of
// several invoices of one kind with one method, one settle request per invoice. Both close with true once they
// have settled, false when the cashier leaves first.

#include "custom_alert_dialog/custom_alert_dialog.h"
#include "model/invoice.h"
#include "model/sales_model_api.h"
#include "model/store.h"
#include "route/screen_context.h"
#include "util/api/checkout_api.h"
#include "util/enum/enums.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <optional>

class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QResizeEvent;
class QStackedLayout;

namespace pos {

class LiveQuery;
using api::PaidAmounts;

// The methods a settle screen offers: every method, less those with "card" in their name (any case) when the
// reserve is a purchase, as on the payment screen.
QStringList reservePaymentMethods(const QStringList &names, ReserveType reserveType);

// "sales" or "purchase", as the busy line names the kind.
QString reserveTypeName(ReserveType reserveType);

// What both settle screens share: the summary, the entry row, reference and notes, the entry chips and the keypad.
class ReservePaymentLayout : public QWidget
{
    Q_OBJECT
public:
    ~ReservePaymentLayout() override;

    ReserveType reserveType() const { return m_reserveType; }
    bool isBusy() const { return m_busy; }
    const PaidAmounts &entries() const { return m_entries; }
    QStringList offeredMethods() const { return m_offered; }
    QString selectedMethod() const { return m_selected; }
    void selectMethod(const QString &name);

    QLineEdit *amountField() const { return m_amount; }
    QLineEdit *referenceField() const { return m_reference; }
    QLineEdit *notesField() const { return m_notes; }
    QComboBox *methodBox() const { return m_methods; }
    QPushButton *addPaymentButton() const { return m_add; }
    QPushButton *key(const QString &objectName) const;
    // The chips' texts in order ("Cash £10.00").
    QStringList chipTexts() const;
    QLabel *totalPayingValue() const { return m_totalPaying; }
    QLabel *balanceValue() const { return m_balance; }
    QLabel *changeValue() const { return m_change; }
    QLabel *busyLine() const { return m_busyLine; }
    // The "Payment added" dialog while it is open.
    CustomAlertDialog *paymentAddedDialog() const { return m_dialog; }

    // What the keys and buttons do.
    void pressKey(const QString &key);
    void addPayment();
    void removeEntry(const QString &name);
    QCoro::Task<void> pay();

signals:
    // The screen has closed itself, with its result.
    void closed(bool result);

protected:
    ReservePaymentLayout(ReserveType reserveType, const ScreenContext &context, QString busyText, QWidget *parent);
    // Builds the page; called by the screens' constructors once their own state is set.
    void build();
    void resizeEvent(QResizeEvent *event) override;

    // The total due the summary shows, and the balance left once the entries are taken off.
    virtual double totalDue() const = 0;
    double getBalanceToPay() const;
    // Sets the entry for the selected method, after the screen's own checks.
    virtual void setEntry(const QString &name, double amount) = 0;
    // Runs the settle after the shared checks; throws a plain message to refuse.
    virtual QCoro::Task<void> settle() = 0;
    // Whether the keypad's editing keys and the quick amounts take part.
    virtual bool editsAmount() const = 0;
    // Whether the entries can no longer change.
    virtual bool locksEntries() const { return false; }
    // Whether the amount field always shows the total.
    virtual bool amountFollowsTotal() const { return false; }
    // What the screen shows under the entries (the bulk screen's failed invoices).
    virtual QWidget *makeExtraRow() { return nullptr; }
    // What leaving with the close button or "Back" returns.
    virtual bool leaveResult() const { return false; }
    // The "Payment added" dialog after a settle (with the change handed back, when above 0): Print Invoice prints
    // every invoice of m_printable, Open Drawer kicks the terminal's drawer; `afterClose` runs once it has closed.
    void openPaymentAdded(double change, std::function<void()> afterClose);
    QCoro::Task<void> printInvoices();

    // Redraws every derived value.
    void refresh();
    void setBusy(bool busy);
    void close(bool result);
    int decimals() const;
    QString priceText(double amount) const;

    const ScreenContext *m_context = nullptr;
    std::optional<StoreModel> m_store;
    PaidAmounts m_entries;
    bool m_closing = false;
    // The settled invoices as read back, in the order they were settled, for Print Invoice.
    QList<SalesModelAPI> m_printable;
    QPointer<CustomAlertDialog> m_dialog;
    bool m_printing = false;

private:
    QWidget *buildSummary();
    QWidget *buildEntryPanel();
    void showMethods(const QStringList &names);
    void showChips();
    void showQuickAmounts();
    QCoro::Task<void> _pay();
    void followTerminal();

    ReserveType m_reserveType;
    QString m_busyText;
    bool m_busy = false;
    QString m_selected;
    QStringList m_offered;
    LiveQuery *m_query = nullptr;

    QLabel *m_loginText = nullptr;
    QWidget *m_bar = nullptr;
    QWidget *m_body = nullptr;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_page = nullptr;
    QWidget *m_busyPage = nullptr;
    QLabel *m_busyLine = nullptr;
    QLabel *m_totalPaying = nullptr;
    QLabel *m_balance = nullptr;
    QLabel *m_change = nullptr;
    QLineEdit *m_amount = nullptr;
    QLineEdit *m_reference = nullptr;
    QLineEdit *m_notes = nullptr;
    QWidget *m_methodsBox = nullptr;
    QWidget *m_methodsPlaceholder = nullptr;
    QComboBox *m_methods = nullptr;
    QPushButton *m_add = nullptr;
    QHBoxLayout *m_chips = nullptr;
    QWidget *m_quickRow = nullptr;
    QHBoxLayout *m_quick = nullptr;
    QGridLayout *m_keys = nullptr;
};

class ReservePaymentScreen : public ReservePaymentLayout
{
    Q_OBJECT
public:
    ReservePaymentScreen(ReserveType reserveType, InvoiceModel invoice, const ScreenContext &context,
                         QWidget *parent = nullptr);

    const InvoiceModel &invoice() const { return m_invoice; }
    // Once the settle request has been accepted: it is never sent again.
    bool isSettled() const { return m_settled; }
    const std::optional<SalesModelAPI> &readBack() const { return m_readBack; }

protected:
    double totalDue() const override { return m_invoice.totalBalance; }
    void setEntry(const QString &name, double amount) override;
    QCoro::Task<void> settle() override;
    bool editsAmount() const override { return !m_settled; }
    bool locksEntries() const override { return m_settled; }
    // A settle the server took is reported to the opener however the screen is left.
    bool leaveResult() const override { return m_settled; }

private:
    QCoro::Task<void> _readBack();
    void showPaymentAdded();

    InvoiceModel m_invoice;
    bool m_settled = false;
    std::optional<SalesModelAPI> m_readBack;
};

class ReservePaymentScreenInBulk : public ReservePaymentLayout
{
    Q_OBJECT
public:
    // `invoices` all of `reserveType`, in the order they were ticked.
    ReservePaymentScreenInBulk(ReserveType reserveType, QList<InvoiceModel> invoices, const ScreenContext &context,
                               QWidget *parent = nullptr);

    double getTotalBalance() const;
    // What the entries pay over the total; 0 when they do not.
    double getChange() const
    {
        const double balance = getBalanceToPay();
        return balance < 0 ? -balance : 0;
    }
    // The invoices still to settle: all at first, then those the server refused.
    const QList<InvoiceModel> &pendingInvoices() const { return m_pending; }
    // The refusal of each invoice that failed at the last Pay, by id.
    const QHash<QString, QString> &failures() const { return m_failures; }
    QLabel *failureList() const { return m_failureList; }

protected:
    double totalDue() const override { return getTotalBalance(); }
    void setEntry(const QString &name, double amount) override;
    QCoro::Task<void> settle() override;
    bool editsAmount() const override { return false; }
    bool amountFollowsTotal() const override { return true; }
    QWidget *makeExtraRow() override;
    // Once any invoice was settled the opener must reload, however the screen is left.
    bool leaveResult() const override { return m_settledAny; }

private:
    // Settles one invoice; its refusal goes to the failures.
    QCoro::Task<void> _settleOne(InvoiceModel invoice, QString method, QString reference, QString notes,
                                 StoreModel store, QString staffId, QString terminalId);
    void showFailures();

    QList<InvoiceModel> m_pending;
    // The invoices read back after their settle, by id.
    QHash<QString, SalesModelAPI> m_readBacks;
    QHash<QString, QString> m_failures;
    QLabel *m_failureList = nullptr;
    bool m_settledAny = false;
};

} // namespace pos
