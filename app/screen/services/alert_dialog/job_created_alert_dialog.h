#pragma once

// The dialog that follows a created job: print the customer's quote and the job label, as often as needed, then
// close it, which ends the customer's part of the session.

#include "model/customer.h"
#include "model/job_model.h"
#include "model/store.h"
#include "model/terminal.h"

class QWidget;

namespace pos {

class AuthenticationProvider;
class CustomAlertDialog;

// Shows the dialog over the application's window (over `context`'s when there is none) and closes the intake
// screen `context` (when it is still shown) with true. "Print Quote" prints the quote on the session terminal's
// receipt printer, or opens it in the browser for a "pdf" printer; only the first quote of a cash deposit opens the
// drawer. "Print Label" prints the label. "Cancel" and the close mark clear the session's customer and supplier.
CustomAlertDialog *jobCreatedAlertDialog(QWidget *context, CustomerModel customer, JobModel job, StoreModel store,
                                         TerminalModel terminal, AuthenticationProvider *session);

} // namespace pos
