/*
 * Builds three modal dialogs that each change one job on the server. In each, the confirming
 * button calls a press method, which ignores a press while busy and refuses missing input with a
 * toast. It then starts a coroutine that sets the busy state, awaits the request and either
 * accepts the dialog or toasts the failure and leaves it open for another try. Job, staff and
 * terminal are kept as members from construction, so a dialog sends the ids it was opened with.
 * Each coroutine watches its dialog through a QPointer, because the dialog can be deleted while
 * the request is out.
 */
#include "screen/services/alert_dialog/job_dialogs.h"

#include "custom_alert_dialog/custom_alert_dialog.h"
#include "util/api/job_api.h"
#include "util/helper.h"
#include "util/input_validators/job_input_validator.h"
#include "util/regx.h"
#include "util/toast.h"
#include "widget/busy_indicator.h"
#include "widget/controls/drop_down_widget.h"
#include "widget/controls/text_field_price_prefix.h"
#include "widget/job/job_icons.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace pos {

namespace {

// The label starts without text: the dialogs' setBusy() writes it, so the title always matches the
// busy state.
QLabel *centredTitle(QWidget *parent)
{
    auto *title = new QLabel(parent);
    title->setObjectName(QStringLiteral("dialogTitle"));
    title->setAlignment(Qt::AlignCenter);
    QFont font = title->font();
    font.setBold(true);
    font.setPixelSize(18);
    title->setFont(font);
    return title;
}

// "Cancel" and the confirming button under a dialog's content.
QWidget *actionRow(QDialog *dialog, const QString &confirm, std::function<void()> onConfirm)
{
    auto *row = new QWidget(dialog);
    row->setObjectName(QStringLiteral("dialogActions"));
    auto *layout = new QHBoxLayout(row);
    layout->addStretch();
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), row);
    cancel->setObjectName(QStringLiteral("dialogCancel"));
    cancel->setFlat(true);
    // reject() is virtual, so a dialog that overrides it also decides whether this button may
    // close it.
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    layout->addWidget(cancel);
    auto *ok = new QPushButton(confirm, row);
    ok->setObjectName(QStringLiteral("dialogConfirm"));
    ok->setFlat(true);
    ok->setStyleSheet(QStringLiteral("QPushButton { color: #2196f3; font-weight: bold; }"));
    // The dialog is the connection's context, so the callback, which captures the dialog's `this`,
    // is dropped together with it.
    QObject::connect(ok, &QPushButton::clicked, dialog, std::move(onConfirm));
    layout->addWidget(ok);
    return row;
}

// Page 0 is the content and page 1 the busy indicator; the setBusy() methods switch by these
// numbers, so the order of the two addWidget() calls matters. The stack takes over `content`,
// which is why callers can create it without a parent. Its size hint covers both pages, so
// switching does not make the dialog jump.
QStackedWidget *busyStack(QWidget *content, QWidget *parent)
{
    auto *stack = new QStackedWidget(parent);
    stack->addWidget(content);
    auto *busy = new QWidget(stack);
    auto *layout = new QVBoxLayout(busy);
    layout->addWidget(new BusyIndicator(36, QColor(), busy), 0, Qt::AlignCenter);
    stack->addWidget(busy);
    return stack;
}

} // namespace

// --- status

const QList<QPair<QString, QString>> &ChangeJobStatusAlertDialog::statusChoices()
{
    // The first of each pair is shown, the second is stored as item data and sent. They can
    // differ: "Not Repairable" sends "notServiceable". The list is built on the first call and
    // lives until the program ends, so the returned reference stays valid.
    static const QList<QPair<QString, QString>> choices = {
        {QStringLiteral("On Hold"), QStringLiteral("onHold")},
        {QStringLiteral("In Progress"), QStringLiteral("inProgress")},
        {QStringLiteral("Part Ordered"), QStringLiteral("partOrdered")},
        {QStringLiteral("Job Completed"), QStringLiteral("jobCompleted")},
        {QStringLiteral("Not Repairable"), QStringLiteral("notServiceable")},
        {QStringLiteral("Collected"), QStringLiteral("collected")},
    };
    return choices;
}

// The title, the stack and the action row must all exist before the setBusy(false) near the end,
// which uses all three and gives the title its first text.
ChangeJobStatusAlertDialog::ChangeJobStatusAlertDialog(JobModel job, StaffModel staff, TerminalModel terminal,
                                                       QWidget *parent)
    : QDialog(parent)
    , m_job(std::move(job))
    , m_staff(std::move(staff))
    , m_terminal(std::move(terminal))
{
    setObjectName(QStringLiteral("changeJobStatusAlertDialog"));
    setModal(true);
    setStyleSheet(QStringLiteral("QDialog { background: white; }"));
    auto *column = new QVBoxLayout(this);
    m_title = centredTitle(this);
    column->addWidget(m_title);
    m_status = new QComboBox;
    m_status->setObjectName(QStringLiteral("jobStatusChoice"));
    m_status->setPlaceholderText(QStringLiteral("Select Status"));
    for (const auto &[label, value] : statusChoices())
        m_status->addItem(label, value);
    // No status is preselected: index -1 shows the placeholder, and pressOk() refuses it, so a
    // status nobody picked cannot be sent.
    m_status->setCurrentIndex(-1);
    m_content = busyStack(new DropDownWidget(m_status, QString(), std::nullopt, false, 48), this);
    column->addWidget(m_content);
    m_actions = actionRow(this, QStringLiteral("OK"), [this] { pressOk(); });
    column->addWidget(m_actions);
    setBusy(false);
    resize(380, 200);
}

// QDialog brings Escape, the window's close button and "Cancel" here, so one check covers them
// all. accept() does not pass through, and update() has cleared the flag by then anyway.
void ChangeJobStatusAlertDialog::reject()
{
    // Not closed by a tap outside or Escape while a request runs: "Cancel" is gone then.
    if (!m_busy)
        QDialog::reject();
}

// Keeps flag, title, page and buttons in step. Busy gives "Updating Status", page 1 and no
// buttons; idle gives "Update Status", page 0 and the buttons back.
void ChangeJobStatusAlertDialog::setBusy(bool busy)
{
    m_busy = busy;
    m_title->setText((busy ? QStringLiteral("Updating") : QStringLiteral("Update")) + QStringLiteral(" Status"));
    m_content->setCurrentIndex(busy ? 1 : 0);
    m_actions->setVisible(!busy);
}

void ChangeJobStatusAlertDialog::pressOk()
{
    if (m_busy)
        return;
    if (m_status->currentIndex() < 0) {
        toast(QStringLiteral("Please select a status to updated !"));
        return;
    }
    // The returned task is not awaited: the coroutine runs on by itself and handles its own
    // errors, since no caller is left to catch them.
    update(m_status->currentData().toString());
}

// `status` is taken by value because the coroutine goes on after pressOk() has returned.
QCoro::Task<void> ChangeJobStatusAlertDialog::update(QString status)
{
    QPointer<ChangeJobStatusAlertDialog> self(this);
    setBusy(true);
    try {
        const ApiResponse response = co_await api::putUpdateJobStatus(m_job.id, m_staff.id, status, m_terminal.id);
        // After the await the dialog may be gone, so no member may be touched before this check.
        if (!self)
            co_return;
        // Idle again before the answer is judged: after a refusal the chosen status is still
        // selected and "OK" can be pressed again.
        self->setBusy(false);
        if (response.isSuccess()) {
            toast(QStringLiteral("Job Updated Successfully"), 3, true);
            self->accept();
        } else {
            toast(response.message);
        }
    } catch (const std::exception &error) {
        // The toast needs no dialog, so a failed request is reported even when the dialog has
        // gone; only the busy state depends on `self`.
        toast(QString::fromUtf8(error.what()));
        if (self)
            self->setBusy(false);
    }
}

// --- cancel

JobCancelAlertDialog::JobCancelAlertDialog(JobModel job, StaffModel staff, TerminalModel terminal, QWidget *parent)
    : QDialog(parent)
    , m_job(std::move(job))
    , m_staff(std::move(staff))
    , m_terminal(std::move(terminal))
{
    setObjectName(QStringLiteral("jobCancelAlertDialog"));
    setModal(true);
    auto *column = new QVBoxLayout(this);
    auto *heading = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("Please provide the job cancellation reason"), this);
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
    heading->addWidget(title, 1);
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("cancelDialogClose"));
    close->setText(QStringLiteral("✕"));
    close->setAutoRaise(true);
    // This class keeps QDialog's own reject(), so unlike the other two dialogs it can be closed
    // while its request runs. cancelJob() checks its QPointer for that case.
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    heading->addWidget(close);
    column->addLayout(heading);
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: #e0e0e0;"));
    column->addWidget(divider);
    // The reason field in its square outline, the message icon at its start.
    auto *outline = new QFrame(this);
    outline->setObjectName(QStringLiteral("cancelReasonOutline"));
    // The selector names this one frame. The label and the text field inside are QFrames too and
    // would get the border from a plain QFrame rule.
    outline->setStyleSheet(
        QStringLiteral("QFrame#cancelReasonOutline { border: 1px solid #9e9e9e; background: white; }"));
    auto *fieldRow = new QHBoxLayout(outline);
    fieldRow->setContentsMargins(8, 8, 2, 2);
    fieldRow->setSpacing(6);
    auto *icon = new QLabel(outline);
    icon->setObjectName(QStringLiteral("cancelReasonIcon"));
    icon->setPixmap(jobIcon(JobIcon::message, QColor(0x75, 0x75, 0x75)).pixmap(22, 22));
    icon->setFixedSize(22, 22);
    fieldRow->addWidget(icon, 0, Qt::AlignTop);
    m_reason = new QPlainTextEdit(outline);
    m_reason->setObjectName(QStringLiteral("cancelReason"));
    m_reason->setFrameShape(QFrame::NoFrame);
    // Room for five lines plus 12 pixels: a line spacing of 16 gives 5 * 16 + 12 = 92.
    m_reason->setFixedHeight(m_reason->fontMetrics().lineSpacing() * 5 + 12);
    fieldRow->addWidget(m_reason, 1, Qt::AlignTop);
    column->addWidget(outline);
    m_save = new QPushButton(buttonText(QStringLiteral("Save & Cancel")), this);
    m_save->setObjectName(QStringLiteral("saveAndCancel"));
    m_save->setMinimumHeight(44);
    m_save->setStyleSheet(QStringLiteral("QPushButton { background: #2196f3; color: white; border-radius: 0; }"));
    connect(m_save, &QPushButton::clicked, this, &JobCancelAlertDialog::pressSave);
    column->addWidget(m_save);
    column->addStretch();
    // Half the window each way: 1280 by 800 gives 640 by 400. Without a parent the layout's own
    // size applies.
    if (parent && parent->window()) {
        const QSize area = parent->window()->size();
        resize(area.width() / 2, area.height() / 2);
    }
}

// Only the button's text shows the busy state here. The button stays enabled, so pressSave() has
// to check the flag itself.
void JobCancelAlertDialog::setBusy(bool busy)
{
    m_busy = busy;
    m_save->setText(busy ? QStringLiteral("Cancelling Job...") : buttonText(QStringLiteral("Save & Cancel")));
}

void JobCancelAlertDialog::pressSave()
{
    // A press while the request runs is ignored: one cancellation is sent.
    if (m_busy)
        return;
    const QString reason = m_reason->toPlainText();
    if (reason.isEmpty()) {
        toast(QStringLiteral("Please provide cancellation reason"));
        return;
    }
    cancelJob(reason);
}

// Takes its own copy of the reason, so edits made in the field during the request do not change
// what is sent.
QCoro::Task<void> JobCancelAlertDialog::cancelJob(QString reason)
{
    QPointer<JobCancelAlertDialog> self(this);
    setBusy(true);
    try {
        // The three requests order their arguments differently: the reason is second here, the
        // status is third in its request and the price is last.
        const ApiResponse response = co_await api::putCancelJob(m_job.id, reason, m_staff.id, m_terminal.id);
        if (!self)
            co_return;
        self->setBusy(false);
        if (response.isSuccess()) {
            toast(QStringLiteral("Job Cancelled Successfully"), 3, true);
            self->accept();
        } else {
            toast(response.message);
        }
    } catch (const std::exception &error) {
        // Not left busy: the reason stays for another try.
        toast(QString::fromUtf8(error.what()));
        if (self)
            self->setBusy(false);
    }
}

// --- estimate

UpdateEstimateCostAlertDialog::UpdateEstimateCostAlertDialog(JobModel job, StaffModel staff, TerminalModel terminal,
                                                             std::optional<StoreModel> store, QWidget *parent)
    : QDialog(parent)
    , m_job(std::move(job))
    , m_staff(std::move(staff))
    , m_terminal(std::move(terminal))
{
    setObjectName(QStringLiteral("updateEstimateCostAlertDialog"));
    setModal(true);
    setStyleSheet(QStringLiteral("QDialog { background: white; }"));
    auto *column = new QVBoxLayout(this);
    m_title = centredTitle(this);
    column->addWidget(m_title);
    // Created without a parent: busyStack() puts it on page 0 and the stack owns it from then on.
    auto *field = new QWidget;
    auto *fieldColumn = new QVBoxLayout(field);
    fieldColumn->setContentsMargins(0, 0, 0, 0);
    fieldColumn->setSpacing(4);
    // The field's label stays over it once a price is typed (the hint inside goes then).
    auto *caption = new QLabel(QStringLiteral("Price"), field);
    caption->setObjectName(QStringLiteral("estimatePriceLabel"));
    caption->setStyleSheet(QStringLiteral("color: #616161; font-size: 12px;"));
    fieldColumn->addWidget(caption);
    auto *row = new QHBoxLayout;
    fieldColumn->addLayout(row);
    // `store` is used only for this prefix and is not kept.
    row->addWidget(new TextFieldPricePrefix(store, field));
    m_price = new QLineEdit(field);
    m_price->setObjectName(QStringLiteral("estimatePrice"));
    m_price->setPlaceholderText(QStringLiteral("Price"));
    m_price->setMinimumHeight(40);
    m_price->setStyleSheet(
        QStringLiteral("QLineEdit { border: 1px solid #9e9e9e; border-radius: 4px; padding: 0 8px; }"));
    // The validator blocks keys that cannot lead to a match, but unfinished text can still stand
    // in the field, so pressUpdate() checks the text again.
    m_price->setValidator(new QRegularExpressionValidator(regx::filterPositiveWholeAndDecimalNumbers(), m_price));
    row->addWidget(m_price, 1);
    m_content = busyStack(field, this);
    column->addWidget(m_content);
    m_actions = actionRow(this, QStringLiteral("Update"), [this] { pressUpdate(); });
    column->addWidget(m_actions);
    setBusy(false);
    resize(380, 200);
}

// Same rule as in the status dialog: no closing while the request runs.
void UpdateEstimateCostAlertDialog::reject()
{
    if (!m_busy)
        QDialog::reject();
}

// Must run after the constructor has made title, stack and action row, as it uses all three.
void UpdateEstimateCostAlertDialog::setBusy(bool busy)
{
    m_busy = busy;
    m_title->setText((busy ? QStringLiteral("Updating") : QStringLiteral("Update")) +
                     QStringLiteral(" Estimated Quote"));
    m_content->setCurrentIndex(busy ? 1 : 0);
    m_actions->setVisible(!busy);
}

void UpdateEstimateCostAlertDialog::pressUpdate()
{
    if (m_busy)
        return;
    // A quote of nothing is refused here, with the intake form's messages: nothing is sent.
    if (const std::optional<QString> refusal = JobInputValidator::estimatedPrice(m_price->text())) {
        toast(*refusal);
        return;
    }
    // Converted only after the check above has passed, so refused text never becomes a number.
    update(convertToDouble(m_price->text()));
}

// The price is already a number here, so the field is not read again after the request has
// started.
QCoro::Task<void> UpdateEstimateCostAlertDialog::update(double price)
{
    QPointer<UpdateEstimateCostAlertDialog> self(this);
    setBusy(true);
    try {
        const ApiResponse response = co_await api::putEstimatedJobCost(m_job.id, m_staff.id, m_terminal.id, price);
        if (!self)
            co_return;
        // Back to the field, with the typed price still in it, before success closes the dialog or
        // a refusal is toasted.
        self->setBusy(false);
        if (response.isSuccess()) {
            toast(QStringLiteral("Estimated Cost Updated Successfully"), 3, true);
            self->accept();
        } else {
            toast(response.message);
        }
    } catch (const std::exception &error) {
        toast(QString::fromUtf8(error.what()));
        if (self)
            self->setBusy(false);
    }
}

} // namespace pos
