#pragma once

// Marks every lost-stock row ticked on the lost stock screen as found: one request per batch, one after the other,
// with the share done as a percentage. Closes with true after the last batch, having run the screen's refresh; an
// error on the way stops the run and returns to the question.

#include "model/ordered_map.h"
#include "model/product_batch_model.h"
#include "screen/product_batch/alert_dialog/mark_as_found_dialog.h"

#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace pos {

// A batch to mark, and its lost serial numbers to mark (none: its whole lost stock).
struct LostBatchEntry
{
    ProductBatchModel productBatch;
    QStringList serialNumbers;
};

// Batch id to its entry, in the order the batches were first ticked.
using LostBatchMap = OrderedMap<QString, LostBatchEntry>;

class MarkAsFoundInBulkProductBatchAlertDialog : public MarkAsFoundDialog
{
    Q_OBJECT
public:
    MarkAsFoundInBulkProductBatchAlertDialog(LostBatchMap batches, std::function<void()> refresh, int selectedCount,
                                             QWidget *parent = nullptr);

    double progress() const { return m_progress; }
    QPushButton *markButton() const { return m_mark; }
    QLabel *progressLabel() const { return m_progressLabel; }
    // "33.33 % Completed".
    static QString progressText(double progress);

signals:
    // The progress line was drawn anew.
    void progressShown(const QString &text);

protected:
    void setBusy(bool busy) override;

private:
    QCoro::Task<void> markAll();
    void showProgress(double progress);

    LostBatchMap m_batches;
    std::function<void()> m_refresh;
    double m_progress = 0;
    QStackedWidget *m_pages;
    QPushButton *m_mark;
    QLabel *m_progressLabel;
};

} // namespace pos
