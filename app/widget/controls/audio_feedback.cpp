/*
 * Runs the sound and the action of a tap for three kinds of control. The click handlers of the two
 * buttons and tap() of the ink well hand their stored callback to runWithTapSound(), which starts
 * the shared sound, then calls the callback, and logs what either throws. The ink well is a plain
 * widget, so it works out clicks and key presses itself and paints a ripple driven by an
 * animation. The replaceable sound and the tag counter are shared by the whole process.
 */
#include "widget/controls/audio_feedback.h"

#include "platform/platform_helpers.h"
#include "widget/controls/responsive_helper.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <atomic>
#include <cmath>
#include <exception>

Q_LOGGING_CATEGORY(lcTap, "pos.widgets.tap")

namespace pos {

namespace {

std::function<void()> &tapSound()
{
    // Built on the first call and empty until setTapSound() fills it; while it is empty,
    // runWithTapSound() falls back to playAsset().
    static std::function<void()> sound;
    return sound;
}

QString primaryColorName()
{
    return getPrimaryColor().name();
}

// Counts up from 1 for the life of the process, so two buttons do not get the same tag, and 0 is
// not handed out.
std::atomic<quint64> g_nextTag{1};

} // namespace

void setTapSound(std::function<void()> sound)
{
    tapSound() = std::move(sound);
}

void runWithTapSound(const std::function<void()> &action)
{
    // Sound and action have a try block each: with a shared one, a sound that throws would skip
    // the action.
    try {
        if (tapSound())
            tapSound()();
        else
            playAsset();
    } catch (const std::exception &error) {
        qCDebug(lcTap) << "tap sound failed:" << error.what();
    } catch (...) {
        qCDebug(lcTap) << "tap sound failed";
    }
    if (!action)
        return;
    try {
        action();
    } catch (const std::exception &error) {
        qCDebug(lcTap) << "tap action failed:" << error.what();
    } catch (...) {
        qCDebug(lcTap) << "tap action failed";
    }
}

AudioFeedBackElevatedButton::AudioFeedBackElevatedButton(std::function<void()> onPressed, QWidget *child,
                                                         QWidget *parent)
    : QPushButton(parent)
    , m_onPressed(std::move(onPressed))
{
    setUp();
    if (child) {
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(16, 8, 16, 8);
        layout->addWidget(child, 0, Qt::AlignCenter);
        // Lets presses on the child fall through to the button; a child that handled the mouse
        // itself would keep clicked() from firing.
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
        // A push button takes its size hint from its own text and icon, not from a layout inside
        // it. The minimum makes room for the child: a hint of 50 x 20 plus the margins gives 82 x
        // 36.
        setMinimumSize(layout->sizeHint());
    }
}

AudioFeedBackElevatedButton::AudioFeedBackElevatedButton(std::function<void()> onPressed, const QString &text,
                                                         QWidget *parent)
    : QPushButton(text, parent)
    , m_onPressed(std::move(onPressed))
{
    setUp();
}

void AudioFeedBackElevatedButton::setUp()
{
    setObjectName(QStringLiteral("audioFeedBackElevatedButton"));
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 0px; "
                                 "padding: 8px 16px; font-weight: bold; }"
                                 "QPushButton:pressed { background: %2; }"
                                 "QPushButton:disabled { background: #bdbdbd; }")
                      .arg(primaryColorName(), getPrimaryColor().darker(130).name()));
    connect(this, &QPushButton::clicked, this, [this] { runWithTapSound(m_onPressed); });
}

AudioFeedBackInkWell::AudioFeedBackInkWell(std::function<void()> onTap, QWidget *child, QWidget *parent)
    : QWidget(parent)
    , m_onTap(std::move(onTap))
    , m_child(child)
    , m_ripple(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("audioFeedBackInkWell"));
    setCursor(Qt::PointingHandCursor);
    // Without a focus policy the widget would not get the keyboard focus, and keyPressEvent()
    // could not act as a tap.
    setFocusPolicy(Qt::StrongFocus);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child)
        layout->addWidget(child);
    m_ripple->setStartValue(0.0);
    m_ripple->setEndValue(1.0);
    m_ripple->setDuration(300);
    connect(m_ripple, &QVariantAnimation::valueChanged, this, [this] { update(); });
    // By now the animation has left the running state, so this last repaint draws no ink and wipes
    // the final frame of the ripple.
    connect(m_ripple, &QVariantAnimation::finished, this, [this] { update(); });
}

bool AudioFeedBackInkWell::isRippling() const
{
    return m_ripple->state() == QAbstractAnimation::Running;
}

void AudioFeedBackInkWell::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    m_rippleCentre = event->position();
    // start() does nothing on a running animation, so a second press within the 300 ms needs the
    // stop() first to begin again from zero.
    m_ripple->stop();
    m_ripple->start();
    event->accept();
}

void AudioFeedBackInkWell::mouseReleaseEvent(QMouseEvent *event)
{
    const bool wasPressed = m_pressed;
    m_pressed = false;
    // A tap needs a left press and a left release that both fall on this widget; sliding off
    // before letting go cancels it.
    if (event->button() == Qt::LeftButton && wasPressed && rect().contains(event->position().toPoint())) {
        // Accepting comes before tap(), and nothing follows tap() but the return, because the
        // callback may delete this widget.
        event->accept();
        tap();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void AudioFeedBackInkWell::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        // A key press has no position, so the ripple spreads from the middle.
        m_rippleCentre = rect().center();
        m_ripple->stop();
        m_ripple->start();
        tap();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AudioFeedBackInkWell::tap()
{
    // The callback may destroy this widget, for example by closing its page. The guarded pointer
    // then reads null and the signal is skipped.
    QPointer<AudioFeedBackInkWell> self(this);
    runWithTapSound(m_onTap);
    if (self)
        emit self->tapped();
}

void AudioFeedBackInkWell::paintEvent(QPaintEvent *)
{
    if (!isRippling())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), RoundedCorner::storeCard(), RoundedCorner::storeCard());
    painter.setClipPath(clip);
    const double progress = m_ripple->currentValue().toDouble();
    // The diagonal is the greatest distance between two points of the widget, so the full circle
    // covers it wherever the press was: 30 x 40 gives a radius of 50.
    const double reach = std::hypot(width(), height());
    QColor ink(0, 0, 0);
    // The ink thins out as it spreads: opacity 0.12 at the start, 0.09 halfway and 0.06 at the
    // end. It is painted beneath the child, so it shows where the child leaves its own background
    // unpainted.
    ink.setAlphaF(0.12 * (1.0 - progress * 0.5));
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    painter.drawEllipse(m_rippleCentre, reach * progress, reach * progress);
}

CartAudioFeedbackFloatingActionButton::CartAudioFeedbackFloatingActionButton(std::function<void()> onPressed,
                                                                             const QIcon &icon, QWidget *parent)
    : QToolButton(parent)
    , m_onPressed(std::move(onPressed))
    , m_tag(g_nextTag++)
{
    setObjectName(QStringLiteral("cartAudioFeedbackFloatingActionButton"));
    setProperty("heroTag", m_tag);
    setIcon(icon);
    setIconSize(QSize(18, 18));
    // The style sheet's radius of 20 is half of this side, which is what makes the button round;
    // change the two together.
    setFixedSize(40, 40);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: 20px; }"
                                 "QToolButton:pressed { background: %2; }"
                                 "QToolButton:disabled { background: #bdbdbd; }")
                      .arg(primaryColorName(), getPrimaryColor().darker(130).name()));
    connect(this, &QToolButton::clicked, this, [this] { runWithTapSound(m_onPressed); });
}

} // namespace pos
