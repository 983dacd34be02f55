/*
 * Draws a rounded gradient card that runs a callback on a left click, lays out a legend row with a
 * coloured mark, and shortens large numbers to a few characters. The card's labels are built once
 * in its constructor; afterwards resizeEvent ties the height to the width, and paintEvent redraws
 * the background from the stored colour and the current size. The number function is free-standing
 * and shares no state with the widgets.
 */
#include "widget/dashboard/dashboard_tiles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace pos {

QString compactNumber(double number)
{
    // Infinity and NaN leave here, so they are written without a unit suffix.
    if (!std::isfinite(number))
        return QString::number(number);
    const double magnitude = std::fabs(number);
    if (magnitude < 1000)
        return QString::number(std::round(number), 'f', 0);
    static const char *const suffixes[] = {"K", "M", "B", "T"};
    int step = 0;
    double scaled = magnitude / 1000;
    // Stops at the last suffix, so larger values just grow within T: 1.5e16 becomes "15000T".
    while (scaled >= 1000 && step < 3) {
        scaled /= 1000;
        ++step;
    }
    // Two significant digits below 10 of a unit (1.2K), whole units above (15K, 123K).
    double shown = scaled < 10 ? std::round(scaled * 10) / 10 : std::round(scaled);
    // Rounding can carry into the next unit: 999600 scales to 999.6, rounds to 1000 and is
    // therefore shown as "1M", not "1000K".
    if (shown >= 1000 && step < 3) {
        shown = 1;
        ++step;
    }
    // The decimal appears only when it says something: 1234 gives "1.2K", 2000 gives "2K", and
    // 9960 rounds up to 10 and gives "10K".
    QString text = QString::number(shown, 'f', shown < 10 && shown != std::floor(shown) ? 1 : 0);
    return (number < 0 ? QStringLiteral("-") : QString()) + text + QLatin1String(suffixes[step]);
}

StoreInsightCardDashboardComponent::StoreInsightCardDashboardComponent(StoreInsightCardDashboardComponentData data,
                                                                       QColor colour, std::function<void()> onTap,
                                                                       QWidget *parent)
    : QFrame(parent)
    , m_colour(colour)
    , m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("StoreInsightCardDashboardComponent"));
    setCursor(Qt::PointingHandCursor);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMinimumHeight(90);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("cardIcon"));
    icon->setPixmap(data.icon.pixmap(32, 32));
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = new QLabel(data.title, this);
    m_title->setObjectName(QStringLiteral("cardTitle"));
    m_title->setStyleSheet(QStringLiteral("color: white; font-weight: bold; font-size: 18px;"));
    m_subtitle = new QLabel(data.subtitle, this);
    m_subtitle->setObjectName(QStringLiteral("cardSubtitle"));
    m_subtitle->setStyleSheet(QStringLiteral("color: white;"));
    texts->addStretch(1);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    texts->addStretch(1);
    row->addLayout(texts, 1);
}

void StoreInsightCardDashboardComponent::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 20, 20);
    // Without the clip the circles below would paint over the rounded corners.
    painter.setClipPath(shape);
    QLinearGradient gradient(0, 0, 0, height());
    QColor faded = m_colour;
    faded.setAlphaF(0.7);
    gradient.setColorAt(0, m_colour);
    gradient.setColorAt(1, faded);
    painter.fillPath(shape, gradient);
    // The background decoration: two white circles at 10 %, one past the top-right corner, one past the bottom-left.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 26));
    // The centre lies 25 px inside the top and right edges with a radius of 50, so a 25 px strip
    // is cut off on both sides.
    painter.drawEllipse(QPointF(width() - 50 + 25, 50 - 25), 50, 50);
    painter.drawEllipse(QPointF(100 - 70, height() - 100 + 70), 100, 100);
}

void StoreInsightCardDashboardComponent::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // Fixing the height causes another resize, so it is done only when a limit differs; the second
    // pass finds both equal and ends there. A width of 320 gives a height of 180.
    const int height = heightForWidth(width());
    if (minimumHeight() != height || maximumHeight() != height)
        setFixedHeight(height);
}

void StoreInsightCardDashboardComponent::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    // Releasing outside the card cancels the tap, and an empty callback makes the card inert.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
}

Indicator::Indicator(QColor colour, const QString &text, bool isSquare, int size, QColor textColor, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Indicator"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto *mark = new QLabel(this);
    mark->setFixedSize(size, size);
    // Half the size as radius turns the mark into a circle: 8 px for a size of 16.
    mark->setStyleSheet(
        QStringLiteral("background: %1; border-radius: %2px;").arg(colour.name()).arg(isSquare ? 0 : size / 2));
    row->addWidget(mark, 0, Qt::AlignTop);
    m_text = new QLabel(text, this);
    m_text->setObjectName(QStringLiteral("indicatorText"));
    m_text->setStyleSheet(
        QStringLiteral("color: %1; font-weight: bold; font-size: 16pt;").arg(textColor.name(QColor::HexRgb)));
    row->addWidget(m_text, 1);
}

} // namespace pos
