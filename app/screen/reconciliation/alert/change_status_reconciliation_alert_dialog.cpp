/*
 * Builds the dialog that corrects the status of one stock-take line, and the line summary that
 * heads it. The choice in the action box is kept in m_chosenAction; the action button asks a
 * question about it and then starts the matching coroutine. That coroutine checks its input, staff
 * member and PIN, sends the request, and on success runs the done operation and closes the dialog.
 */
#include "screen/reconciliation/alert/change_status_reconciliation_alert_dialog.h"

#include "platform/platform_helpers.h"
#include "util/api/stock_api.h"
#include "util/toast.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace pos {

// Puts the name and SKU at the left and two right-aligned counts at the right; the stretch of 1
// gives spare width to the left side. The widgets belong to the summary and the summary to parent,
// so a caller that passes a parent frees nothing.
QWidget *reconciliationLineSummary(const ReconciliationItemModel &line, QWidget *parent)
{
    auto *summary = new QWidget(parent);
    summary->setObjectName(QStringLiteral("lineSummary"));
    auto *row = new QHBoxLayout(summary);
    auto *left = new QVBoxLayout;
    auto *name = new QLabel(line.name, summary);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    left->addWidget(name);
    left->addWidget(new QLabel(QStringLiteral("SKU : ") + line.sku.toUpper(), summary));
    row->addLayout(left, 1);
    auto *right = new QVBoxLayout;
    auto *stock = new QLabel(QStringLiteral("Quantity in Stock : ") + QString::number(line.quantityInStock), summary);
    stock->setAlignment(Qt::AlignRight);
    auto *scanned = new QLabel(QStringLiteral("Quantity Scanned : ") + QString::number(line.quantityScanned), summary);
    scanned->setAlignment(Qt::AlignRight);
    right->addWidget(stock);
    right->addWidget(scanned);
    row->addLayout(right);
    return summary;
}

ChangeStatusReconciliationAlertDialog::ChangeStatusReconciliationAlertDialog(StoreModel store,
                                                                             ReconciliationItemModel line,
                                                                             std::function<void()> done,
                                                                             QWidget *parent)
    : StaffConfirmationDialog(std::move(store),
                              QStringLiteral("Please stop all other reconciliation scan and other non reconciliation "
                                             "actions such as sales, purchases ... before continuing !"),
                              std::move(done), parent)
    , m_line(std::move(line))
{
    setObjectName(QStringLiteral("ChangeStatusReconciliationAlertDialog"));
    top()->addWidget(reconciliationLineSummary(m_line, this));
    auto *grid = new QGridLayout;
    m_quantityLabel = new QLabel(QStringLiteral("What is the number of quantity for changing status ?"), this);
    grid->addWidget(m_quantityLabel, 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Choose Action"), this), 0, 1);
    m_quantity = new QLineEdit(QStringLiteral("1"), this);
    m_quantity->setObjectName(QStringLiteral("quantityField"));
    // This is a hint for on-screen keyboards; it does not stop other text from being typed or
    // pasted, so moveLostToFound() checks the text itself.
    m_quantity->setInputMethodHints(Qt::ImhDigitsOnly);
    m_quantity->setMinimumHeight(40);
    grid->addWidget(m_quantity, 1, 0);
    m_action = new QComboBox(this);
    m_action->setObjectName(QStringLiteral("actionBox"));
    m_action->setPlaceholderText(QStringLiteral("Action to Perform"));
    // The second text is the item's data and the value the code compares; the first is only shown.
    // A new action needs its data value handled in changeStatus() as well.
    m_action->addItem(QStringLiteral("Lost to Found"), QStringLiteral("lost to found"));
    m_action->setMinimumHeight(40);
    // activated is sent for a user's choice, not for changes made by code. Until such a choice
    // m_chosenAction keeps its starting value, lost to found, for which the quantity field is
    // already visible.
    connect(m_action, &QComboBox::activated, this, [this](int index) {
        m_chosenAction = m_action->itemData(index).toString();
        const bool quantity = m_chosenAction == QLatin1String("lost to found");
        m_quantity->setVisible(quantity);
        m_quantityLabel->setVisible(quantity);
    });
    grid->addWidget(m_action, 1, 1);
    body()->addLayout(grid);

    _buildCalcButton(
        QStringLiteral("Cancel"), [this] { reject(); }, false);
    m_actionButton = _buildCalcButton(
        QStringLiteral("Change Status"), [this] { changeStatus(); }, true);
}

QCoro::Task<void> ChangeStatusReconciliationAlertDialog::changeStatus()
{
    QPointer<ChangeStatusReconciliationAlertDialog> self(this);
    const bool lostToFound = m_chosenAction == QLatin1String("lost to found");
    const bool yes = co_await askReconciliationQuestion(
        this,
        lostToFound ? QStringLiteral("Are you sure you want to move this from lost to found ?")
                    : QStringLiteral("Are you sure you want to mark as lost ?"),
        QStringLiteral("Please choose an action !"), QStringLiteral("changeStatusQuestion"));
    // The answer arrives after a wait in which the dialog may have gone, so self is tested before
    // m_chosenAction is read again.
    if (!yes || !self)
        co_return;
    // The tasks are started without being awaited: each takes its own QPointer and handles the
    // busy state, so nothing is left to do here afterwards.
    if (m_chosenAction == QLatin1String("lost to found"))
        moveLostToFound();
    else if (m_chosenAction == QLatin1String("mark as lost"))
        markAsPermanentlyLost();
    else
        toast(QStringLiteral("Implementation pending !"));
}

QCoro::Task<void> ChangeStatusReconciliationAlertDialog::moveLostToFound()
{
    QPointer<ChangeStatusReconciliationAlertDialog> self(this);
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
    // The refusal is the text to show; an empty one means the quantity is accepted, with the
    // number left in quantity for the request. A bad number is reported only once staff and PIN
    // have passed.
    if (const QString refusal = quantityRefusal(quantityText, quantity); !refusal.isEmpty()) {
        toast(refusal);
        setBusy(false);
        co_return;
    }
    try {
        const ApiResponse response =
            co_await api::moveReconciliationItemFromLostToFound(quantity, m_line, selectedStaffId(), pin());
        if (!self)
            co_return;
        if (response.isSuccess()) {
            // The done operation runs before closing and may itself delete the dialog, hence the
            // second test of self.
            runDone();
            if (self)
                accept();
            co_return;
        }
        toast(response.message);
    } catch (const std::exception &error) {
        handleError(error);
    }
    if (self)
        setBusy(false);
}

// Takes no quantity: the request names the line as a whole, so only staff and PIN are checked.
QCoro::Task<void> ChangeStatusReconciliationAlertDialog::markAsPermanentlyLost()
{
    QPointer<ChangeStatusReconciliationAlertDialog> self(this);
    setBusy(true);
    if (!checkStaffAndPin()) {
        setBusy(false);
        co_return;
    }
    try {
        const ApiResponse response =
            co_await api::markReconciliationItemPermanentlyLost(m_line, selectedStaffId(), pin());
        if (!self)
            co_return;
        if (response.isSuccess()) {
            runDone();
            if (self)
                accept();
            co_return;
        }
        toast(response.message);
    } catch (const std::exception &error) {
        handleError(error);
    }
    if (self)
        setBusy(false);
}

} // namespace pos
