/*
 * Builds two framed tiles, each for a single figure. The amount tile formats a number with the
 * store's symbol and decimals, while the count tile shows the text it is given and can act as a
 * button. Both fill their labels in the constructor and have no method of their own to change the
 * figure later.
 */
#include "widget/dashboard/dashboard_cards.h"

#include "util/helper.h"

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace pos {

DashboardCard1::DashboardCard1(const QString &title, double amount, const StoreModel &store, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("DashboardCard1"));
    // The rules select by object name; a bare background rule would also apply to the labels
    // inside.
    setStyleSheet(QStringLiteral("#DashboardCard1 { background: white; border-radius: 10px; }"
                                 " #amountPanel { background: #F5F5F5; border-radius: 8px; }"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 12);
    auto *heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("title"));
    heading->setStyleSheet(QStringLiteral("color: #757575;"));
    column->addWidget(heading);
    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("amountPanel"));
    auto *inner = new QVBoxLayout(panel);
    m_amount = new QLabel(amountText(amount, store), panel);
    m_amount->setObjectName(QStringLiteral("amount"));
    m_amount->setAlignment(Qt::AlignCenter);
    m_amount->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 18px;"));
    inner->addWidget(m_amount);
    column->addWidget(panel, 1);
}

// Static, so the same text can be produced without building a card.
QString DashboardCard1::amountText(double amount, const StoreModel &store)
{
    return store.currencySymbol + westerNumberFormat(store.decimal, amount);
}

// The callback is moved into m_onTap before the body runs, so the body has to test the member; the
// parameter may already be empty.
DashboardCard3::DashboardCard3(std::function<void()> onTap, const QString &value, const QString &label,
                               std::optional<double> width, QWidget *parent)
    : QFrame(parent)
    , m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("DashboardCard3"));
    setStyleSheet(QStringLiteral("#DashboardCard3 { background: white; border-radius: 10px; }"));
    // The conversion drops the fraction: a width of 180.9 becomes 180.
    setFixedWidth(int(width.value_or(200)));
    if (m_onTap)
        setCursor(Qt::PointingHandCursor);
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(10);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor(0, 0, 0, 40));
    setGraphicsEffect(shadow);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 6, 12, 6);
    column->setSpacing(0);
    m_value = new QLabel(value, this);
    m_value->setObjectName(QStringLiteral("value"));
    // Starting from the label's own font keeps its family and changes only size and weight.
    QFont font = m_value->font();
    font.setPointSize(32);
    font.setBold(true);
    m_value->setFont(font);
    column->addWidget(m_value);
    m_label = new QLabel(label, this);
    m_label->setObjectName(QStringLiteral("label"));
    column->addWidget(m_label);
}

// The action runs on release and only if the pointer is still over the card, so dragging off
// before letting go cancels the tap.
void DashboardCard3::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    if (m_onTap && rect().contains(event->position().toPoint()))
        m_onTap();
}

} // namespace pos
