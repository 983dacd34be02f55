/*
 * Draws four dots turning round a centre, and a centred waiting panel built around them. A
 * repeating timer advances the angle and asks for a repaint, and paintEvent turns the painter by
 * that angle before placing the dots. The show and hide events start and stop the timer, so a
 * hidden indicator causes no ticks.
 */
#include "widget/busy_indicator.h"

#include "widget/app_theme.h"

#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace pos {

namespace {

// A full turn takes 360 / 6 = 60 ticks of 16 ms, so 960 ms.
constexpr int kFrameMs = 16;
constexpr int kDegreesPerFrame = 6; // one turn a second

} // namespace

BusyIndicator::BusyIndicator(int size, QColor color, QWidget *parent)
    : QWidget(parent)
    , m_size(size)
    , m_color(color.isValid() ? color : QColor::fromRgba(kAppSeedColor))
    , m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("busyIndicator"));
    setFixedSize(size, size);
    setAttribute(Qt::WA_TranslucentBackground);
    m_timer->setInterval(kFrameMs);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + kDegreesPerFrame) % 360;
        update();
    });
}

bool BusyIndicator::isSpinning() const
{
    return m_timer->isActive();
}

QSize BusyIndicator::sizeHint() const
{
    return {m_size, m_size};
}

void BusyIndicator::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_timer->start();
}

void BusyIndicator::hideEvent(QHideEvent *event)
{
    m_timer->stop();
    QWidget::hideEvent(event);
}

void BusyIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    const QPointF centre(width() / 2.0, height() / 2.0);
    // For a size of 40 the dot is 8 across and the radius 16, so the largest dot reaches 16 + 4 =
    // 20 and just touches the widget's edge without being clipped.
    const double dot = m_size / 5.0;
    const double radius = m_size / 2.0 - dot / 2.0;
    painter.translate(centre);
    painter.rotate(m_angle);
    // Four dots a quarter turn apart; their sizes breathe with the turn so the motion reads at a glance.
    for (int i = 0; i < 4; ++i) {
        // The factors are 0.7, 0.8, 0.9 and 1.0 for i from 0 to 3.
        const double scale = 0.6 + 0.4 * (i + 1) / 4.0;
        painter.drawEllipse(QPointF(radius, 0), dot * scale / 2.0, dot * scale / 2.0);
        painter.rotate(90);
    }
}

LoadingContent::LoadingContent(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("loadingContent"));
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->addStretch(1);
    // The invalid colour makes the indicator fall back to kAppSeedColor.
    auto *indicator = new BusyIndicator(40, QColor(), this);
    layout->addWidget(indicator, 0, Qt::AlignHCenter);
    layout->addSpacing(20);
    auto *text = new QLabel(waitingText(), this);
    text->setObjectName(QStringLiteral("loadingText"));
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text, 0, Qt::AlignHCenter);
    layout->addStretch(1);
}

QString LoadingContent::waitingText()
{
    return QStringLiteral("Please be patient, We're on it!");
}

} // namespace pos
