#pragma once

// The body of the pages laid out as the payment screen is: in a scroll area, one row centred at the payment-panel
// width of the window's band (all of the width when that is unbounded), the totals on a rounded card on the left
// and a column of inputs on the right.

#include <QScrollArea>

class QFrame;
class QVBoxLayout;

namespace pos {

class PaymentPanelRow : public QScrollArea
{
    Q_OBJECT
public:
    // The card and the column share the row as `totalsStretch` to `columnStretch`; `columnSpacing` apart.
    PaymentPanelRow(int totalsStretch, int columnStretch, int columnSpacing, QWidget *parent = nullptr);

    QWidget *row() const { return m_row; }
    QFrame *totalsCard() const { return m_totalsCard; }
    QWidget *column() const { return m_column; }

    // Moves `part` onto the card or into the column; a part that was hidden stays hidden.
    void setTotals(QWidget *part);
    void addToColumn(QWidget *part, int stretch = 0);
    void addColumnStretch();
    // Sets the row's width for the window's band now (call it on every resize of the page).
    void fitWidth();

private:
    QWidget *m_row = nullptr;
    QFrame *m_totalsCard = nullptr;
    QVBoxLayout *m_totalsLayout = nullptr;
    QWidget *m_column = nullptr;
    QVBoxLayout *m_columnLayout = nullptr;
};

} // namespace pos
