/*
 * Opens the popup shown once a job exists, offering to print its quote and its label, and closes
 * the screen it was called from. The button callbacks outlive this function, so they hold copies
 * of the records, a guarded session pointer and shared state for the press count and the dialog.
 * Quote printing runs as a coroutine that reports its own failures as a toast.
 */
#include "screen/services/alert_dialog/job_created_alert_dialog.h"

#include "custom_alert_dialog/custom_alert_dialog.h"
#include "print/job_documents.h"
#include "print/printer_transport.h"
#include "provider/authentication.h"
#include "route/navigator.h"
#include "util/api/invoice_api.h"
#include "util/toast.h"
#include "widget/job/job_icons.h"
#include "widget/root_navigator.h"

#include <QPointer>

#include <memory>

namespace pos {

namespace {

// The records are taken by value because the coroutine can still be suspended after the click
// handler has returned.
QCoro::Task<void> printQuote(QPointer<AuthenticationProvider> session, CustomerModel customer, JobModel job,
                             StoreModel store, bool kickDrawer)
{
    try {
        if (!session || !session->terminal())
            throw std::runtime_error("No terminal found in the session");
        // Copied before the first suspension, so the print does not depend on the session staying
        // alive.
        const TerminalModel terminal = *session->terminal();
        // The PDF route needs only the job's id; the drawer flag matters only to the printer
        // route.
        if (printsToPdf(terminal.receiptPrinterType))
            co_await api::openJobQuotePDFLink(job.id);
        else
            co_await printJobQuote(std::move(customer), std::move(job), std::move(store), terminal, kickDrawer);
    } catch (const std::exception &error) {
        toast(QString::fromUtf8(error.what()));
    }
}

} // namespace

CustomAlertDialog *jobCreatedAlertDialog(QWidget *context, CustomerModel customer, JobModel job, StoreModel store,
                                         TerminalModel terminal, AuthenticationProvider *session)
{
    QPointer<AuthenticationProvider> guardedSession(session);
    // The drawer opens for the first quote of a cash deposit only: a second press is a reprint.
    auto quotesPrinted = std::make_shared<int>(0);
    const auto endCustomer = [guardedSession] {
        if (guardedSession)
            guardedSession->clearUsers();
    };
    // The buttons are built before the dialog exists, so they share a holder that is filled after
    // construction. The inner QPointer turns null once the dialog is deleted and does not own it.
    auto dialogHolder = std::make_shared<QPointer<CustomAlertDialog>>();
    CustomAlertDialogButtons buttons;
    buttons.push_back(std::make_shared<CancelAlertDialogButton>([dialogHolder, endCustomer] {
        if (*dialogHolder)
            (*dialogHolder)->closeWithoutValue();
        endCustomer();
    }));
    buttons.push_back(std::make_shared<AlertDialogCustomButton>(
        QStringLiteral("Print Quote"),
        [guardedSession, customer, job, store, quotesPrinted] {
            // Must be worked out before the count is raised: a first press with "Cash" gives true,
            // the next gives false. A job without a payment method compares as an empty string and
            // never kicks.
            const bool kick =
                *quotesPrinted == 0 && job.advancePaymentMethod.value_or(QString()) == QLatin1String("Cash");
            ++*quotesPrinted;
            printQuote(guardedSession, customer, job, store, kick);
        },
        jobIcon(JobIcon::print, Qt::white), QColor(0x21, 0x96, 0xF3)));
    buttons.push_back(std::make_shared<AlertDialogCustomButton>(
        QStringLiteral("Print Label"), [customer, job, terminal] { printJobLabel(customer, job, terminal); },
        jobIcon(JobIcon::label, Qt::white), QColor(0x4C, 0xAF, 0x50)));

    // The root navigator is preferred as parent because the calling screen is closed further down.
    QWidget *over = rootNavigatorKey() ? rootNavigatorKey() : (context ? context->window() : nullptr);
    auto *dialog = new CustomAlertDialog(
        std::move(buttons), QStringLiteral("Job Created Successfully"),
        QStringLiteral("Please print quote for customer and job label and close popup !"), nullptr,
        QColor(0x21, 0x96, 0xF3), jobIcon(JobIcon::construction, Qt::white), endCustomer, false, over);
    dialog->setObjectName(QStringLiteral("jobCreatedAlertDialog"));
    *dialogHolder = dialog;
    // The dialog deletes itself when closed, so a caller keeping the returned pointer needs a
    // QPointer.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Returns at once, unlike exec(), so the calling screen is closed while the popup is already
    // up.
    dialog->open();
    if (context)
        Navigator::closeScreen(context, true);
    return dialog;
}

} // namespace pos
