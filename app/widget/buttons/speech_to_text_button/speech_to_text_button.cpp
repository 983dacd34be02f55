/*
 * Turns holding the mouse button into a speech session and reflects its state in a coloured pill.
 * A press runs _startListening, which asks the owner, prepares the recogniser through
 * _ensureSpeech and then listens; a release runs _stopListening, and leaves a flag when the start
 * is still under way. Recogniser callbacks feed text and errors to the owner and move m_listening,
 * whose changes fade the colour. The widget can be destroyed while a coroutine waits, so the
 * coroutines hold a QPointer to it and check that before touching members again.
 */
#include "widget/buttons/speech_to_text_button/speech_to_text_button.h"

#include "platform/platform_helpers.h"

#include <QEvent>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVariantAnimation>

namespace pos {

namespace {

const QColor kDisabled(0x9e, 0x9e, 0x9e);
const QColor kListening(0xf4, 0x51, 0x1e); // between red and deep orange

void drawMicrophone(QPainter &p, const QRectF &box, bool filled)
{
    p.save();
    QPen pen(Qt::white, 2);
    p.setPen(pen);
    // For a box of 22 the capsule is 8.8 by 13.2 with a corner radius of 4.4, which makes its ends
    // half circles.
    const QRectF capsule(box.center().x() - box.width() * 0.2, box.top(), box.width() * 0.4, box.height() * 0.6);
    if (filled)
        p.setBrush(Qt::white);
    else
        p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(capsule, capsule.width() / 2, capsule.width() / 2);
    p.setBrush(Qt::NoBrush);
    const QRectF arc(box.left() + box.width() * 0.1, box.top() + box.height() * 0.2, box.width() * 0.8,
                     box.height() * 0.6);
    // Angles are in sixteenths of a degree: from nine o'clock, counter-clockwise through the
    // bottom to three o'clock, forming the cradle from which the stem hangs.
    p.drawArc(arc, 180 * 16, 180 * 16);
    p.drawLine(QPointF(box.center().x(), arc.bottom()), QPointF(box.center().x(), box.bottom()));
    p.restore();
}

} // namespace

SpeechToTextButton::SpeechToTextButton(Settings settings, QWidget *parent)
    : QWidget(parent)
    , m_settings(std::move(settings))
{
    setObjectName(QStringLiteral("speechToTextButton"));
    setCursor(Qt::PointingHandCursor);
    m_colour = targetColour();
    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(160);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_colour = value.value<QColor>();
        update();
    });
}

SpeechToTextButton::~SpeechToTextButton()
{
    // Leaving while listening cancels the session: nothing heard is reported afterwards.
    if (m_speech && (m_listening || m_starting))
        m_speech->cancel();
}

QString SpeechToTextButton::label() const
{
    return m_listening ? m_settings.listeningLabel : m_settings.idleLabel;
}

QSize SpeechToTextButton::sizeHint() const
{
    // Measures both labels so that the hint stays the same when the state changes; the 80 leaves
    // room for the icon, the gap and the rounded ends.
    const int text = fontMetrics().horizontalAdvance(m_settings.listeningLabel);
    return {std::max(text, fontMetrics().horizontalAdvance(m_settings.idleLabel)) + 80, 52};
}

QColor SpeechToTextButton::targetColour() const
{
    if (!isEnabled())
        return kDisabled;
    return m_listening ? kListening : getPrimaryColor();
}

void SpeechToTextButton::animateLook()
{
    m_animation->stop();
    // Starting from the colour now shown lets a fade that is cut short turn round without a jump.
    m_animation->setStartValue(m_colour);
    m_animation->setEndValue(targetColour());
    m_animation->start();
    update();
}

void SpeechToTextButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF pill = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(Qt::NoPen);
    p.setBrush(m_colour);
    p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    const QString text = label();
    const int textWidth = QFontMetrics(bold).horizontalAdvance(text);
    // A height of 52 gives a pill of 50 and the full icon of 22; a height of 30 gives a pill of 28
    // and an icon of 12.
    const qreal iconSide = std::min<qreal>(22, pill.height() - 16);
    const qreal total = iconSide + 8 + textWidth;
    const qreal left = pill.center().x() - total / 2;
    drawMicrophone(p, QRectF(left, pill.center().y() - iconSide / 2, iconSide, iconSide), m_listening);
    p.setPen(Qt::white);
    p.drawText(QRectF(left + iconSide + 8, pill.top(), textWidth + 2, pill.height()), Qt::AlignVCenter | Qt::AlignLeft,
               text);
}

void SpeechToTextButton::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    // QCoro tasks start at once and run on when the returned task is dropped, so nothing waits
    // here.
    if (event->button() == Qt::LeftButton && isEnabled())
        _startListening();
}

void SpeechToTextButton::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    // While m_listening is still false _stopListening returns at once, so the flag is what makes
    // _startListening end the session as soon as it has started.
    if (m_starting)
        m_releasedWhileStarting = true;
    _stopListening();
}

void SpeechToTextButton::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        animateLook();
}

SpeechRecognizer &SpeechToTextButton::_engine()
{
    if (!m_speech)
        m_speech = &speechRecognizer();
    return *m_speech;
}

QCoro::Task<void> SpeechToTextButton::_startListening()
{
    // One press at a time: a second one during the owner's check, the start-up or a running
    // session is dropped.
    if (!isEnabled() || m_listening || m_initializing || m_starting)
        co_return;
    QPointer<SpeechToTextButton> self(this);
    m_starting = true;
    m_releasedWhileStarting = false;
    bool allowed = true;
    if (m_settings.canStart) {
        allowed = co_await m_settings.canStart();
        if (!self)
            co_return;
    }
    if (!allowed) {
        m_starting = false;
        co_return;
    }
    const bool started = co_await _startSession();
    if (!self)
        co_return;
    m_starting = false;
    if (!started)
        co_return;
    // Must come before the stop below, since _stopListening without force returns when m_listening
    // is false.
    _setListening(true);
    if (m_releasedWhileStarting) {
        m_releasedWhileStarting = false;
        co_await _stopListening();
    }
}

QCoro::Task<bool> SpeechToTextButton::_startSession()
{
    QPointer<SpeechToTextButton> self(this);
    const bool usable = co_await _ensureSpeech();
    if (!self)
        co_return false;
    if (!usable) {
        reportError(QStringLiteral("Speech recognition is unavailable."));
        co_return false;
    }
    SpeechListenOptions options;
    options.listenFor = m_settings.listenFor;
    options.pauseFor = m_settings.pauseFor;
    options.partialResults = m_settings.partialResults;
    options.listenMode = m_settings.listenMode;
    // Named before the await: GCC 12 mishandles a lambda temporary inside a co_await expression.
    SpeechRecognizer::ResultHandler onResult = [self](const SpeechRecognitionResult &result) {
        if (self)
            self->_handleResult(result);
    };
    try {
        co_await _engine().listen(std::move(onResult), options);
    } catch (const std::exception &error) {
        if (self)
            self->reportError(QString::fromUtf8(error.what()));
        co_return false;
    }
    co_return bool(self);
}

QCoro::Task<bool> SpeechToTextButton::_ensureSpeech()
{
    SpeechRecognizer &engine = _engine();
    // A recogniser that was set up but is no longer available is initialised again, and so is one
    // whose last start-up failed, because m_initialized is set below even after a failure.
    if (m_initialized && engine.isAvailable()) {
        m_available = true;
        co_return true;
    }
    if (m_initialized)
        m_initialized = false;
    m_initializing = true;
    QPointer<SpeechToTextButton> self(this);
    SpeechRecognizer::ErrorHandler onError = [self](const SpeechRecognitionError &error) {
        if (self)
            self->_handleSpeechError(error);
    };
    SpeechRecognizer::StatusHandler onStatus = [self](const QString &status) {
        if (self)
            self->_handleSpeechStatus(status);
    };
    try {
        const bool ok = co_await engine.initialize(std::move(onError), std::move(onStatus));
        if (!self)
            co_return false;
        m_available = ok && engine.isAvailable();
    } catch (const std::exception &error) {
        if (!self)
            co_return false;
        m_available = false;
        reportError(QString::fromUtf8(error.what()));
    }
    m_initialized = true;
    m_initializing = false;
    update();
    co_return m_available;
}

QCoro::Task<void> SpeechToTextButton::_stopListening(bool force)
{
    if (!m_speech || !(force || m_listening))
        co_return;
    QPointer<SpeechToTextButton> self(this);
    SpeechRecognizer *speech = m_speech;
    // C++ forbids co_await inside a catch block, so the failure is noted here and the fallback
    // cancel runs after the handler.
    bool failed = false;
    try {
        if (force)
            co_await speech->cancel();
        else
            co_await speech->stop();
    } catch (const std::exception &) {
        failed = true;
    }
    if (failed && !force) {
        try {
            co_await speech->cancel();
        } catch (const std::exception &) {
        }
    }
    if (!self)
        co_return;
    // A forced stop forgets the recogniser, so the next start fetches it anew and initialises it
    // again.
    if (force) {
        m_speech = nullptr;
        m_initialized = false;
        m_available = false;
    }
    _setListening(false);
}

void SpeechToTextButton::_handleResult(const SpeechRecognitionResult &result)
{
    const QString text = result.recognizedWords.trimmed();
    if (!text.isEmpty() && m_settings.onText)
        m_settings.onText(text, result.finalResult);
}

void SpeechToTextButton::_handleSpeechStatus(const QString &status)
{
    const QString lower = status.toLower();
    // A status such as "notListening" contains "listening" too, hence the second test; a status
    // with neither word, such as "done", also ends the listening state.
    _setListening(lower.contains(QLatin1String("listening")) && !lower.contains(QLatin1String("not")));
}

void SpeechToTextButton::_handleSpeechError(const SpeechRecognitionError &error)
{
    QString message = error.errorMsg;
    if (message.isEmpty())
        message = QStringLiteral("Speech error") + (error.permanent ? QStringLiteral(" (permanent)") : QString());
    m_available = !error.permanent;
    reportError(message);
    // A passing error leaves the listening state alone; a permanent one ends it.
    if (error.permanent)
        _setListening(false);
}

void SpeechToTextButton::_setListening(bool value)
{
    // Repeated statuses would otherwise restart the fade.
    if (value == m_listening)
        return;
    m_listening = value;
    animateLook();
}

void SpeechToTextButton::reportError(const QString &message)
{
    if (m_settings.onError)
        m_settings.onError(message);
}

} // namespace pos
