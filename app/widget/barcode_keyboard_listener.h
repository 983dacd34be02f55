#pragma once

// A keyboard-wedge scanner types its code as ordinary key strokes and ends it with Enter. The listener wraps a part
// of a screen (shown unchanged), hears every key release of the application, whatever has the focus, collects the
// characters that follow each other within the buffer duration and hands the code to its callback on Enter.
// Every listener alive hears every key: an owner that must not act while hidden checks its own visibility.
// While a modal dialog other than the listener's own window is open, the listener pauses: what is typed into the
// dialog (a quantity, a coupon code) is not a code, nor is the Enter that closes it.

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

class QKeyEvent;

namespace pos {

class BarcodeKeyboardListener : public QWidget
{
    Q_OBJECT
public:
    using ScanCallback = std::function<void(const QString &code)>;

    // Takes ownership of `child`. The callback and the duration stay those of construction for the listener's life.
    BarcodeKeyboardListener(QWidget *child, ScanCallback onBarcodeScanned, std::chrono::milliseconds bufferDuration,
                            QWidget *parent = nullptr);
    ~BarcodeKeyboardListener() override;

    QWidget *child() const { return m_child; }
    std::chrono::milliseconds bufferDuration() const { return m_bufferDuration; }
    // The characters collected since the last code, in order.
    const QStringList &scannedChars() const { return m_scannedChars; }

    // The character a key release puts on the stream, or none for a key that does not count (keypad keys, the
    // right Shift key, Tab, arrows, function and modifier keys, and presses). A release marked as an auto-repeat has a
    // character too; whether it counts is the listener's choice (a scanner's quick strokes do, a held key's do not).
    static std::optional<QString> characterOf(const QKeyEvent &event);

    // Whether a modal dialog other than the listener's own window is open.
    bool pausedByModal() const;
    // Whether characters are being collected into a code: some came, the last within the buffer duration. An Enter
    // now ends a code.
    bool isCollectingCode() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isNewDelivery(QObject *watched, const QKeyEvent *event);
    // Whether a release marked as an auto-repeat ends a key stroke of its own (a scanner typing the same key twice)
    // rather than a repeat of a key held down. Notes the held key.
    bool isHeldKeyRepeat(const QKeyEvent &release);
    void onKeyEvent(const QString &character);
    void checkPendingCharCodesToClear();
    void resetScannedCharCodes();

    QWidget *m_child;
    ScanCallback m_onBarcodeScanned;
    std::chrono::milliseconds m_bufferDuration;
    QStringList m_scannedChars;
    std::optional<qint64> m_lastCharMs;
    // The delivery last looked at: a key event reaches the window, the focus widget and its ancestors in turn, and
    // is one key stroke.
    const QEvent *m_lastEvent = nullptr;
    quint64 m_lastTimestamp = 0;
    int m_lastKey = 0;
    QPointer<QObject> m_lastReceiver;
    // Keys pressed while paused: their releases are not heard either, even when the dialog has gone meanwhile.
    QSet<int> m_pausedKeys;
    // The time stamp of each key's last press, and the keys held down long enough to repeat: such a key counts once,
    // on its last release.
    QHash<int, quint64> m_pressedAt;
    QSet<int> m_heldKeys;
};

} // namespace pos
