/*
 * Runs one mark-as-found request for a derived dialog and holds the busy flag that makes reject()
 * do nothing meanwhile. After the wait markAndClose() first checks that the dialog still exists,
 * and it drops the flag before accepting.
 */
#include "screen/product_batch/alert_dialog/mark_as_found_dialog.h"

#include "platform/platform_helpers.h"
#include "util/api/product_api.h"
#include "util/toast.h"

#include <QPointer>

namespace pos {

MarkAsFoundDialog::MarkAsFoundDialog(QWidget *parent)
    : QDialog(parent)
{
}

void MarkAsFoundDialog::setBusy(bool busy)
{
    m_busy = busy;
}

void MarkAsFoundDialog::reject()
{
    if (m_busy)
        return;
    QDialog::reject();
}

QCoro::Task<void> MarkAsFoundDialog::markAndClose(QString batchId, int quantity, QStringList serialNumbers)
{
    QPointer<MarkAsFoundDialog> self(this);
    setBusy(true);
    try {
        const ApiResponse response = co_await api::markAsFoundOnProductBatchLostItems(batchId, quantity, serialNumbers);
        if (!self)
            co_return;
        if (response.isSuccess()) {
            setBusy(false);
            // A dialog hidden during the wait gets no accept(), so its result stays as it was.
            if (isVisible())
                accept();
            co_return;
        }
        toast(response.message);
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        handleError(error);
    }
    setBusy(false);
}

} // namespace pos
