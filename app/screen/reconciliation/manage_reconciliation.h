#pragma once

// The working screen of one stock-take: the scan bar at the top, its lines in the body and, in the footer, the
// buttons its status at opening allows: the report download in every status; while in progress the lost report,
// cancelling and completing; the cancel reason or the completion note once closed. Cancelling or completing (or
// closing those dialogs with their close icon) leaves for the start route.

#include "model/reconciliation/reconciliation_model.h"
#include "model/store.h"
#include "route/screen_context.h"

#include <QList>
#include <QWidget>

#include <functional>

class QPushButton;

namespace pos {

class ReconciliationItemDataGridScreen;
class ScanReconciliationWidgetScreen;

class ManageReconciliationScreen : public QWidget
{
    Q_OBJECT
public:
    ManageReconciliationScreen(ReconciliationModel reconciliation, StoreModel store, const ScreenContext &context,
                               QWidget *parent = nullptr);

    // The lines are fetched again from their first page; the scan bar keeps its state.
    void refresh();
    ScanReconciliationWidgetScreen *scanBar() const { return m_scanBar; }
    ReconciliationItemDataGridScreen *_buildBody() const { return m_body; }
    // The footer's buttons, in order.
    QList<QPushButton *> footerButtons() const { return m_footer; }
    QPushButton *footerButton(const QString &label) const;
    // Where the start route is reached from; the router's by default (tests record it).
    void setGoHome(std::function<void()> goHome) { m_goHome = std::move(goHome); }

private:
    void downloadReport();
    void openDialog(QWidget *dialog);
    void showNotes(const QString &text);

    ReconciliationModel m_reconciliation;
    StoreModel m_store;
    const ScreenContext *m_context = nullptr;
    std::function<void()> m_goHome;
    ScanReconciliationWidgetScreen *m_scanBar = nullptr;
    ReconciliationItemDataGridScreen *m_body = nullptr;
    QList<QPushButton *> m_footer;
};

} // namespace pos
