/*
 * Moves a quantity of one stock-take line to found. The action button asks a question in
 * confirm(), and a yes starts moveLostToFound(), which checks the quantity, staff member and PIN
 * and sends the request. The backend answers with the updated line: an ordinary one closes the
 * dialog, while one with serial numbers opens the label dialog on top and leaves this one open
 * beneath it.
 */
#include "screen/reconciliation/alert/move_to_found_alert_dialog.h"

#include "platform/platform_helpers.h"
#include "screen/reconciliation/alert/change_status_reconciliation_alert_dialog.h"
#include "screen/reconciliation/alert/print_sku_alert_dialog.h"
#include "util/api/stock_api.h"
#include "util/toast.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/json.h"

namespace pos {

// store is copied into the base, not moved, because bases are initialised first and m_store still
// takes the value afterwards.
MoveToFoundReconciliationAlertDialog::MoveToFoundReconciliationAlertDialog(StoreModel store,
                                                                           ReconciliationItemModel line,
                                                                           std::function<void()> done,
                                                                           const ScreenContext &context,
                                                                           QWidget *parent)
    : StaffConfirmationDialog(store,
                              QStringLiteral("Please stop all other non reconciliation actions such as sales, "
                                             "purchases ... before continuing !"),
                              std::move(done), parent)
    , m_store(std::move(store))
    , m_line(std::move(line))
    , m_context(&context)
{
    setObjectName(QStringLiteral("MoveToFoundReconciliationAlertDialog"));
    top()->addWidget(reconciliationLineSummary(m_line, this));
    body()->addWidget(new QLabel(QStringLiteral("What is the number of quantity to move from lost to found ?"), this));
    m_quantity = new QLineEdit(QStringLiteral("1"), this);
    m_quantity->setObjectName(QStringLiteral("quantityField"));
    m_quantity->setInputMethodHints(Qt::ImhDigitsOnly);
    m_quantity->setMinimumHeight(40);
    body()->addWidget(m_quantity);

    _buildCalcButton(
        QStringLiteral("Cancel"), [this] { reject(); }, false);
    m_actionButton = _buildCalcButton(
        QStringLiteral("Move to Found"), [this] { confirm(); }, true);
}

QCoro::Task<void> MoveToFoundReconciliationAlertDialog::confirm()
{
    QPointer<MoveToFoundReconciliationAlertDialog> self(this);
    const bool yes = co_await askReconciliationQuestion(
        this, QStringLiteral("Are you sure you wanna move this from lost to found ?"),
        QStringLiteral("Please choose an action !"), QStringLiteral("moveToFoundQuestion"));
    if (yes && self)
        moveLostToFound();
}

// Public, so it can run without the question that confirm() asks; the input checks therefore stand
// here and not in confirm().
QCoro::Task<void> MoveToFoundReconciliationAlertDialog::moveLostToFound()
{
    QPointer<MoveToFoundReconciliationAlertDialog> self(this);
    setBusy(true);
    const QString quantityText = m_quantity->text();
    if (quantityText.isEmpty()) {
        toast(QStringLiteral("Please provide quantity to move from lost to found !"));
        setBusy(false);
        co_return;
    }
    if (!checkStaffAndPin()) {
        setBusy(false);
        co_return;
    }
    int quantity = 0;
    // The refusal is the message to show; an empty one means the text was accepted, with the
    // number left in quantity.
    if (const QString refusal = quantityRefusal(quantityText, quantity); !refusal.isEmpty()) {
        toast(refusal);
        setBusy(false);
        co_return;
    }
    try {
        const ApiResponse response =
            co_await api::moveReconciliationItemToFound(quantity, m_line, selectedStaffId(), pin());
        if (!self)
            co_return;
        if (!response.isSuccess()) {
            toast(response.message);
        } else {
            // The line in the answer, not m_line, decides what follows: it carries the SKU whose
            // label is to be printed.
            const ReconciliationItemModel updated = ReconciliationItemModel::fromJson(response.data.get());
            runDone();
            if (!self)
                co_return;
            if (!updated.enableSerialNumber) {
                accept();
                co_return;
            }
            // The unit's new label at once; its "Cancel" closes this dialog too.
            setBusy(false);
            // The label dialog is a child of this one, and the true tells it to close its parent
            // on Cancel. open() does not block, so the coroutine ends right after it, and
            // WA_DeleteOnClose frees the label dialog once it is closed.
            auto *print = new PrintSkuAlertDialog(m_store, updated.labelSku(), true, *m_context, this);
            print->setAttribute(Qt::WA_DeleteOnClose);
            print->open();
            co_return;
        }
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        handleError(error);
    }
    if (self)
        setBusy(false);
}

} // namespace pos
