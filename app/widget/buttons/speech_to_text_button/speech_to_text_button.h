#pragma once

// Press-and-hold voice input: while held, the platform's speech recogniser listens and the recognised text, partial
// results included, goes to the owner; releasing stops listening and delivers the final text. The button owns the
// recogniser's start-up, availability and error reporting, and shows whether it is listening.

#include "platform/speech_recognizer.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <chrono>
#include <functional>

class QVariantAnimation;

namespace pos {

class SpeechToTextButton : public QWidget
{
    Q_OBJECT
public:
    struct Settings
    {
        // Asked before each start; false starts nothing. None: always.
        std::function<QCoro::Task<bool>()> canStart;
        std::function<void(const QString &text, bool isFinal)> onText;
        std::function<void(const QString &message)> onError;
        std::chrono::milliseconds listenFor{30000};
        std::chrono::milliseconds pauseFor{4000};
        QString listenMode = QStringLiteral("confirmation");
        bool partialResults = true;
        QString idleLabel = QStringLiteral("Hold to speak");
        QString listeningLabel = QStringLiteral("Release to stop");
    };

    explicit SpeechToTextButton(Settings settings, QWidget *parent = nullptr);
    ~SpeechToTextButton() override;

    bool isListening() const { return m_listening; }
    bool isInitializing() const { return m_initializing; }
    QString label() const;
    QColor colour() const { return m_colour; }
    QSize sizeHint() const override;

    QCoro::Task<void> _startListening();
    QCoro::Task<void> _stopListening(bool force = false);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QCoro::Task<bool> _startSession();
    QCoro::Task<bool> _ensureSpeech();
    SpeechRecognizer &_engine();
    void _handleResult(const SpeechRecognitionResult &result);
    void _handleSpeechStatus(const QString &status);
    void _handleSpeechError(const SpeechRecognitionError &error);
    void _setListening(bool value);
    void reportError(const QString &message);
    QColor targetColour() const;
    void animateLook();

    Settings m_settings;
    SpeechRecognizer *m_speech = nullptr;
    bool m_initialized = false;
    bool m_available = false;
    bool m_listening = false;
    bool m_initializing = false;
    // A press is being turned into a session (the owner's check, start-up, the start itself).
    bool m_starting = false;
    // Released while starting: the session that starts is stopped at once.
    bool m_releasedWhileStarting = false;
    QColor m_colour;
    QVariantAnimation *m_animation = nullptr;
};

} // namespace pos
