#include "widget/barcode_keyboard_listener.h"

#include "util/clock.h"

#include <QApplication>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <QWindow>

namespace pos {

namespace {

// Windows scan code of the right Shift key (the left one is 0x2A).
constexpr quint32 kWindowsRightShiftScanCode = 0x36;

// A key that is still down this long after its press is held by a hand: keyboards start repeating after a delay
// of 200 ms or more, while a scanner's key stroke lasts a few milliseconds.
constexpr quint64 kHeldKeyMs = 150;

} // namespace

BarcodeKeyboardListener::BarcodeKeyboardListener(QWidget *child, ScanCallback onBarcodeScanned,
                                                 std::chrono::milliseconds bufferDuration, QWidget *parent)
    : QWidget(parent)
    , m_child(child)
    , m_onBarcodeScanned(std::move(onBarcodeScanned))
    , m_bufferDuration(bufferDuration)
{
    setObjectName(QStringLiteral("barcodeKeyboardListener"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (m_child)
        layout->addWidget(m_child);
    setFocusPolicy(Qt::NoFocus);
    qApp->installEventFilter(this);
}

BarcodeKeyboardListener::~BarcodeKeyboardListener()
{
    qApp->removeEventFilter(this);
}

std::optional<QString> BarcodeKeyboardListener::characterOf(const QKeyEvent &event)
{
    if (event.type() != QEvent::KeyRelease)
        return std::nullopt;
    if (event.modifiers().testFlag(Qt::KeypadModifier))
        return std::nullopt;
    const int key = event.key();
    if (key == Qt::Key_Return)
        return QStringLiteral("\n");
    const bool isShift = key == Qt::Key_Shift;
#ifdef Q_OS_WIN
    if (isShift && event.nativeScanCode() == kWindowsRightShiftScanCode)
        return std::nullopt;
    if (isShift || (key > 0 && key <= 0xff))
        return QString(QChar(char16_t(event.nativeVirtualKey())));
    return std::nullopt;
#else
    Q_UNUSED(kWindowsRightShiftScanCode);
    // Elsewhere the key's label: the text it typed. The Shift keys type nothing.
    if (isShift || key <= 0 || key > 0xff)
        return std::nullopt;
    if (event.text().isEmpty())
        return std::nullopt;
    return event.text();
#endif
}

bool BarcodeKeyboardListener::isNewDelivery(QObject *watched, const QKeyEvent *event)
{
    const bool sameEvent = event == m_lastEvent && event->timestamp() == m_lastTimestamp && event->key() == m_lastKey;
    bool repeatDelivery = false;
    if (sameEvent && m_lastReceiver && m_lastReceiver != watched) {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget) {
            // From the window to its focus widget, or from a widget up to its ancestors.
            if (auto *window = qobject_cast<QWindow *>(m_lastReceiver.data()))
                repeatDelivery = widget->window()->windowHandle() == window;
            else if (auto *previous = qobject_cast<QWidget *>(m_lastReceiver.data()))
                repeatDelivery = widget->isAncestorOf(previous);
        }
    }
    m_lastEvent = event;
    m_lastTimestamp = event->timestamp();
    m_lastKey = event->key();
    m_lastReceiver = watched;
    return !repeatDelivery;
}

bool BarcodeKeyboardListener::isHeldKeyRepeat(const QKeyEvent &release)
{
    const int key = release.key();
    if (!release.isAutoRepeat()) {
        // The key's last release: a held key counts here, once.
        m_heldKeys.remove(key);
        return false;
    }
    // X marks as an auto-repeat both a held key's repeats and a release that has a press of the same key at the same
    // time stamp after it, which is how a fast scanner types "00". Only the time the key has been down tells them
    // apart.
    if (m_heldKeys.contains(key))
        return true;
    const quint64 pressedAt = m_pressedAt.value(key, release.timestamp());
    if (release.timestamp() > pressedAt && release.timestamp() - pressedAt >= kHeldKeyMs) {
        m_heldKeys.insert(key);
        return true;
    }
    return false;
}

bool BarcodeKeyboardListener::pausedByModal() const
{
    QWidget *modal = QApplication::activeModalWidget();
    return modal && modal != window();
}

bool BarcodeKeyboardListener::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && (watched->isWindowType() || watched->isWidgetType())) {
        const auto *key = static_cast<const QKeyEvent *>(event);
        // A held key's repeated presses do not start a stroke of their own.
        if (!m_heldKeys.contains(key->key()))
            m_pressedAt.insert(key->key(), key->timestamp());
        if (pausedByModal()) {
            m_pausedKeys.insert(key->key());
            // A code under way when the dialog opened is not finished by keys typed after it.
            resetScannedCharCodes();
        }
    } else if (event->type() == QEvent::KeyRelease && (watched->isWindowType() || watched->isWidgetType())) {
        const auto *key = static_cast<const QKeyEvent *>(event);
        if (isNewDelivery(watched, key)) {
            // A key held down adds its character once, on its last release.
            const bool heldRepeat = isHeldKeyRepeat(*key);
            const bool paused = m_pausedKeys.remove(key->key()) || pausedByModal();
            if (paused) {
                resetScannedCharCodes();
            } else if (heldRepeat) {
            } else if (const std::optional<QString> character = characterOf(*key)) {
                // Processed after the key handler has returned, one at a time and in order.
                QMetaObject::invokeMethod(
                    this, [this, c = *character] { onKeyEvent(c); }, Qt::QueuedConnection);
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void BarcodeKeyboardListener::onKeyEvent(const QString &character)
{
    checkPendingCharCodesToClear();
    m_lastCharMs = Clock::nowMs();
    if (character == QLatin1String("\n")) {
        QString code = m_scannedChars.join(QString());
        code.remove(QLatin1Char(' '));
        resetScannedCharCodes();
        if (m_onBarcodeScanned)
            m_onBarcodeScanned(code);
        return;
    }
    m_scannedChars.append(character);
}

bool BarcodeKeyboardListener::isCollectingCode() const
{
    return !m_scannedChars.isEmpty() && m_lastCharMs && *m_lastCharMs >= Clock::nowMs() - m_bufferDuration.count();
}

void BarcodeKeyboardListener::checkPendingCharCodesToClear()
{
    // A pause exactly as long as the buffer duration still belongs to the code.
    if (m_lastCharMs && *m_lastCharMs < Clock::nowMs() - m_bufferDuration.count())
        resetScannedCharCodes();
}

void BarcodeKeyboardListener::resetScannedCharCodes()
{
    m_scannedChars.clear();
    m_lastCharMs.reset();
}

} // namespace pos
