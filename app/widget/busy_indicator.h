#pragma once

// The busy animation screens show while their data loads: four dots turning round a centre, in the primary
// colour. LoadingContent puts it in the middle of its area with the waiting text under it.

#include <QColor>
#include <QWidget>

class QTimer;

namespace pos {

class BusyIndicator : public QWidget
{
    Q_OBJECT
public:
    // `size` is the side of the square the dots turn in.
    explicit BusyIndicator(int size = 40, QColor color = QColor(), QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    // The current turn in degrees (0..359); advances while the indicator is shown.
    int angle() const { return m_angle; }
    bool isSpinning() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int m_size;
    QColor m_color;
    int m_angle = 0;
    QTimer *m_timer;
};

// Centred: the busy indicator (40, primary colour) and, 20 below it, "Please be patient, We're on it!".
class LoadingContent : public QWidget
{
    Q_OBJECT
public:
    explicit LoadingContent(QWidget *parent = nullptr);

    static QString waitingText();
};

} // namespace pos
