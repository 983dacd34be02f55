/*
 * Puts two flat buttons on a job row and prints the job's quote or label when one is pressed. The
 * quote goes through a coroutine that works on its own copies of the widget's models, while the
 * label is printed straight from the members. Both need the job's customer record, except a quote
 * opened as a PDF link, which needs only the job's id.
 */
#include "screen/services/manage_reprint_buttons.h"

#include "print/job_documents.h"
#include "print/printer_transport.h"
#include "provider/authentication.h"
#include "util/api/invoice_api.h"
#include "util/toast.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace pos {

namespace {

// Takes the models by value, so they live in the coroutine's frame and outlast the row widget if
// it is destroyed during an await. The session is held weakly and may be null.
QCoro::Task<void> reprintQuote(QPointer<AuthenticationProvider> session, StoreModel store, JobModel job,
                               TerminalModel terminal)
{
    try {
        if (!session || !session->terminal())
            throw std::runtime_error("No terminal found in the session");
        if (printsToPdf(session->terminal()->receiptPrinterType)) {
            co_await api::openJobQuotePDFLink(job.id);
            co_return;
        }
        if (!job.customerData)
            throw std::runtime_error("The job has no customer record");
        // Copied out first because `job` is moved in the same call, and a reference into it could
        // end up pointing at an emptied record.
        const CustomerModel customer = *job.customerData;
        // A reprint never opens the drawer.
        co_await printJobQuote(customer, std::move(job), std::move(store), std::move(terminal), false);
    } catch (const std::exception &error) {
        // printQuote drops the task, so an error not caught here would reach nobody.
        toast(QString::fromUtf8(error.what()));
    }
}

} // namespace

ManageReprintButtons::ManageReprintButtons(StoreModel store, JobModel job, TerminalModel terminal,
                                           AuthenticationProvider *session, QWidget *parent)
    : QWidget(parent)
    , m_store(std::move(store))
    , m_job(std::move(job))
    , m_terminal(std::move(terminal))
    , m_session(session)
{
    setObjectName(QStringLiteral("manageReprintButtons"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    for (const auto &[text, name] : {std::pair{"Quote", "reprintQuote"}, std::pair{"Label", "reprintLabel"}}) {
        auto *button = new QPushButton(QString::fromLatin1(text), this);
        button->setObjectName(QString::fromLatin1(name));
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(QStringLiteral("QPushButton { color: #2196f3; border: none; padding: 2px 6px; }"));
        row->addWidget(button);
        // The object name picks the slot: a name other than reprintQuote is wired to the label.
        if (QLatin1String(name) == QLatin1String("reprintQuote"))
            connect(button, &QPushButton::clicked, this, &ManageReprintButtons::printQuote);
        else
            connect(button, &QPushButton::clicked, this, &ManageReprintButtons::printLabel);
    }
}

void ManageReprintButtons::printQuote()
{
    reprintQuote(m_session, m_store, m_job, m_terminal);
}

void ManageReprintButtons::printLabel()
{
    // Without the job's customer record there is nothing to put on the label.
    if (!m_job.customerData)
        return;
    printJobLabel(*m_job.customerData, m_job, m_terminal);
}

} // namespace pos
