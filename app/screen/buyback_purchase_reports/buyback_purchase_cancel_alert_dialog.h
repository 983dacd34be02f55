#pragma once

// Cancelling pledged units of one buyback invoice before they are bought back: each still-pledged serial number is a
// tick row, each line without serial numbers a count row (0 up to what remains). The header's button asks, and
// "Yes" sends the chosen units with the staff member and terminal; a success closes both dialogs.

#include "model/buyback_purchase_cancel_item.h"
#include "model/invoice.h"
#include "model/staff.h"
#include "model/store.h"
#include "model/terminal.h"
#include "util/api/checkout_api.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QPointer>

#include <QCoroTask>

#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace pos {

// What the openers hand the dialog (they name them in different orders).
struct BuyBackPurchaseCancelInputs
{
    StoreModel store;
    TerminalModel terminal;
    InvoiceModel invoice;
    StaffModel staff;
};

class BuyBackPurchaseCancelAlertDialog : public QDialog
{
    Q_OBJECT
public:
    explicit BuyBackPurchaseCancelAlertDialog(BuyBackPurchaseCancelInputs inputs, QWidget *parent = nullptr);

    // The rows as built from the lookup, and the counts chosen for the count rows by purchase line id.
    const QList<BuybackPurchaseCancelItemModel> &items() const { return m_items; }
    int countToCancel(const QString &purchaseId) const { return m_counts.value(purchaseId, 0); }
    bool isBusy() const { return m_busy; }
    bool itemsBuilt() const { return !m_notYetBuilt; }
    // "No product found", "No item left to cancel." or empty while the rows or the busy page show.
    QString placeholderText() const;
    QPushButton *cancelPurchaseButton() const { return m_cancelPurchase; }
    QPushButton *exitButton() const { return m_exit; }
    // The open confirmation, or null.
    QDialog *confirmation() const { return m_confirmation; }

    // As the rows do them.
    void setSelected(int item, bool selected);
    void increase(const QString &purchaseId);
    void decrease(const QString &purchaseId);
    // The header's button: the confirmation.
    void askToCancel();
    // "Yes".
    QCoro::Task<void> confirm();
    // The entries "Yes" sends now, in the order their lines first appear; count entries of 0 are left out.
    QList<api::BuyBackCancelEntry> chosenEntries() const;

private:
    QCoro::Task<void> lookUp();
    void showItems();
    QWidget *_quantityToCancelWidget(const BuybackPurchaseCancelItemModel &item, QWidget *parent);
    void showBusy();

    BuyBackPurchaseCancelInputs m_inputs;
    bool m_notYetBuilt = true;
    bool m_busy = false;
    QList<BuybackPurchaseCancelItemModel> m_items;
    QHash<QString, int> m_counts;
    std::optional<PurchaseModel> m_lastLoaded;
    QStackedWidget *m_area = nullptr;
    QLabel *m_placeholder = nullptr;
    QWidget *m_rows = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
    QPushButton *m_cancelPurchase = nullptr;
    QPushButton *m_exit = nullptr;
    QPointer<QDialog> m_confirmation;
    QPointer<QStackedWidget> m_yesPlace;
};

} // namespace pos
