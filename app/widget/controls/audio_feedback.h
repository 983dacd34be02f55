#pragma once

// Controls that start the tap sound and then, without waiting for it, run their action. Whatever the sound or the
// action throws is written to the debug console and goes no further: a tap never breaks the screen.

#include <QIcon>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>

#include <functional>

class QVariantAnimation;

namespace pos {

// Starts the tap sound, then runs `action` (when given).
void runWithTapSound(const std::function<void()> &action);

// What starts the tap sound: playAsset unless replaced. An empty function puts playAsset back.
void setTapSound(std::function<void()> sound);

// A raised button filled with the primary colour, square corners, showing its child (or a text).
class AudioFeedBackElevatedButton : public QPushButton
{
    Q_OBJECT
public:
    // The button shows `child` (it takes ownership) in place of a text.
    AudioFeedBackElevatedButton(std::function<void()> onPressed, QWidget *child, QWidget *parent = nullptr);
    AudioFeedBackElevatedButton(std::function<void()> onPressed, const QString &text, QWidget *parent = nullptr);

private:
    void setUp();
    std::function<void()> m_onPressed;
};

// A tappable area round its child, with a ripple from the pressed point clipped to corners of 10.
class AudioFeedBackInkWell : public QWidget
{
    Q_OBJECT
public:
    // Takes ownership of `child`.
    AudioFeedBackInkWell(std::function<void()> onTap, QWidget *child, QWidget *parent = nullptr);

    QWidget *child() const { return m_child; }
    // Whether a ripple is being drawn.
    bool isRippling() const;

signals:
    void tapped();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void tap();

    std::function<void()> m_onTap;
    QWidget *m_child;
    QVariantAnimation *m_ripple;
    QPointF m_rippleCentre;
    bool m_pressed = false;
};

// A small round action button without elevation showing an icon (the minus and plus of quantity steppers). Every
// instance carries its own tag, so several can stand on one screen.
class CartAudioFeedbackFloatingActionButton : public QToolButton
{
    Q_OBJECT
public:
    CartAudioFeedbackFloatingActionButton(std::function<void()> onPressed, const QIcon &icon,
                                          QWidget *parent = nullptr);

    quint64 tag() const { return m_tag; }

private:
    std::function<void()> m_onPressed;
    quint64 m_tag;
};

} // namespace pos
