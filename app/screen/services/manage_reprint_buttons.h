#pragma once

// A job row's reprints: "Quote" (on the receipt printer, or in the browser for a "pdf" printer) and "Label".

#include "model/job_model.h"
#include "model/store.h"
#include "model/terminal.h"

#include <QPointer>
#include <QWidget>

namespace pos {

class AuthenticationProvider;

class ManageReprintButtons : public QWidget
{
    Q_OBJECT
public:
    // The session's terminal decides the quote's road; the grid's `terminal` is the one printed on.
    ManageReprintButtons(StoreModel store, JobModel job, TerminalModel terminal, AuthenticationProvider *session,
                         QWidget *parent = nullptr);

    void printQuote();
    void printLabel();

private:
    StoreModel m_store;
    JobModel m_job;
    TerminalModel m_terminal;
    QPointer<AuthenticationProvider> m_session;
};

} // namespace pos
