#pragma once

// Asks the backend to produce a stock-take's lost report (no staff confirmation). "Cancel" runs the done operation
// and closes; a generated report runs it too.

#include "model/reconciliation/reconciliation_model.h"

#include <QDialog>

#include <QCoroTask>

#include <functional>

class QPushButton;
class QStackedWidget;

namespace pos {

class GenerateLostReportAlertDialog : public QDialog
{
    Q_OBJECT
public:
    GenerateLostReportAlertDialog(ReconciliationModel reconciliation, std::function<void()> done,
                                  QWidget *parent = nullptr);

    QPushButton *generateButton() const { return m_generate; }
    QPushButton *cancelButton() const { return m_cancel; }
    bool isBusy() const { return m_busy; }
    QCoro::Task<void> generate();

private:
    void setBusy(bool busy);

    ReconciliationModel m_reconciliation;
    std::function<void()> m_done;
    QStackedWidget *m_pages = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_generate = nullptr;
    bool m_busy = false;
};

} // namespace pos
