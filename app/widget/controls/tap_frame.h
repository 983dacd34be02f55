#pragma once

// A frame that reports a tap: a left press and its release inside it (buttons on it keep their own clicks).

#include <QFrame>

#include <functional>

namespace pos {

class TapFrame : public QFrame
{
    Q_OBJECT
public:
    explicit TapFrame(QWidget *parent = nullptr);
    // Runs `onTap` on each tap.
    TapFrame(std::function<void()> onTap, QWidget *parent);

signals:
    void tapped();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_pressed = false;
};

} // namespace pos
