/*
 * Asks for confirmation and then runs a mark-as-found request for each batch in a map. The
 * question and the progress line are two pages of one stack, switched by setBusy(). A refused
 * reply is counted and the loop goes on, whereas an exception ends the run without the refresh.
 * After a full run the refresh callback comes first and the closing second, with the busy flag
 * still set.
 */
#include "screen/product_batch/alert_dialog/mark_as_found_in_bulk_alert_dialog.h"

#include "model/whole_number.h"
#include "platform/platform_helpers.h"
#include "util/api/product_api.h"
#include "util/toast.h"
#include "widget/busy_indicator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>

namespace pos {

MarkAsFoundInBulkProductBatchAlertDialog::MarkAsFoundInBulkProductBatchAlertDialog(LostBatchMap batches,
                                                                                   std::function<void()> refresh,
                                                                                   int selectedCount, QWidget *parent)
    : MarkAsFoundDialog(parent)
    , m_batches(std::move(batches))
    , m_refresh(std::move(refresh))
    , m_pages(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("markAsFoundInBulkDialog"));
    setModal(true);
    setStyleSheet(QStringLiteral("QDialog { background: white; border-radius: 12px; }"));
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(m_pages);

    auto *question = new QWidget(m_pages);
    auto *column = new QVBoxLayout(question);
    auto *title = new QLabel(QStringLiteral("Are you sure ?"), question);
    title->setObjectName(QStringLiteral("bulkTitle"));
    title->setAlignment(Qt::AlignCenter);
    QFont font = title->font();
    font.setBold(true);
    font.setPixelSize(18);
    title->setFont(font);
    // The count is of ticked SKUs, not of requests: five serial numbers from two batches read as 5
    // here but make two requests.
    auto *text =
        new QLabel(QString::number(selectedCount) + QStringLiteral(" selected SKU will be marked as found"), question);
    text->setObjectName(QStringLiteral("bulkQuestion"));
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    column->addWidget(text);
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    m_mark = new QPushButton(QStringLiteral("Mark as Found"), question);
    m_mark->setObjectName(QStringLiteral("bulkMarkAsFound"));
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), question);
    cancel->setObjectName(QStringLiteral("bulkCancel"));
    actions->addWidget(m_mark);
    actions->addWidget(cancel);
    column->addLayout(actions);
    m_pages->addWidget(question);

    auto *busy = new QWidget(m_pages);
    auto *busyRow = new QHBoxLayout(busy);
    auto *lines = new QVBoxLayout;
    m_progressLabel = new QLabel(progressText(0), busy);
    m_progressLabel->setObjectName(QStringLiteral("bulkProgress"));
    lines->addWidget(m_progressLabel);
    lines->addWidget(new QLabel(QStringLiteral("Marking as Found"), busy));
    busyRow->addLayout(lines, 1);
    busyRow->addWidget(new BusyIndicator(32, QColor(), busy));
    m_pages->addWidget(busy);

    connect(m_mark, &QPushButton::clicked, this, [this] {
        if (!isBusy())
            markAll();
    });
    connect(cancel, &QPushButton::clicked, this, &MarkAsFoundInBulkProductBatchAlertDialog::reject);
    if (parent && parent->window())
        setMinimumSize(qMax(320, parent->window()->width() / 5), qMax(120, parent->window()->height() / 10));
}

QString MarkAsFoundInBulkProductBatchAlertDialog::progressText(double progress)
{
    return QString::number(progress, 'f', 2) + QStringLiteral(" % Completed");
}

void MarkAsFoundInBulkProductBatchAlertDialog::setBusy(bool busy)
{
    MarkAsFoundDialog::setBusy(busy);
    m_pages->setCurrentIndex(busy ? 1 : 0);
}

void MarkAsFoundInBulkProductBatchAlertDialog::showProgress(double progress)
{
    m_progress = progress;
    // The label is set before the signal, so listeners get the text already on screen.
    m_progressLabel->setText(progressText(progress));
    emit progressShown(m_progressLabel->text());
}

QCoro::Task<void> MarkAsFoundInBulkProductBatchAlertDialog::markAll()
{
    QPointer<MarkAsFoundInBulkProductBatchAlertDialog> self(this);
    setBusy(true);
    showProgress(0);
    int failed = 0;
    const qsizetype total = m_batches.size();
    try {
        for (qsizetype i = 0; i < m_batches.size(); ++i) {
            // A copy, because it is used across the wait: m_batches goes with the dialog if that
            // is destroyed meanwhile.
            const LostBatchEntry entry = m_batches.entries().at(i).second;
            // With serial numbers the quantity is their count, so two numbers send 2; without them
            // it is the batch's whole lost stock, and a missing stock counts as 0.
            const int quantity = entry.serialNumbers.isEmpty() ? wholeIntOf(entry.productBatch.lostStock.value_or(0))
                                                               : static_cast<int>(entry.serialNumbers.size());
            const ApiResponse response =
                co_await api::markAsFoundOnProductBatchLostItems(entry.productBatch.id, quantity, entry.serialNumbers);
            // Nothing of the dialog may be touched after the wait until this test has passed.
            if (!self)
                co_return;
            if (!response.isSuccess()) {
                ++failed;
                toast(response.message);
                continue;
            }
            // The casts matter: for the first of three batches 1 / 3 * 100 gives 33.33, where
            // integer division would give 0.
            showProgress(static_cast<double>(i + 1) / static_cast<double>(m_batches.size()) * 100.0);
        }
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        handleError(error);
        setBusy(false);
        showProgress(0);
        co_return;
    }
    // Only a run where every batch was taken is reported as done.
    if (failed == 0)
        toast(QStringLiteral("Mark as found completed"), 3, true);
    else
        toast(QStringLiteral("Mark as found failed for %1 of %2 batches").arg(failed).arg(total));
    // The callback is copied out of the dialog first, so it stays whole even if running it
    // destroys the dialog; self is tested again afterwards for the same reason.
    std::function<void()> refresh = m_refresh;
    if (refresh)
        refresh();
    // done() closes without going through reject(), which would refuse while busy. A dialog
    // already hidden only has its result set to accepted.
    if (self && isVisible())
        done(QDialog::Accepted);
    else if (self)
        setResult(QDialog::Accepted);
}

} // namespace pos
