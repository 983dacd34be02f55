/*
 * Two dialogs that end a stock-take, one by cancelling it with a reason, the other by completing
 * or troubleshooting it with a note. Each adds a text field and two buttons to the staff
 * confirmation base, and its action button starts a coroutine that checks the text, then the staff
 * member and PIN, then calls the backend. A success runs the done operation and closes the dialog;
 * a refusal shows the backend's message and leaves the dialog open.
 */
#include "screen/reconciliation/alert/cancel_reconciliation_alert_dialog.h"

#include "platform/platform_helpers.h"
#include "util/api/posting.h"
#include "util/api/stock_api.h"
#include "util/toast.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace pos {

namespace {

QPlainTextEdit *threeLineField(const QString &objectName, QWidget *parent)
{
    auto *field = new QPlainTextEdit(parent);
    field->setObjectName(objectName);
    const int line = field->fontMetrics().lineSpacing();
    // The height follows the field's font: a line spacing of 17 pixels gives 17 * 3 + 16 = 67. It
    // is fixed, so longer text scrolls instead of stretching the dialog.
    field->setFixedHeight(line * 3 + 16);
    return field;
}

} // namespace

CancelReconciliationAlertDialog::CancelReconciliationAlertDialog(StoreModel store, ReconciliationModel reconciliation,
                                                                 std::function<void()> done, QWidget *parent)
    : StaffConfirmationDialog(std::move(store), QStringLiteral("Please fill out all fields to cancel stock take !"),
                              std::move(done), parent)
    , m_reconciliation(std::move(reconciliation))
{
    setObjectName(QStringLiteral("CancelReconciliationAlertDialog"));
    body()->addWidget(new QLabel(
        QStringLiteral("What is the reason for cancelling stock taking right now (For future reference) ?"), this));
    m_reason = threeLineField(QStringLiteral("reasonField"), this);
    body()->addWidget(m_reason);
    _buildCalcButton(
        QStringLiteral("Cancel"), [this] { reject(); }, false);
    // The click does not wait for the task: the coroutine runs up to its first suspension inside
    // the click and is resumed later from the event loop.
    m_actionButton = _buildCalcButton(
        QStringLiteral("Cancel Stock Take"), [this] { cancelStockTake(); }, true);
}

// Each refused check clears the busy state before returning, because the dialog stays open for
// correction.
QCoro::Task<void> CancelReconciliationAlertDialog::cancelStockTake()
{
    setBusy(true);
    const QString reason = m_reason->toPlainText();
    // A reason of blanks only says nothing.
    if (reason.trimmed().isEmpty()) {
        toast(QStringLiteral("Please provide cancel reason !"));
        setBusy(false);
        co_return;
    }
    if (!checkStaffAndPin()) {
        setBusy(false);
        co_return;
    }
    // Taken before the request because the dialog can be destroyed while the coroutine waits. The
    // pointer then turns null, so it is tested before any member is touched again. It stands
    // outside the try block so that the handler can test it too.
    QPointer<CancelReconciliationAlertDialog> self(this);
    try {
        const ApiResponse response =
            co_await api::cancelReconciliation(reason, selectedStaffId(), m_reconciliation, pin());
        if (!self)
            co_return;
        if (response.isSuccess()) {
            toast(QStringLiteral("Reconciliation Task Cancelled Successfully !"), 3, true);
            // The done operation is the caller's code and may destroy the dialog, so the pointer
            // is tested once more before accept().
            runDone();
            if (self)
                accept();
            co_return;
        }
        toast(response.message);
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        handleError(error);
    }
    if (self)
        setBusy(false);
}

// The base class is constructed before m_troubleshoot, so the heading has to be built from the
// parameter. With the flag set it asks to "troubleshoot stock take", otherwise to "complete stock
// take".
MarkReconciliationCompleteAlertDialog::MarkReconciliationCompleteAlertDialog(StoreModel store,
                                                                             ReconciliationModel reconciliation,
                                                                             std::function<void()> done,
                                                                             bool troubleshoot, QWidget *parent)
    : StaffConfirmationDialog(std::move(store),
                              QStringLiteral("Please fill out all fields to %1 stock take !")
                                  .arg(troubleshoot ? QStringLiteral("troubleshoot") : QStringLiteral("complete")),
                              std::move(done), parent)
    , m_reconciliation(std::move(reconciliation))
    , m_troubleshoot(troubleshoot)
{
    setObjectName(QStringLiteral("MarkReconciliationCompleteAlertDialog"));
    body()->addWidget(
        new QLabel(QStringLiteral("Leave a note before %1 stock take (For future reference)")
                       .arg(troubleshoot ? QStringLiteral("troubleshooting") : QStringLiteral("completing")),
                   this));
    m_note = threeLineField(QStringLiteral("noteField"), this);
    body()->addWidget(m_note);
    _buildCalcButton(
        QStringLiteral("Cancel"), [this] { reject(); }, false);
    m_actionButton = _buildCalcButton(
        troubleshoot ? QStringLiteral("Troubleshoot Stock Take") : QStringLiteral("Mark as Complete"),
        [this] { markComplete(); }, true);
}

QCoro::Task<void> MarkReconciliationCompleteAlertDialog::markComplete()
{
    setBusy(true);
    const QString note = m_note->toPlainText();
    if (note.trimmed().isEmpty()) {
        toast(m_troubleshoot ? QStringLiteral("Please provide troubleshoot note !")
                             : QStringLiteral("Please provide completion note !"));
        setBusy(false);
        co_return;
    }
    if (!checkStaffAndPin()) {
        setBusy(false);
        co_return;
    }
    QPointer<MarkReconciliationCompleteAlertDialog> self(this);
    try {
        // The stock-take's finish is a posting: a lost answer is resolved under its key, so it is finished once.
        const bool troubleshoot = m_troubleshoot;
        // The request lambda captures by reference, so it is given locals of this coroutine, which
        // live until the coroutine ends, rather than members that vanish with the dialog.
        const QString staffId = selectedStaffId();
        const QString staffPin = pin();
        const ReconciliationModel reconciliation = m_reconciliation;
        // The identity is made from the action name and the stock-take's id, for example
        // stockTakeFinish and r1. Staff, note and PIN are not part of it, so a second press with a
        // corrected note keeps the same identity, while troubleshooting uses another name.
        QCoro::Task<ApiResponse> posting = api::postExactlyOnce(
            api::postingIdentity(
                {troubleshoot ? QStringLiteral("stockTakeTroubleshoot") : QStringLiteral("stockTakeFinish"),
                 reconciliation.id}),
            [&] {
                return troubleshoot ? api::troubleshootReconciliation(staffId, note, reconciliation, staffPin)
                                    : api::completeReconciliation(staffId, note, reconciliation, staffPin);
            },
            [] { toast(api::answerLostText()); });
        const ApiResponse response = co_await std::move(posting);
        if (!self)
            co_return;
        if (response.isSuccess()) {
            toast(m_troubleshoot ? QStringLiteral("Reconciliation troubleshoot completed successfully !")
                                 : QStringLiteral("Reconciliation task completed successfully !"),
                  3, true);
            runDone();
            if (self)
                accept();
            co_return;
        }
        toast(response.message);
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        handleError(error);
    }
    if (self)
        setBusy(false);
}

} // namespace pos
