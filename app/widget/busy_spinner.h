#pragma once

#include <QColor>
#include <QWidget>

class QTimer;

namespace pos {

// A small circular busy indicator: a turning arc, drawn only while the widget is visible.
class BusySpinner : public QWidget
{
public:
    explicit BusySpinner(int diameter, QColor color, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QColor m_color;
    QTimer *m_timer;
    int m_angle = 0;
};

} // namespace pos
