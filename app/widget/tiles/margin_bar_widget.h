#pragma once

// The profit margin of a batch as a bar with its percentage and a rating ("Margin – Good").

#include <QColor>
#include <QString>
#include <QWidget>

namespace pos {

class MarginBarWidget : public QWidget
{
public:
    MarginBarWidget(double cost, double price, QWidget *parent = nullptr);

    double cost() const { return m_cost; }
    double price() const { return m_price; }

    // (price - cost) / price * 100; 0 for a price of 0 and for a cost or price that is not a finite number.
    double margin() const { return marginOf(m_cost, m_price); }
    // The margin rounded (halves away from zero) and limited to 0..100.
    int barPercentage() const { return barPercentageOf(margin()); }
    QString marginLabel() const { return marginLabelOf(margin()); }
    QColor marginColor() const { return marginColorOf(margin()); }

    static double marginOf(double cost, double price);
    static int barPercentageOf(double margin);
    // The rating of the margin before rounding and limiting.
    static QString marginLabelOf(double margin);
    static QColor marginColorOf(double margin);

private:
    double m_cost;
    double m_price;
};

} // namespace pos
