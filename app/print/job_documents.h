#pragma once

// The documents of a repair job: its label on the label printer and its quote on the receipt printer.

#include "model/customer.h"
#include "model/job_model.h"
#include "model/store.h"
#include "model/terminal.h"
#include "print/product_labels.h"

#include <QByteArray>

#include <QCoroTask>

namespace pos {

// Both label documents; throws PrintError (a job without type, an unknown profile, a custom size without templates).
LabelDocuments buildJobLabel(const CustomerModel &customer, const JobModel &job, const TerminalModel &terminal);
// Builds and sends the label.
QCoro::Task<void> generateJobLabel(CustomerModel customer, JobModel job, TerminalModel terminal);
// The same with every failure shown as an error toast; never throws.
QCoro::Task<void> printJobLabel(CustomerModel customer, JobModel job, TerminalModel terminal);

// The quote; `kickDrawer` adds the drawer kick before the cut when the job has a deposit. Throws PrintError.
QByteArray buildJobQuote(const CustomerModel &customer, const JobModel &job, const StoreModel &store,
                         const TerminalModel &terminal, bool kickDrawer);
QCoro::Task<void> generateJobQuote(CustomerModel customer, JobModel job, StoreModel store, TerminalModel terminal,
                                   bool kickDrawer);
// Prints the quote; the drawer opens only for a quote printed as the job is booked in with a deposit taken, never
// on a reprint. Never throws.
QCoro::Task<void> printJobQuote(CustomerModel customer, JobModel job, StoreModel store, TerminalModel terminal,
                                bool bookedNow = false);

// Status and location labels of the job quote.
QString decodeJobStatus(const QString &status);
QString jobLocationLabel(const QString &location);

} // namespace pos
