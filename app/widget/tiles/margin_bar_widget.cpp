/*
 * Shows a profit margin as a coloured bar, a percentage and a rating. The constructor works
 * everything out once from cost and price, so the widget keeps its first picture for life. The bar
 * and the percentage use the rounded, limited value, while the rating and the colour use the raw
 * margin: 59.6 shows as 60% but is rated Good.
 */
#include "widget/tiles/margin_bar_widget.h"

#include "widget/tiles/tile_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace pos {

namespace {

// The coloured share of the bar over a light grey rest.
class MarginBar : public QWidget
{
public:
    MarginBar(int percentage, QColor color, QWidget *parent)
        : QWidget(parent)
        , m_percentage(percentage)
        , m_color(color)
    {
        setFixedHeight(20);
        setMinimumWidth(40);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // Rounds to the nearest pixel: 33 percent of a width of 250 is 82.5, so 83 pixels are
        // coloured and 167 grey. The grey part starts at `filled`, which leaves no gap or overlap.
        const int filled = int(std::lround(width() * m_percentage / 100.0));
        painter.fillRect(QRect(0, 0, filled, height()), m_color);
        painter.fillRect(QRect(filled, 0, width() - filled, height()), tileColors::lightGrey);
    }

private:
    int m_percentage;
    QColor m_color;
};

} // namespace

MarginBarWidget::MarginBarWidget(double cost, double price, QWidget *parent)
    : QWidget(parent)
    , m_cost(cost)
    , m_price(price)
{
    setObjectName(QStringLiteral("marginBarWidget"));
    const int percentage = barPercentage();
    const QColor color = marginColor();

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto *left = new QHBoxLayout;
    left->setSpacing(8);
    auto *bar = new MarginBar(percentage, color, this);
    bar->setObjectName(QStringLiteral("marginBar"));
    // The stretch gives the bar the room that the percentage label leaves; the outer row then
    // splits its width evenly between this group and the rating.
    left->addWidget(bar, 1);
    auto *percent = new QLabel(QString::number(percentage) + QLatin1Char('%'), this);
    percent->setObjectName(QStringLiteral("marginPercentage"));
    QFont bold = percent->font();
    bold.setBold(true);
    percent->setFont(bold);
    percent->setStyleSheet(QStringLiteral("color: black;"));
    left->addWidget(percent);
    row->addLayout(left, 1);

    auto *rating = new QLabel(QStringLiteral("Margin \u2013 ") + marginLabel(), this);
    rating->setObjectName(QStringLiteral("marginRating"));
    rating->setFont(bold);
    rating->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    rating->setContentsMargins(12, 0, 0, 0);
    row->addWidget(rating, 1);
}

// A cost of 60 at a price of 100 gives 40; a cost of 150 gives -50, as losses stay negative here.
double MarginBarWidget::marginOf(double cost, double price)
{
    if (price == 0 || !std::isfinite(cost) || !std::isfinite(price))
        return 0;
    const double margin = (price - cost) / price * 100;
    // Finite inputs can still overflow: a huge cost over a tiny price makes the quotient infinite,
    // which becomes 0.
    return std::isfinite(margin) ? margin : 0;
}

int MarginBarWidget::barPercentageOf(double margin)
{
    // std::clamp would let NaN through, and casting that to int is undefined.
    if (!std::isfinite(margin))
        return 0;
    // std::round rounds halves away from zero; clamp first so the cast is always defined.
    return int(std::round(std::clamp(margin, 0.0, 100.0)));
}

QString MarginBarWidget::marginLabelOf(double margin)
{
    // The limits are inclusive and tested from the top down, so their order matters: 45 is Good,
    // 44.9 is Average. Losses fall through to Poor.
    if (margin >= 60)
        return QStringLiteral("Excellent");
    if (margin >= 45)
        return QStringLiteral("Good");
    if (margin >= 31)
        return QStringLiteral("Average");
    if (margin >= 20)
        return QStringLiteral("Not Great");
    return QStringLiteral("Poor");
}

QColor MarginBarWidget::marginColorOf(double margin)
{
    // Repeats the limits of marginLabelOf; change both together, or the colour stops matching the
    // word.
    if (margin >= 60)
        return tileColors::green;
    if (margin >= 45)
        return tileColors::lightGreen;
    if (margin >= 31)
        return tileColors::darkYellow;
    if (margin >= 20)
        return tileColors::orange;
    return tileColors::red;
}

} // namespace pos
