#pragma once

// The main dashboard's coloured count card, the chart legend row and the compact number form the count cards write.

#include <QColor>
#include <QFrame>
#include <QIcon>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;

namespace pos {

// 1234 as "1.2K", 15000 as "15K", 999 as it is; then M, B and T.
QString compactNumber(double number);

struct StoreInsightCardDashboardComponentData
{
    QString title;
    QString subtitle;
    QIcon icon;
};

// A 16:9 card on a vertical gradient of `colour` (to 70 % of it), a white icon before the white title and subtitle,
// two faint circles behind them; a tap runs `onTap`.
class StoreInsightCardDashboardComponent : public QFrame
{
    Q_OBJECT
public:
    StoreInsightCardDashboardComponent(StoreInsightCardDashboardComponentData data, QColor colour,
                                       std::function<void()> onTap, QWidget *parent = nullptr);

    QLabel *titleLabel() const { return m_title; }
    QLabel *subtitleLabel() const { return m_subtitle; }
    QColor colour() const { return m_colour; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width * 9 / 16; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    // A row of cards shares out its width: each card takes the height its width asks for.
    void resizeEvent(QResizeEvent *event) override;

private:
    QColor m_colour;
    std::function<void()> m_onTap;
    QLabel *m_title;
    QLabel *m_subtitle;
};

// A chart legend row: a square of the colour, a gap of 4 and the text in bold.
class Indicator : public QWidget
{
    Q_OBJECT
public:
    Indicator(QColor colour, const QString &text, bool isSquare = true, int size = 16,
              QColor textColor = QColor(0xFF505050u), QWidget *parent = nullptr);

    QLabel *textLabel() const { return m_text; }

private:
    QLabel *m_text;
};

} // namespace pos
