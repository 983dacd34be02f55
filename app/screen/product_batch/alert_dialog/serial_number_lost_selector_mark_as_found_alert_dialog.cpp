/*
 * Lets the user tick lost serial numbers of a batch and sends them in one request. The position in
 * the batch's list ties everything together: it names the check box, indexes m_lines and keys
 * m_ticks. A click goes to tap(), which changes m_ticks and redraws the box from it; markAsFound()
 * then collects the numbers from m_ticks alone, not from the boxes.
 */
#include "screen/product_batch/alert_dialog/serial_number_lost_selector_mark_as_found_alert_dialog.h"

#include "platform/platform_helpers.h"
#include "widget/busy_indicator.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace pos {

SerialNumberLostSelectorMarkAsFoundAlertDialog::SerialNumberLostSelectorMarkAsFoundAlertDialog(ProductBatchModel batch,
                                                                                               QWidget *parent)
    : MarkAsFoundDialog(parent)
    , m_batch(std::move(batch))
    , m_pages(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("serialNumberLostSelector"));
    // A popup: a press anywhere outside it closes it, with no result (while a request runs the close is refused).
    setWindowFlags(Qt::Popup);
    // A popup has no frame of its own: a thin edge sets it off the window under it.
    setStyleSheet(QStringLiteral("QDialog#serialNumberLostSelector { background: white; border: 1px solid #BDBDBD; }"));
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(m_pages);

    auto *list = new QWidget(m_pages);
    auto *column = new QVBoxLayout(list);
    auto *header = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("Select IMEI / Serial Numbers"), list);
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
    header->addWidget(title, 1);
    m_mark =
        new QPushButton(style()->standardIcon(QStyle::SP_DialogApplyButton), QStringLiteral("Mark as Found"), list);
    m_mark->setObjectName(QStringLiteral("serialMarkAsFound"));
    m_mark->setStyleSheet(
        QStringLiteral("QPushButton { background:%1; color:white; border-radius:0; padding:6px 12px; }")
            .arg(getPrimaryColor().name()));
    m_mark->hide();
    header->addWidget(m_mark);
    column->addLayout(header);

    auto *scroll = new QScrollArea(list);
    scroll->setWidgetResizable(true);
    auto *lines = new QWidget(scroll);
    auto *linesColumn = new QVBoxLayout(lines);
    for (int i = 0; i < m_batch.serialNumberLost.size(); ++i) {
        const QString serialNumber = m_batch.serialNumberLost.at(i);
        auto *box = new QCheckBox(serialNumber.isEmpty() ? QStringLiteral("Item not in stock !") : serialNumber, lines);
        box->setObjectName(QStringLiteral("lostSerial:%1").arg(i));
        // A unit not in stock has nothing to send: its line cannot be ticked.
        box->setEnabled(!serialNumber.isEmpty());
        // clicked, unlike toggled, is not emitted by setChecked(), so setting a box from code does
        // not count as a tap.
        connect(box, &QCheckBox::clicked, this, [this, i] { tap(i); });
        linesColumn->addWidget(box);
        // One box per position, even for an empty serial number, so m_lines.at(i) is the box of
        // serialNumberLost.at(i).
        m_lines.append(box);
    }
    linesColumn->addStretch(1);
    scroll->setWidget(lines);
    column->addWidget(scroll, 1);
    m_pages->addWidget(list);

    auto *busy = new QWidget(m_pages);
    auto *busyRow = new QHBoxLayout(busy);
    busyRow->addStretch(1);
    busyRow->addWidget(new BusyIndicator(40, QColor(), busy));
    busyRow->addStretch(1);
    m_pages->addWidget(busy);

    connect(m_mark, &QPushButton::clicked, this, [this] {
        if (!isBusy())
            markAsFound();
    });
    // Half the width and eight tenths of the height of the parent's window: 1200 by 800 gives 600
    // by 640, with 360 by 300 as the floor.
    if (parent && parent->window())
        resize(qMax(360, parent->window()->width() / 2), qMax(300, parent->window()->height() * 8 / 10));
}

void SerialNumberLostSelectorMarkAsFoundAlertDialog::tap(int index)
{
    // value() gives an empty string for a position outside the list, so such an index stops here,
    // before m_lines.at() would need it to be valid.
    if (m_batch.serialNumberLost.value(index).isEmpty())
        return;
    std::optional<QString> *held = m_ticks.find(index);
    // Unticking stores nullopt and keeps the key, so the position keeps its place. Tapping 2, then
    // 0, then 2 again leaves 2 with none and 0 with its number, and only the latter is sent.
    if (!held || !*held)
        m_ticks.insert(index, m_batch.serialNumberLost.value(index));
    else
        *held = std::nullopt;
    const QSignalBlocker blocker(m_lines.at(index));
    m_lines.at(index)->setChecked(m_ticks.value(index).has_value());
    m_mark->setVisible(!m_ticks.isEmpty());
}

void SerialNumberLostSelectorMarkAsFoundAlertDialog::setBusy(bool busy)
{
    MarkAsFoundDialog::setBusy(busy);
    m_pages->setCurrentIndex(busy ? 1 : 0);
}

QCoro::Task<void> SerialNumberLostSelectorMarkAsFoundAlertDialog::markAsFound()
{
    QStringList serialNumbers;
    for (const auto &[index, serialNumber] : m_ticks) {
        if (serialNumber && !serialNumber->isEmpty())
            serialNumbers.append(*serialNumber);
    }
    // The quantity is taken from the same list, so the two agree.
    co_await markAndClose(m_batch.id, static_cast<int>(serialNumbers.size()), serialNumbers);
}

} // namespace pos
