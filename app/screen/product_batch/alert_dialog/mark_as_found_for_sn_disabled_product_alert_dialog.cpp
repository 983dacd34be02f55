/*
 * Reads a quantity typed by the user, checks it against the batch's lost stock and passes it to
 * the base dialog's request. m_pages swaps the field for a busy indicator while that request runs.
 * A rejected entry only shows a toast and leaves the dialog open for another try.
 */
#include "screen/product_batch/alert_dialog/mark_as_found_for_sn_disabled_product_alert_dialog.h"

#include "model/whole_number.h"
#include "util/toast.h"
#include "widget/busy_indicator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>

namespace pos {

MarkAsFoundForSNDisabledProductAlertDialog::MarkAsFoundForSNDisabledProductAlertDialog(ProductBatchModel batch,
                                                                                       QWidget *parent)
    : MarkAsFoundDialog(parent)
    , m_batch(std::move(batch))
    , m_pages(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("markAsFoundQuantityDialog"));
    setModal(true);
    auto *outer = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Quantity to Mark as Found"), this);
    title->setAlignment(Qt::AlignCenter);
    QFont font = title->font();
    font.setBold(true);
    font.setPixelSize(18);
    title->setFont(font);
    outer->addWidget(title);

    m_quantity = new QLineEdit(m_pages);
    m_quantity->setObjectName(QStringLiteral("quantityToMark"));
    m_quantity->setPlaceholderText(QStringLiteral("Enter quantity here"));
    // The hint only shapes an on-screen keyboard; letters can still be typed or pasted, so
    // markAsFound() checks the text itself.
    m_quantity->setInputMethodHints(Qt::ImhDigitsOnly);
    m_quantity->setStyleSheet(
        QStringLiteral("QLineEdit { border:1px solid #9E9E9E; border-radius:8px; padding:6px; }"));
    m_pages->addWidget(m_quantity);
    auto *busy = new QWidget(m_pages);
    auto *busyRow = new QHBoxLayout(busy);
    busyRow->addStretch(1);
    busyRow->addWidget(new BusyIndicator(32, QColor(), busy));
    busyRow->addStretch(1);
    m_pages->addWidget(busy);
    outer->addWidget(m_pages);

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    m_mark = new QPushButton(QStringLiteral("Mark as Found"), this);
    m_mark->setObjectName(QStringLiteral("quantityMarkAsFound"));
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("quantityCancel"));
    actions->addWidget(m_mark);
    actions->addWidget(m_cancel);
    outer->addLayout(actions);
    connect(m_mark, &QPushButton::clicked, this, [this] {
        if (!isBusy())
            markAsFound();
    });
    connect(m_cancel, &QPushButton::clicked, this, &MarkAsFoundForSNDisabledProductAlertDialog::reject);
    // At least 320 pixels, else a fifth of the parent's window: 2000 wide gives 400, while 1000
    // gives 200 and so 320.
    if (parent && parent->window())
        setMinimumWidth(qMax(320, parent->window()->width() / 5));
}

void MarkAsFoundForSNDisabledProductAlertDialog::setBusy(bool busy)
{
    // The base keeps the flag that isBusy() and reject() read, so it must be called here. Page 0
    // is the field and page 1 the indicator, in the order the constructor added them.
    MarkAsFoundDialog::setBusy(busy);
    m_pages->setCurrentIndex(busy ? 1 : 0);
    m_mark->setEnabled(!busy);
    m_cancel->setEnabled(!busy);
}

QCoro::Task<void> MarkAsFoundForSNDisabledProductAlertDialog::markAsFound()
{
    const QString text = m_quantity->text().trimmed();
    if (text.isEmpty()) {
        toast(QStringLiteral("Please provide a valid quantity !"));
        co_return;
    }
    // A whole number of the units booked as lost; the box takes any text, so it is read strictly here.
    const int lost = wholeIntOf(m_batch.lostStock.value_or(0));
    bool whole = false;
    // toInt() clears the flag and gives 0 for text such as "2.5" or "abc" and for a number too big
    // for an int. With 3 units lost, 1 to 3 pass, while 0 and 4 are refused; with none lost no
    // number passes, hence the second message.
    const int quantity = text.toInt(&whole);
    if (!whole || quantity < 1 || quantity > lost) {
        toast(lost > 0 ? QStringLiteral("Please enter a whole number from 1 to %1 !").arg(lost)
                       : QStringLiteral("No lost stock left to mark as found !"));
        co_return;
    }
    co_await markAndClose(m_batch.id, quantity, QStringList());
}

} // namespace pos
