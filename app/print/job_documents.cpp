/*
 * Turns a repair job into printer bytes and sends them: a label composed in both ESC/POS and ZPL,
 * and a quote composed in ESC/POS alone. The build functions only assemble bytes and throw when a
 * needed field is missing. The generate functions build first and then await the transport, and
 * the print functions wrap those and show an exception as a toast. Because a document is complete
 * before the transport is called, a failed build leaves the printer untouched.
 */
#include "print/job_documents.h"

#include "print/escpos.h"
#include "print/printer_transport.h"
#include "print/zpl_labels.h"
#include "util/money.h"
#include "util/person_name.h"
#include "util/string_extensions.h"
#include "util/toast.h"

#include <QDateTime>

namespace pos {

namespace {

using escpos::Align;
using escpos::Column;
using escpos::Generator;
using escpos::Styles;

// Hands back a reference into the optional, so the job passed in must outlive the result; a
// temporary optional would leave it dangling. `what` only fills the message, as in "The job has no
// type".
const QString &required(const std::optional<QString> &value, const char *what)
{
    if (!value)
        throw PrintError(QStringLiteral("The job has no %1").arg(QLatin1String(what)));
    return *value;
}

// Gives the time in the zone of the machine that prints, so the same job can show different hours
// on terminals set to different zones.
QDateTime local(qint64 epochMs)
{
    return QDateTime::fromMSecsSinceEpoch(epochMs);
}

Styles big()
{
    Styles s;
    s.bold = true;
    s.align = Align::center;
    s.height = 2;
    s.width = 2;
    return s;
}

Styles heading()
{
    Styles s;
    s.bold = true;
    s.align = Align::center;
    return s;
}

Styles boldLeft()
{
    Styles s;
    s.bold = true;
    return s;
}

} // namespace

QString decodeJobStatus(const QString &status)
{
    // Built once, on the first call. Keys are matched exactly, including case, and the wording can
    // differ from the key: `notServiceable` prints as "Not Repairable".
    static const QList<std::pair<QString, QString>> labels = {
        {QStringLiteral("onHold"), QStringLiteral("On Hold")},
        {QStringLiteral("inProgress"), QStringLiteral("In Progress")},
        {QStringLiteral("cancelled"), QStringLiteral("Cancelled")},
        {QStringLiteral("partOrdered"), QStringLiteral("Part Ordered")},
        {QStringLiteral("jobCompleted"), QStringLiteral("Job Completed")},
        {QStringLiteral("notServiceable"), QStringLiteral("Not Repairable")},
        {QStringLiteral("completed"), QStringLiteral("Completed")},
        {QStringLiteral("collected"), QStringLiteral("Collected")},
    };
    for (const auto &[key, label] : labels)
        if (key == status)
            return label;
    // A status outside the table is printed as stored, so a new status still shows on the quote
    // before it gets a label here.
    return status;
}

// Works like decodeJobStatus: exact match, and an unknown location comes back unchanged.
QString jobLocationLabel(const QString &location)
{
    if (location == QLatin1String("inStore"))
        return QStringLiteral("In Store");
    if (location == QLatin1String("inHouse"))
        return QStringLiteral("In House");
    if (location == QLatin1String("serviceCenter"))
        return QStringLiteral("Service Center");
    return location;
}

// Composes both formats whichever one the terminal uses, so an error in either stops the label.
// Choosing between them is left to generateJobLabel.
LabelDocuments buildJobLabel(const CustomerModel &customer, const JobModel &job, const TerminalModel &terminal)
{
    const QString &type = required(job.type, "type");
    // A job that has no number yet leaves this empty; the label is still made, with nothing after
    // "ID:".
    const QString jobId = job.jobId ? QString::number(*job.jobId) : QString();
    const QDateTime created = local(job.createdOn);
    const QDateTime completion = local(job.estimatedDateOfCompletion);

    Generator g(getPaperSize(terminal.labelPaperSize),
                escpos::CapabilityProfile::load(terminal.labelPrinterEscProfile));
    LabelDocuments out;
    out.escPos = g.reset();
    out.escPos += g.text(QStringLiteral("ID:") + jobId + QStringLiteral(", ") +
                         created.toString(QStringLiteral("dd/MM/yyyy hh:mm AP")));
    // trimLabel cuts to 30 characters and turns punctuation into spaces, which keeps the line
    // short and plain ASCII. The type and serial lines do not go through it.
    out.escPos += g.text(trimLabel(job.job));
    out.escPos += g.text(capitalizeFirstChar(type));
    out.escPos += g.text(QStringLiteral("IMEI/SN : ") + job.serialNumber.value_or(QString()));
    // Name and phone share one limit of 30 characters. A name of 25 characters plus the space
    // leaves room for only the first four characters of the phone, so the name wins when both are
    // long.
    out.escPos += g.text(trimLabel(personName(customer.name, customer.firstName, customer.lastName) + QLatin1Char(' ') +
                                   customer.phone));
    out.escPos += g.text(trimLabel(customer.email));

    // No leading zeros for day and month here, unlike the ESC/POS line above: the fifth of March
    // is 5/3 in ZPL and 05/03 in ESC/POS.
    const QString pattern = QStringLiteral("d/M/yyyy hh:mm AP");
    // Filled by position, and most of the values are strings, so two swapped entries would compile
    // and print in the wrong places. The job name and serial go in whole, without trimLabel.
    JobLabelInput zpl{created,
                      completion,
                      customer.phone,
                      personName(customer.name, customer.firstName, customer.lastName),
                      created.toString(pattern),
                      completion.toString(pattern),
                      job.job,
                      jobId,
                      job.serialNumber.value_or(QString())};
    out.zpl = encodeZpl(printJobZPLLabel(zpl, terminal));
    return out;
}

// Takes its arguments by value because the coroutine can suspend while sending, when the caller's
// objects may already be gone.
QCoro::Task<void> generateJobLabel(CustomerModel customer, JobModel job, TerminalModel terminal)
{
    const LabelDocuments documents = buildJobLabel(customer, job, terminal);
    // Only the exact text "zpl" selects ZPL; every other command gets the ESC/POS bytes.
    // printNetworkPrinter compares the same setting, so the two tests must stay in step.
    const bool zpl = terminal.labelPrinterDeviceCommand == QLatin1String("zpl");
    co_await printNetworkPrinter(zpl ? documents.zpl : documents.escPos, terminal,
                                 getPaperSize(terminal.labelPaperSize), PrinterPurpose::Label);
}

QCoro::Task<void> printJobLabel(CustomerModel customer, JobModel job, TerminalModel terminal)
{
    // The transport never throws: whatever arrives here is a failure of the build, and nothing was sent.
    try {
        // A build error is kept in the awaited task and rethrown by this co_await, so the await
        // itself has to stay inside the try.
        co_await generateJobLabel(std::move(customer), std::move(job), std::move(terminal));
    } catch (const std::exception &error) {
        toast(QString::fromStdString(error.what()));
    }
}

QByteArray buildJobQuote(const CustomerModel &customer, const JobModel &job, const StoreModel &store,
                         const TerminalModel &terminal, bool kickDrawer)
{
    // All three fields are checked before any output is composed. They are references into `job`,
    // which stays alive for the whole call.
    const QString &type = required(job.type, "type");
    const QString &location = required(job.location, "location");
    const QString &status = required(job.status, "status");

    Generator g(getPaperSize(terminal.receiptPaperSize),
                escpos::CapabilityProfile::load(terminal.receiptPrinterEscProfile));
    QByteArray out = g.reset();
    // Follows the reset and precedes the first text, so the store's heading lines already use the
    // terminal's code table.
    out += g.setGlobalCodeTable(terminal.receiptPrinterEscCodePage);
    out += g.text(store.name, big());
    out += g.text(store.address, heading());
    out += g.text(QStringLiteral("Phone : ") + store.phone, heading());
    out += g.text(QStringLiteral("Email : ") + store.email, heading());
    out += g.text(QStringLiteral("VAT : ") + store.trn, heading());
    out += g.hr();
    // The column widths add up to 12 (5 + 1 + 6), as they do in `detail` (3 + 1 + 8) and `pair` (6
    // + 6). Keep that sum when changing one of them.
    const auto party = [&](const QString &label, const QString &value) {
        return g.row(
            {Column{label, 5, boldLeft()}, Column{QStringLiteral(":"), 1, Styles()}, Column{value, 6, boldLeft()}});
    };
    out += party(QStringLiteral("Customer"), personName(customer.name, customer.firstName, customer.lastName));
    out += party(QStringLiteral("Customer Phone"), customer.phone);
    // Without a phone number the whole block is left out, including its closing rule, so the title
    // follows the customer rows directly.
    if (!customer.phone.isEmpty()) {
        out += g.hr(QLatin1Char(' '));
        escpos::Barcode39 bars;
        // Code 39 needs an asterisk as start and stop character, so 0123 is passed on as *0123*.
        bars.data = QLatin1Char('*') + customer.phone + QLatin1Char('*');
        bars.height = 60;
        bars.moduleWidth = 2;
        bars.align = Align::center;
        bars.textPosition = escpos::BarcodeText::none;
        out += g.barcode39Readable(bars);
        out += g.hr();
        out += g.reset();
    }
    out += g.text(QStringLiteral("THIS IS ONLY A QUOTE"), big());
    out += g.hr();

    const QDateTime created = local(job.createdOn);
    const auto detail = [&](const QString &label, const QString &value) {
        return g.row(
            {Column{label, 3, boldLeft()}, Column{QStringLiteral(" : "), 1, Styles()}, Column{value, 8, boldLeft()}});
    };
    // A missing job number or serial keeps its row with an empty value, so the layout does not
    // shift.
    out += detail(QStringLiteral("Job ID"), job.jobId ? QString::number(*job.jobId) : QString());
    out += detail(QStringLiteral("Job"), job.job);
    out += detail(QStringLiteral("IMEI / SN"), job.serialNumber.value_or(QString()));
    out += detail(QStringLiteral("Date"), created.toString(QStringLiteral("dd MMMM yyyy")));
    out += detail(QStringLiteral("Time"), created.toString(QStringLiteral("hh:mm AP")));
    out += detail(QStringLiteral("Type"), capitalizeFirstChar(type));
    out += detail(QStringLiteral("Location"), jobLocationLabel(location));
    out += detail(QStringLiteral("Status"), decodeJobStatus(status));
    out += g.hr();

    const auto pair = [&](const QString &left, const QString &right) {
        return g.row({Column{left, 6, boldLeft()}, Column{right, 6, boldLeft()}});
    };
    // Shown only for a deposit above zero. A deposit of 20 paid by "Cash" gives "Deposit (Cash)";
    // without a stored method the brackets stay empty.
    if (job.advance > 0)
        out += pair(QStringLiteral("Deposit (") + job.advancePaymentMethod.value_or(QString()) + QLatin1Char(')'),
                    store.currencySymbol + moneyText(job.advance, store.decimal));
    out += pair(QStringLiteral("Estimated Completion"),
                local(job.estimatedDateOfCompletion).toString(QStringLiteral("dd/MM/yyyy hh:mm AP")));
    out += pair(QStringLiteral("Estimated Cost"),
                store.currencySymbol + moneyText(job.estimatedCostForService, store.decimal));
    out += g.hr();
    // Both conditions are needed: a quote booked in without a deposit leaves the drawer shut. Pins
    // 2 and 5 are both pulsed, as in buildOpenDrawer, so the wiring does not matter.
    if (kickDrawer && job.advance > 0) {
        out += g.drawer(2);
        out += g.drawer(5);
    }
    out += g.cut();
    return out;
}

QCoro::Task<void> generateJobQuote(CustomerModel customer, JobModel job, StoreModel store, TerminalModel terminal,
                                   bool kickDrawer)
{
    const QByteArray document = buildJobQuote(customer, job, store, terminal, kickDrawer);
    // The bytes are ESC/POS whatever the receipt printer's command setting says; the transport
    // uses that setting only to decide on the closing reset.
    co_await printNetworkPrinter(document, terminal, getPaperSize(terminal.receiptPaperSize), PrinterPurpose::Reciept);
}

QCoro::Task<void> printJobQuote(CustomerModel customer, JobModel job, StoreModel store, TerminalModel terminal,
                                bool bookedNow)
{
    try {
        // `bookedNow` becomes `kickDrawer`, so a reprint that leaves it at false cannot open the
        // drawer. Delivery failures are shown by the transport, which leaves only build errors for
        // the catch.
        co_await generateJobQuote(std::move(customer), std::move(job), std::move(store), std::move(terminal),
                                  bookedNow);
    } catch (const std::exception &error) {
        toast(QString::fromStdString(error.what()));
    }
}

} // namespace pos
