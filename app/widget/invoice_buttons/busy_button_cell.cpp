/*
 * Keeps a button and a progress bar in one layout and shows exactly one of them, switched by
 * setBusy; the cell starts with the button visible.
 */
#include "widget/invoice_buttons/busy_button_cell.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>

namespace pos {

BusyButtonCell::BusyButtonCell(QPushButton *button, const QString &busyName, QWidget *parent)
    : QWidget(parent)
    , m_button(button)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The button arrives without needing a parent; from here the cell owns and deletes it.
    m_button->setParent(this);
    m_button->setCursor(Qt::PointingHandCursor);
    layout->addWidget(m_button);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(busyName);
    // Equal minimum and maximum make the bar run without showing a percentage.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(4);
    m_progress->hide();
    layout->addWidget(m_progress, 0, Qt::AlignVCenter);
}

void BusyButtonCell::setBusy(bool busy)
{
    m_busy = busy;
    m_button->setVisible(!busy);
    m_progress->setVisible(busy);
}

} // namespace pos
