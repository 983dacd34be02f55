#pragma once

// A speech recogniser that does what a test scripts: it is available or not, starts or throws, and hands over the
// partial and final results, statuses and errors the test sends through it. It counts every call.

#include "platform/speech_recognizer.h"

#include <QString>
#include <QStringList>

#include <stdexcept>

namespace pos::test {

class ScriptedSpeechRecognizer : public SpeechRecognizer
{
public:
    bool available = true;
    // Thrown by initialize() / listen() when not empty.
    QString initializeError;
    QString listenError;
    int initializeCalls = 0;
    int listenCalls = 0;
    int stopCalls = 0;
    int cancelCalls = 0;
    SpeechListenOptions lastOptions;

    QCoro::Task<bool> initialize(ErrorHandler onError, StatusHandler onStatus) override
    {
        ++initializeCalls;
        m_onError = std::move(onError);
        m_onStatus = std::move(onStatus);
        if (!initializeError.isEmpty())
            throw std::runtime_error(initializeError.toStdString());
        co_return available;
    }
    bool isAvailable() const override { return available; }
    bool isListening() const override { return m_listening; }
    QCoro::Task<void> listen(ResultHandler onResult, SpeechListenOptions options) override
    {
        ++listenCalls;
        if (!listenError.isEmpty())
            throw std::runtime_error(listenError.toStdString());
        m_onResult = std::move(onResult);
        lastOptions = options;
        m_heard.clear();
        m_listening = true;
        status(QStringLiteral("listening"));
        co_return;
    }
    // Delivers what was heard as the final result.
    QCoro::Task<void> stop() override
    {
        ++stopCalls;
        if (m_listening) {
            m_listening = false;
            if (m_onResult)
                m_onResult({m_heard, true});
            status(QStringLiteral("done"));
        }
        co_return;
    }
    QCoro::Task<void> cancel() override
    {
        ++cancelCalls;
        m_listening = false;
        m_onResult = {};
        co_return;
    }

    // What the user says while the session runs: a partial result.
    void hear(const QString &words)
    {
        m_heard = words;
        if (m_listening && m_onResult)
            m_onResult({words, false});
    }
    // The recogniser ends the session itself (silence, time limit): the final result, then "done".
    void endBySilence()
    {
        if (!m_listening)
            return;
        m_listening = false;
        if (m_onResult)
            m_onResult({m_heard, true});
        status(QStringLiteral("done"));
    }
    void status(const QString &text)
    {
        if (m_onStatus)
            m_onStatus(text);
    }
    void error(const QString &message, bool permanent)
    {
        if (m_onError)
            m_onError({message, permanent});
    }

private:
    ErrorHandler m_onError;
    StatusHandler m_onStatus;
    ResultHandler m_onResult;
    QString m_heard;
    bool m_listening = false;
};

// Installs a recogniser as the process's for the life of the object.
class InstalledRecognizer
{
public:
    explicit InstalledRecognizer(SpeechRecognizer &recognizer) { setSpeechRecognizer(&recognizer); }
    ~InstalledRecognizer() { setSpeechRecognizer(nullptr); }
    InstalledRecognizer(const InstalledRecognizer &) = delete;
    InstalledRecognizer &operator=(const InstalledRecognizer &) = delete;
};

} // namespace pos::test
