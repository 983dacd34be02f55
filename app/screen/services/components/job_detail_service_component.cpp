/*
 * Shows one job in a panel and runs the actions on it: technicians, status, price, invoice,
 * checkout and cancellation. build() makes the whole content from the current members, and
 * setJob() and runCheckout() call it again instead of changing single labels. The actions that
 * change the job do not write to m_job; the panel shows a change once setJob() hands it the new
 * job. Requests run as coroutines, and those that use the panel after an await first check a
 * QPointer, because the panel can be deleted meanwhile.
 */
#include "screen/services/components/job_detail_service_component.h"

#include "bloc/cart_bloc.h"
#include "custom_alert_dialog/custom_alert_dialog.h"
#include "model/cart.h"
#include "model/json.h"
#include "model/json_value.h"
#include "model/sales_model_api.h"
#include "print/job_documents.h"
#include "route/app_router.h"
#include "route/navigator.h"
#include "route/pages/invoice_view_pages.h"
#include "route/route_paths.h"
#include "screen/services/alert_dialog/job_dialogs.h"
#include "util/api/business_api.h"
#include "util/api/checkout_api.h"
#include "util/api/invoice_api.h"
#include "util/api/job_api.h"
#include "util/clock.h"
#include "util/money.h"
#include "util/person_name.h"
#include "util/string_extensions.h"
#include "util/toast.h"
#include "widget/busy_indicator.h"
#include "widget/cart_action_buttons/cart_action_buttons.h"
#include "widget/job/job_icons.h"
#include "widget/job/job_rules.h"
#include "widget/pickers/job_search_alert_dialogs.h"
#include "widget/responsive_breakpoints.h"
#include "widget/tiles/flow_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace pos {

namespace {

// The text can be selected with the mouse, so a serial number or phone number can be copied from
// the panel. An object name is set only when one is given.
QLabel *line(const QString &text, QWidget *parent, const QString &name = QString())
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}

// Goes through line(), so bold text wraps and can be selected in the same way. The size is in
// pixels, not points.
QLabel *bold(const QString &text, int pixelSize, QWidget *parent, const QString &name = QString())
{
    QLabel *label = line(text, parent, name);
    QFont font = label->font();
    font.setBold(true);
    font.setPixelSize(pixelSize);
    label->setFont(font);
    return label;
}

// Gives the "#rrggbb" form that style sheets read, without the alpha part: QColor(0x21, 0x96,
// 0xf3) becomes "#2196f3".
QString hex(const QColor &color)
{
    return color.name(QColor::HexRgb);
}

} // namespace

// Only the address of `context` is kept, so the caller's object must outlive the panel. m_column
// is made once and stays; build() replaces the widget inside it.
JobDetailServiceComponent::JobDetailServiceComponent(JobModel job, StoreModel store, StaffModel staff,
                                                     std::optional<StaffModel> creator, TerminalModel terminal,
                                                     bool allowCheckout, std::optional<CustomerModel> customer,
                                                     const ScreenContext &context, QWidget *parent)
    : QWidget(parent)
    , m_job(std::move(job))
    , m_store(std::move(store))
    , m_staff(std::move(staff))
    , m_creator(std::move(creator))
    , m_terminal(std::move(terminal))
    , m_allowCheckout(allowCheckout)
    , m_customer(std::move(customer))
    , m_context(&context)
{
    setObjectName(QStringLiteral("jobDetailServiceComponent"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    build();
}

// Rebuilds everything, so the scroll position starts over and each technician's record is
// requested again. m_checkingOut is left alone, so a running checkout keeps its busy indicator.
void JobDetailServiceComponent::setJob(const JobModel &job)
{
    m_job = job;
    build();
}

void JobDetailServiceComponent::build()
{
    // The old content is hidden at once but deleted later, because build() can be running inside a
    // click on one of its own buttons: the checkout button leads through checkout() and
    // runCheckout() to here. Deleting it directly would destroy the button while its signal is
    // still being delivered.
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = new QWidget(this);
    auto *outer = new QVBoxLayout(m_content);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(m_content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *page = new QWidget;
    auto *pageColumn = new QVBoxLayout(page);
    auto *box = new QFrame(page);
    box->setObjectName(QStringLiteral("jobDetailBox"));
    box->setStyleSheet(QStringLiteral("QFrame#jobDetailBox { border: 1px solid #bdbdbd; border-radius: 6px; }"));
    auto *column = new QVBoxLayout(box);
    column->setSpacing(8);
    // A job without a status is treated as one with an empty status, here and in the rule checks
    // below.
    const QString status = m_job.status.value_or(QString());
    // Decides whether the price and checkout buttons are built at all.
    const bool closed = jobIsClosed(status);

    QLabel *description = bold(m_job.job, 24, box, QStringLiteral("jobDescription"));
    // At most three lines and 4 spare pixels: a line spacing of 28 gives 3 * 28 + 4 = 88. Longer
    // descriptions are cut off.
    description->setMaximumHeight(description->fontMetrics().lineSpacing() * 3 + 4);
    column->addWidget(description);
    column->addWidget(line(QStringLiteral("Date Booked in - ") + jobDateTimeText(m_job.createdOn), box,
                           QStringLiteral("jobBookedIn")));
    QLabel *due = line(QStringLiteral("Estimated Completion Date & Time - ") +
                           jobDateTimeText(m_job.estimatedDateOfCompletion, QStringLiteral("  ")),
                       box, QStringLiteral("jobEstimatedCompletion"));
    due->setStyleSheet(QStringLiteral("color: #757575;"));
    column->addWidget(due);

    // Read once and used for the text and both colours, so the card cannot mix two moments. A
    // clock supplied by the context goes before the system's.
    const qint64 now = m_context->nowMs ? m_context->nowMs() : Clock::nowMs();
    QLabel *dueCard = bold(jobDueCardText(m_job, now), 14, box, QStringLiteral("jobDueCard"));
    dueCard->setWordWrap(false);
    // The flag picks the colour: true gives the background, false the text on it.
    dueCard->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 6px; padding: 6px 10px;")
                               .arg(hex(getJobETAColor(m_job, true, now)), hex(getJobETAColor(m_job, false, now))));
    // Aligned left, so the coloured card is only as wide as its text instead of filling the
    // column.
    column->addWidget(dueCard, 0, Qt::AlignLeft);
    column->addWidget(line(QStringLiteral("Job Type - ") + capitalizeFirstChar(m_job.type.value_or(QString())), box,
                           QStringLiteral("jobType")));
    // The device and the money taken in with it, as the job's quote prints them: the counter needs both when the
    // customer comes back.
    column->addWidget(line(QStringLiteral("IMEI / SN - ") + m_job.serialNumber.value_or(QString()), box,
                           QStringLiteral("jobSerialNumber")));
    // An advance of 0 leaves the whole line out.
    if (m_job.advance > 0) {
        column->addWidget(line(QStringLiteral("Deposit (") + m_job.advancePaymentMethod.value_or(QString()) +
                                   QStringLiteral(") - ") +
                                   moneyWithSymbol(m_store.currencySymbol, m_job.advance, m_store.decimal),
                               box, QStringLiteral("jobDeposit")));
    }

    auto *quoteRow = new QHBoxLayout;
    QLabel *quoteLabel = line(QStringLiteral("Estimated Quote (Not Final) - "), box);
    quoteLabel->setWordWrap(false);
    quoteRow->addWidget(quoteLabel);
    quoteRow->addWidget(bold(moneyWithSymbol(m_store.currencySymbol, m_job.estimatedCostForService, m_store.decimal),
                             20, box, QStringLiteral("jobQuote")));
    // updatePrice() does not check the status itself, so leaving out this button is what keeps a
    // closed job's price from being changed here.
    if (!closed) {
        auto *price = new QPushButton(QStringLiteral("Update Price"), box);
        price->setObjectName(QStringLiteral("updatePrice"));
        price->setStyleSheet(QStringLiteral("QPushButton { background: #2196f3; color: white; border-radius: 5px; "
                                            "padding: 6px 12px; }"));
        connect(price, &QPushButton::clicked, this, &JobDetailServiceComponent::updatePrice);
        quoteRow->addWidget(price);
    }
    quoteRow->addStretch();
    column->addLayout(quoteRow);

    auto *statusRow = new QHBoxLayout;
    QLabel *statusLabel = line(QStringLiteral("Status -"), box);
    statusLabel->setWordWrap(false);
    statusRow->addWidget(statusLabel);
    QLabel *statusCard = line(decodeJobStatus(status), box, QStringLiteral("jobStatusCard"));
    statusCard->setStyleSheet(
        QStringLiteral("background: #448aff; color: white; border-radius: 4px; padding: 4px 8px;"));
    statusRow->addWidget(statusCard);
    // Compared with "completed", which is not the "jobCompleted" that the status dialog offers: a
    // job set to "Job Completed" there gets no invoice button from this test.
    if (status == QLatin1String("completed")) {
        auto *invoice = new QPushButton(QStringLiteral("View Invoice"), box);
        invoice->setObjectName(QStringLiteral("viewInvoice"));
        invoice->setFlat(true);
        connect(invoice, &QPushButton::clicked, this, &JobDetailServiceComponent::viewInvoice);
        statusRow->addWidget(invoice);
    }
    statusRow->addStretch();
    column->addLayout(statusRow);

    // A missing list and an empty one both give the bare "Job Assigned - " line.
    const QStringList technicians = m_job.jobAssignedTo.value_or(QStringList());
    if (technicians.isEmpty()) {
        column->addWidget(line(QStringLiteral("Job Assigned - "), box, QStringLiteral("jobAssigned")));
    } else {
        auto *assigned = new QWidget(box);
        auto *chips = new FlowLayout(assigned, 6, 6);
        chips->addWidget(line(QStringLiteral("Job Assigned -"), assigned, QStringLiteral("jobAssigned")));
        // Each chip takes its place now and fills itself when its own request answers, so the
        // chips keep the list's order whatever order the answers come in.
        for (const QString &id : technicians)
            chips->addWidget(buildStaffChip(id, assigned));
        column->addWidget(assigned);
    }
    // An unknown creator leaves the text after the dash empty; the customer lines below do the
    // same without a customer.
    column->addWidget(line(QStringLiteral("Job Created by - ") + (m_creator ? m_creator->name : QString()), box,
                           QStringLiteral("jobCreatedBy")));
    column->addWidget(bold(QStringLiteral("Customer Info"), 16, box));
    column->addWidget(
        line(QStringLiteral("Customer Name - ") +
                 (m_customer ? personName(m_customer->name, m_customer->firstName, m_customer->lastName) : QString()),
             box, QStringLiteral("customerName")));
    column->addWidget(
        line(QStringLiteral("Customer Telephone Number - ") + (m_customer ? m_customer->phone : QString()), box,
             QStringLiteral("customerPhone")));
    column->addWidget(line(QStringLiteral("Customer Email Address - ") + (m_customer ? m_customer->email : QString()),
                           box, QStringLiteral("customerEmail")));
    pageColumn->addWidget(box);
    pageColumn->addStretch();
    scroll->setWidget(page);
    outer->addWidget(scroll, 1);

    // The action row.
    auto *actions = new QWidget(m_content);
    actions->setObjectName(QStringLiteral("jobActions"));
    const bool small = ResponsiveBreakpoints::of(this).smallerOrEqualTo(QStringLiteral("TABLET"));
    actions->setFixedHeight(small ? 80 : 100);
    auto *row = new QHBoxLayout(actions);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    // Assign, status and cancel are offered for closed jobs too; their handlers ask the job rules
    // and toast the refusal.
    row->addWidget(new AssignTechnicianButton([this] { assignTechnician(); }, 1, actions), 1);
    row->addWidget(new UpdateJobStatusButton([this] { updateStatus(); }, 1, actions), 1);
    // The indicator takes the button's place during a checkout, so the button cannot be pressed
    // twice. A closed job, or a panel that does not allow checkout, gets neither.
    if (m_allowCheckout && !closed) {
        if (m_checkingOut) {
            auto *busy = new BusyIndicator(36, QColor(), actions);
            busy->setObjectName(QStringLiteral("checkoutBusy"));
            row->addWidget(busy, 1, Qt::AlignCenter);
        } else {
            row->addWidget(new CheckoutCartButton([this] { checkout(); }, 1, actions), 1);
        }
    }
    row->addWidget(new CancelJobButton([this] { cancelJob(); }, 1, actions), 1);
    outer->addWidget(actions);
    m_column->addWidget(m_content);
}

// Returns an empty, hidden frame without waiting for the staff record; loadChip() fills and shows
// it later.
QWidget *JobDetailServiceComponent::buildStaffChip(const QString &staffId, QWidget *parent)
{
    auto *chip = new QFrame(parent);
    chip->setObjectName(QStringLiteral("technicianChip"));
    chip->setProperty("staffId", staffId);
    chip->hide();
    loadChip(staffId, chip);
    return chip;
}

// The chip comes as a QPointer because a rebuild can delete it while the panel lives on. The id is
// a copy, as the caller's list may be gone by the time it is needed.
QCoro::Task<void> JobDetailServiceComponent::loadChip(QString staffId, QPointer<QWidget> chip)
{
    QPointer<JobDetailServiceComponent> self(this);
    std::optional<StaffModel> technician;
    try {
        const ApiResponse response = co_await api::getStaffByID(staffId);
        if (response.isSuccess())
            technician = StaffModel::fromJson(response.data.get());
    } catch (const std::exception &) {
        // A chip whose record cannot be had stays empty.
    }
    // Panel, chip and record are all needed from here on. Without the record the chip stays hidden
    // and takes no part in the row.
    if (!self || !chip || !technician)
        co_return;
    chip->setStyleSheet(QStringLiteral("QFrame#technicianChip { background: #2196f3; border-radius: 14px; }"));
    auto *row = new QHBoxLayout(chip);
    row->setContentsMargins(10, 4, 6, 4);
    auto *text = new QLabel(technician->name + QStringLiteral(" (") + technician->role + QLatin1Char(')'), chip);
    text->setObjectName(QStringLiteral("technicianChipText"));
    text->setStyleSheet(QStringLiteral("color: white;"));
    row->addWidget(text);
    if (!jobIsClosed(m_job.status.value_or(QString()))) {
        auto *remove = new QToolButton(chip);
        remove->setObjectName(QStringLiteral("removeTechnician"));
        remove->setText(QStringLiteral("✕"));
        remove->setAutoRaise(true);
        remove->setStyleSheet(QStringLiteral("color: white;"));
        // The click comes long after this coroutine has ended, so the handler needs its own copy
        // of the record.
        const StaffModel chosen = *technician;
        connect(remove, &QToolButton::clicked, this, [this, chosen] {
            // The buttons are made before the dialog they close, so they share this holder, which
            // is filled once the dialog exists. The QPointer in it turns null when the dialog is
            // deleted, which makes a late press harmless.
            auto holder = std::make_shared<QPointer<CustomAlertDialog>>();
            CustomAlertDialogButtons buttons;
            buttons.push_back(std::make_shared<CancelAlertDialogButton>([holder] {
                if (*holder)
                    (*holder)->closeWithoutValue();
            }));
            // The dialog belongs to the window and can outlive this panel, so "Yes" checks the
            // panel before using it.
            QPointer<JobDetailServiceComponent> panel(this);
            buttons.push_back(std::make_shared<AlertDialogCustomButton>(
                QStringLiteral("Yes"),
                [holder, panel, chosen] {
                    // The question is closed first; the request then runs without it and reports
                    // by toast.
                    if (*holder)
                        (*holder)->closeWithoutValue();
                    if (panel)
                        panel->runRemove(chosen);
                },
                jobIcon(JobIcon::remove, Qt::white), QColor(0xF4, 0x43, 0x36)));
            auto *dialog = new CustomAlertDialog(
                std::move(buttons), QStringLiteral("Are you sure you want to\nremove this staff from current job ?"),
                QStringLiteral("Please choose an option"), nullptr, QColor(0xF4, 0x43, 0x36),
                jobIcon(JobIcon::remove, Qt::white), {}, false, window());
            dialog->setObjectName(QStringLiteral("removeTechnicianDialog"));
            *holder = dialog;
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->open();
        });
        row->addWidget(remove);
    }
    // Shown only now, with its text and button in place, so no empty chip flashes up.
    chip->show();
}

// The rule is asked at the press with the current job, so the dialog does not open for a status
// that may not be changed.
void JobDetailServiceComponent::updateStatus()
{
    if (const std::optional<QString> refusal = jobStatusUpdateRefusal(m_job.status.value_or(QString()))) {
        toast(*refusal);
        return;
    }
    // The window is the parent, not m_content, so a rebuild does not delete an open dialog. The
    // dialog deletes itself on closing, and its result is not read here.
    auto *dialog = new ChangeJobStatusAlertDialog(m_job, m_staff, m_terminal, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void JobDetailServiceComponent::cancelJob()
{
    if (const std::optional<QString> refusal = jobCancelRefusal(m_job.status.value_or(QString()))) {
        toast(*refusal);
        return;
    }
    // The window passed as parent also sets the size: this dialog opens at half of it.
    auto *dialog = new JobCancelAlertDialog(m_job, m_staff, m_terminal, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

// Has no refusal of its own: the button that leads here exists only while the job is open.
void JobDetailServiceComponent::updatePrice()
{
    auto *dialog = new UpdateEstimateCostAlertDialog(m_job, m_staff, m_terminal, m_store, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

// Refuses before the staff picker opens, so nobody chooses a technician for nothing.
void JobDetailServiceComponent::assignTechnician()
{
    if (const std::optional<QString> refusal = jobAssignRefusal(m_job.status.value_or(QString()))) {
        toast(*refusal);
        return;
    }
    runAssign();
}

QCoro::Task<void> JobDetailServiceComponent::runAssign()
{
    QPointer<JobDetailServiceComponent> self(this);
    try {
        const std::optional<StaffModel> chosen = co_await job::StaffSearchAlertDialog::pick(this, m_store);
        // An empty choice ends quietly, with no toast and no request.
        if (!self || !chosen)
            co_return;
        // m_job is read after the picker has closed, so a job set by setJob() in the meantime is
        // the one that is sent.
        const ApiResponse response = co_await api::putJobStaffAssign(m_job, m_staff, *chosen, m_terminal);
        if (response.isSuccess())
            toast(QStringLiteral("Staff assigned to current job !"), 3, true);
        else
            toast(response.message);
    } catch (const std::exception &error) {
        toast(QString::fromUtf8(error.what()));
    }
}

// Nothing of the panel is used after the await, so no QPointer is needed. The technician is a
// copy, independent of the dialog that started this.
QCoro::Task<void> JobDetailServiceComponent::runRemove(StaffModel technician)
{
    try {
        const ApiResponse response = co_await api::putRemoveJobStaffAssign(m_job, m_staff, technician, m_terminal);
        if (response.isSuccess())
            toast(QStringLiteral("Staff removed from current job !"), 3, true);
        else
            toast(response.message);
    } catch (const std::exception &error) {
        toast(QString::fromUtf8(error.what()));
    }
}

void JobDetailServiceComponent::viewInvoice()
{
    runViewInvoice();
}

QCoro::Task<void> JobDetailServiceComponent::runViewInvoice()
{
    QPointer<JobDetailServiceComponent> self(this);
    try {
        // Thrown inside the try, so a job without an invoice ends in a toast just as a failed
        // request does.
        if (!m_job.invoice || m_job.invoice->isEmpty())
            throw std::runtime_error("This job has no invoice");
        const ApiResponse response = co_await api::getInvoiceDetailById(*m_job.invoice);
        if (!self)
            co_return;
        if (!response.isSuccess()) {
            toast(response.message);
            co_return;
        }
        const SalesModelAPI bundle = SalesModelAPI::fromValue(response.data);
        // Covers both a page that is not registered and one registered without a function; calling
        // either would fail.
        if (!findPage(*m_context, pages::salesInvoiceView) || !*findPage(*m_context, pages::salesInvoiceView))
            throw std::runtime_error("The invoice view is not available");
        QWidget *view = (*findPage(*m_context, pages::salesInvoiceView))(bundle.invoice, m_store);
        // A page that returns no view opens nothing and says nothing.
        if (view)
            co_await Navigator::openScreen(this, view);
    } catch (const std::exception &error) {
        toast(QString::fromUtf8(error.what()));
    }
}

// The flag, not the button, is the real guard: it also stops a second call that arrives before the
// rebuilt row is on screen.
void JobDetailServiceComponent::checkout()
{
    if (m_checkingOut)
        return;
    runCheckout();
}

QCoro::Task<void> JobDetailServiceComponent::runCheckout()
{
    QPointer<JobDetailServiceComponent> self(this);
    // Set before build(), which reads it to choose between the button and the indicator.
    m_checkingOut = true;
    build();
    try {
        // A job without technicians is not checked out. The toast is the only effect, and the code
        // runs on to the end, where the button comes back.
        if (m_job.jobAssignedTo.value_or(QStringList()).isEmpty()) {
            toast(QStringLiteral("Assign atleast one staff to job before checking out !"));
        } else {
            const ApiResponse response = co_await api::getJobCart(m_job.id);
            if (!self)
                co_return;
            if (!response.isSuccess()) {
                // A refused cart says why.
                toast(response.message);
            } else {
                const CartModel cart = CartModel::fromJson(response.data.get());
                if (!m_context->cartBloc)
                    throw std::runtime_error("No cart owner");
                // The cart is filled before the sales screen is made, so the job's items are in
                // place when that screen is created.
                m_context->cartBloc->updateJobCartWithAPIcart(cart);
                QWidget *sales = m_context->router ? m_context->router->makeScreen(paths::repairJobCheckout) : nullptr;
                if (!sales)
                    throw std::runtime_error("The sales screen is not available");
                // The panel stays in its busy state until this await ends.
                co_await Navigator::openScreen(this, sales);
            }
        }
    } catch (const std::exception &error) {
        toast(QString::fromUtf8(error.what()));
    }
    // Reached after success, refusal and exception alike, so every path on which the panel still
    // exists clears the flag and brings the button back.
    if (!self)
        co_return;
    m_checkingOut = false;
    build();
}

} // namespace pos
