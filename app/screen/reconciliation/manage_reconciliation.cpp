/*
 * Builds the working screen of one stock-take and wires its parts together. The constructor stacks
 * a scan bar, a body of lines and a footer of buttons chosen by the stock-take's status, then
 * starts the first load of the lines. The scan bar, the body and the lost report dialog get a
 * callback that leads to refresh(), which has the body fetch its lines again. The cancel and
 * complete dialogs get another callback, which closes this screen and then runs m_goHome. Both
 * callbacks hold a guarded pointer, so a late call after the screen has gone does nothing.
 */
#include "screen/reconciliation/manage_reconciliation.h"

#include "custom_alert_dialog/custom_alert_dialog.h"
#include "platform/platform_helpers.h"
#include "route/app_router.h"
#include "route/navigator.h"
#include "route/route_paths.h"
#include "screen/reconciliation/alert/cancel_reconciliation_alert_dialog.h"
#include "screen/reconciliation/alert/generate_lost_report_alert_dialog.h"
#include "screen/reconciliation/alert/reconciliation_scan_widget.h"
#include "screen/reconciliation/reconciliation_item_datagrid.h"
#include "screen/reconciliation/reconciliation_texts.h"
#include "util/api/stock_api.h"
#include "util/time_zone.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace pos {

ManageReconciliationScreen::ManageReconciliationScreen(ReconciliationModel reconciliation, StoreModel store,
                                                       const ScreenContext &context, QWidget *parent)
    : QWidget(parent)
    , m_reconciliation(std::move(reconciliation))
    , m_store(std::move(store))
    , m_context(&context)
{
    setObjectName(QStringLiteral("ManageReconciliationScreen"));
    setAutoFillBackground(true);
    AppRouter *router = m_context->router;
    // The router pointer is copied into the default action, so the action does not depend on this
    // screen still being there when it runs; with no router it does nothing.
    m_goHome = [router] {
        if (router)
            router->go(paths::landing);
    };
    QPointer<ManageReconciliationScreen> self(this);
    const auto refreshThis = [self] {
        if (self)
            self->refresh();
    };

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("manageBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#manageBar { background: white; border-bottom: 1px solid #E0E0E0; }"));
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(4, 0, 0, 0);
    auto *back = new QPushButton(bar);
    back->setObjectName(QStringLiteral("backButton"));
    back->setFlat(true);
    back->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    connect(back, &QPushButton::clicked, this, [this] { Navigator::closeScreen(this); });
    barRow->addWidget(back);
    m_scanBar = new ScanReconciliationWidgetScreen(m_reconciliation, m_store, refreshThis, *m_context, bar);
    barRow->addWidget(m_scanBar, 1);
    column->addWidget(bar);

    m_body = new ReconciliationItemDataGridScreen(m_reconciliation, m_store, *m_context, refreshThis, this);
    column->addWidget(m_body, 1);

    auto *footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("manageFooter"));
    auto *footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(12, 8, 12, 8);
    footerRow->addStretch(1);
    // The status is read once here, so the footer stays as it was built; refresh() reloads the
    // lines but leaves the buttons alone. A stock-take in progress gets four buttons, a cancelled
    // or completed one gets two, and one with another status just the download.
    const QString &status = m_reconciliation.status;
    const bool inProgress = status == QLatin1String("IN PROGRESS");
    const auto add = [this, footer, footerRow](const QString &label, std::function<void()> action) {
        auto *button = new QPushButton(label, footer);
        button->setMinimumHeight(40);
        button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; font-weight: bold; "
                                             "padding: 6px 16px; border-radius: 4px; }")
                                  .arg(getPrimaryColor().name()));
        connect(button, &QPushButton::clicked, this, std::move(action));
        footerRow->addWidget(button);
        m_footer.append(button);
    };
    add(QStringLiteral("Download Report"), [this] { downloadReport(); });
    if (inProgress)
        add(QStringLiteral("Generate Lost Report"), [this, refreshThis] {
            openDialog(new GenerateLostReportAlertDialog(m_reconciliation, refreshThis, window()));
        });
    if (status == QLatin1String("CANCELLED"))
        add(QStringLiteral("View Cancel Reason"),
            [this] { showNotes(m_reconciliation.cancelReason.value_or(QString())); });
    if (status == QLatin1String("COMPLETED"))
        add(QStringLiteral("View Completion Notes"),
            [this] { showNotes(m_reconciliation.completionNote.value_or(QString())); });
    if (inProgress) {
        // The finished or cancelled stock-take's page goes from its stack first, so no branch keeps it to return to.
        const auto goHome = [self] {
            if (!self)
                return;
            // The action is copied out before the screen closes, because closing may destroy the
            // screen and m_goHome with it. It is read at this moment rather than when the footer
            // is built, so one set later through setGoHome() counts.
            const std::function<void()> goHome = self->m_goHome;
            Navigator::closeScreen(self);
            if (goHome)
                goHome();
        };
        add(QStringLiteral("Cancel Reconciliation"), [this, goHome] {
            openDialog(new CancelReconciliationAlertDialog(m_store, m_reconciliation, goHome, window()));
        });
        add(QStringLiteral("Mark as Completed"), [this, goHome] {
            openDialog(new MarkReconciliationCompleteAlertDialog(m_store, m_reconciliation, goHome, false, window()));
        });
    }
    column->addWidget(footer);

    m_body->build();
}

// Finds a button by its exact label, case included. nullptr means that the status did not call for
// it: "Mark as Completed" on a cancelled stock-take, for example.
QPushButton *ManageReconciliationScreen::footerButton(const QString &label) const
{
    for (QPushButton *button : m_footer) {
        if (button->text() == label)
            return button;
    }
    return nullptr;
}

void ManageReconciliationScreen::refresh()
{
    m_body->build();
}

void ManageReconciliationScreen::downloadReport()
{
    api::downloadReconciliationReport(m_reconciliation, timeZoneNameForBackend());
}

// Shared way to show the footer's dialogs. open() returns at once, so a dialog's outcome comes
// back through the callback it was built with, and the dialog deletes itself when closed.
void ManageReconciliationScreen::openDialog(QWidget *dialog)
{
    try {
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        if (auto *modal = qobject_cast<QDialog *>(dialog))
            modal->open();
    } catch (const std::exception &error) {
        handleError(error);
    }
}

void ManageReconciliationScreen::showNotes(const QString &text)
{
    reconciliation::openNotesDialog(window(), text);
}

} // namespace pos
