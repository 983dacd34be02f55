/*
 * Asks for confirmation and then has the backend generate a stock-take's lost report. Two stacked
 * pages share the dialog, the form with its buttons and a waiting page; setBusy() switches between
 * them, and m_busy keeps a second request out. The done operation runs on Cancel and on success,
 * but not on a failure, which returns to the form.
 */
#include "screen/reconciliation/alert/generate_lost_report_alert_dialog.h"

#include "platform/platform_helpers.h"
#include "util/api/stock_api.h"
#include "util/toast.h"
#include "widget/busy_indicator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace pos {

GenerateLostReportAlertDialog::GenerateLostReportAlertDialog(ReconciliationModel reconciliation,
                                                             std::function<void()> done, QWidget *parent)
    : QDialog(parent)
    , m_reconciliation(std::move(reconciliation))
    , m_done(std::move(done))
{
    setObjectName(QStringLiteral("GenerateLostReportAlertDialog"));
    setModal(true);
    // The size is four tenths of the parent window's width and three tenths of its height, with a
    // floor: without a parent, 1280 by 800 gives 512 by 240, and a window 1000 wide gives 460
    // rather than 400.
    const QSize area = parent ? parent->window()->size() : QSize(1280, 800);
    resize(qMax(460, area.width() * 4 / 10), qMax(240, area.height() * 3 / 10));
    auto *outer = new QVBoxLayout(this);
    m_pages = new QStackedWidget(this);

    auto *form = new QWidget(m_pages);
    auto *column = new QVBoxLayout(form);
    auto *note =
        new QLabel(QStringLiteral("Notes: Make sure to download report before generating lost report !"), form);
    note->setStyleSheet(QStringLiteral("color: #F44336;"));
    note->setWordWrap(true);
    column->addWidget(note);
    auto *question =
        new QLabel(QStringLiteral("Are you sure you want to generate lost report for the reconciliation task ?"), form);
    question->setAlignment(Qt::AlignCenter);
    question->setWordWrap(true);
    QFont bold = question->font();
    bold.setBold(true);
    question->setFont(bold);
    column->addWidget(question);
    auto *subtitle = new QLabel(
        QStringLiteral("Only generate lost report after you scan all the found items in your inventory !"), form);
    subtitle->setAlignment(Qt::AlignCenter);
    subtitle->setWordWrap(true);
    column->addWidget(subtitle);
    column->addStretch(1);
    auto *row = new QHBoxLayout;
    m_cancel = new QPushButton(QStringLiteral("Cancel"), form);
    m_cancel->setMinimumHeight(50);
    // Only this button runs the done operation on the way out; Escape goes to reject() directly.
    // The operation may delete the dialog, so the pointer is tested before closing.
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        QPointer<GenerateLostReportAlertDialog> self(this);
        if (m_done)
            m_done();
        if (self)
            reject();
    });
    row->addWidget(m_cancel);
    m_generate = new QPushButton(QStringLiteral("Generate Lost Report"), form);
    m_generate->setMinimumHeight(50);
    m_generate->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; font-weight: bold; }")
                                  .arg(getPrimaryColor().name()));
    connect(m_generate, &QPushButton::clicked, this, [this] { generate(); });
    row->addWidget(m_generate);
    column->addLayout(row);
    // The form must be added first and the waiting page second, as setBusy() selects them by index
    // 0 and 1.
    m_pages->addWidget(form);

    auto *busy = new QWidget(m_pages);
    auto *busyColumn = new QVBoxLayout(busy);
    busyColumn->addStretch(1);
    busyColumn->addWidget(new BusyIndicator(40, getPrimaryColor(), busy), 0, Qt::AlignCenter);
    auto *busyTitle = new QLabel(QStringLiteral("Generating lost stock report, please wait ..."), busy);
    busyTitle->setObjectName(QStringLiteral("generatingTitle"));
    busyTitle->setAlignment(Qt::AlignCenter);
    busyColumn->addWidget(busyTitle);
    auto *busySubtitle = new QLabel(QStringLiteral("Time depends on the size of the inventory in your store !"), busy);
    busySubtitle->setAlignment(Qt::AlignCenter);
    busyColumn->addWidget(busySubtitle);
    busyColumn->addStretch(1);
    m_pages->addWidget(busy);
    outer->addWidget(m_pages);
}

void GenerateLostReportAlertDialog::setBusy(bool busy)
{
    m_busy = busy;
    m_pages->setCurrentIndex(busy ? 1 : 0);
}

QCoro::Task<void> GenerateLostReportAlertDialog::generate()
{
    // generate() is public and can be called without the button, so the guard stands here; a call
    // during a running request ends without effect.
    if (m_busy)
        co_return;
    QPointer<GenerateLostReportAlertDialog> self(this);
    setBusy(true);
    // Copied into the coroutine so that the function object outlives the dialog if calling it
    // destroys the dialog.
    std::function<void()> done = m_done;
    try {
        const ApiResponse response = co_await api::generateLostReconciliationReport(m_reconciliation);
        if (!self)
            co_return;
        if (response.isSuccess()) {
            toast(QStringLiteral("Lost Report Generated Successfully !"), 3, true);
            if (done)
                done();
            if (self)
                accept();
            co_return;
        }
        toast(response.message);
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        handleError(error);
    }
    // Reached after a refusal or an exception; the success path has already returned, so the form
    // does not flash up before closing.
    if (self)
        setBusy(false);
}

} // namespace pos
