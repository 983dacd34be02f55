#pragma once

// The lost serial numbers of one batch, each on a tick line; "Mark as Found" sends the ticked ones, in the order
// they were first ticked; a unit not in stock (no serial number) cannot be ticked. Closes with true after a
// successful request, and with no result on a press outside it.

#include "model/ordered_map.h"
#include "model/product_batch_model.h"
#include "screen/product_batch/alert_dialog/mark_as_found_dialog.h"

#include <QList>
#include <QString>

#include <QCoroTask>

#include <optional>

class QCheckBox;
class QPushButton;
class QStackedWidget;

namespace pos {

class SerialNumberLostSelectorMarkAsFoundAlertDialog : public MarkAsFoundDialog
{
    Q_OBJECT
public:
    explicit SerialNumberLostSelectorMarkAsFoundAlertDialog(ProductBatchModel batch, QWidget *parent = nullptr);

    // The line of position `index` in the batch's lost serial numbers.
    QCheckBox *line(int index) const { return m_lines.value(index); }
    QPushButton *markButton() const { return m_mark; }

protected:
    void setBusy(bool busy) override;

private:
    void tap(int index);
    QCoro::Task<void> markAsFound();

    ProductBatchModel m_batch;
    // Position to its serial number while ticked, none once unticked; positions keep the order they came in.
    OrderedMap<int, std::optional<QString>> m_ticks;
    QList<QCheckBox *> m_lines;
    QPushButton *m_mark;
    QStackedWidget *m_pages;
};

} // namespace pos
