#pragma once

// The platform's speech-to-text service, one shared instance per process, as the hold-to-speak button uses it:
// start-up with an error and a status handler, availability, listening with a result handler, stop (deliver what
// was heard as the final result) and cancel (discard it). Statuses are texts ("listening", "done",
// "notListening"); every handler runs on the UI thread.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>

namespace pos {

struct SpeechRecognitionResult
{
    QString recognizedWords;
    bool finalResult = false;
};

struct SpeechRecognitionError
{
    QString errorMsg;
    bool permanent = false;
};

struct SpeechListenOptions
{
    std::chrono::milliseconds listenFor{30000};
    std::chrono::milliseconds pauseFor{4000};
    bool partialResults = true;
    QString listenMode = QStringLiteral("confirmation");
    // None: the recogniser's own.
    QString localeId;
    bool onDevice = false;
    bool autoPunctuation = false;
    bool enableHapticFeedback = false;
    bool cancelOnError = false;
    int sampleRate = 0;
};

class SpeechRecognizer
{
public:
    using ErrorHandler = std::function<void(const SpeechRecognitionError &)>;
    using StatusHandler = std::function<void(const QString &)>;
    using ResultHandler = std::function<void(const SpeechRecognitionResult &)>;

    virtual ~SpeechRecognizer() = default;
    // Whether recognition can be used; may be run again after it said no.
    virtual QCoro::Task<bool> initialize(ErrorHandler onError, StatusHandler onStatus) = 0;
    virtual bool isAvailable() const = 0;
    virtual bool isListening() const = 0;
    virtual QCoro::Task<void> listen(ResultHandler onResult, SpeechListenOptions options) = 0;
    virtual QCoro::Task<void> stop() = 0;
    virtual QCoro::Task<void> cancel() = 0;
};

// A recogniser that hears the given phrases as if they were spoken, one a session in turn (the last one again once
// all are heard), for trying the hold-to-speak button on a machine without a microphone: each session hears its
// phrase as soon as it listens and hands it over as the final result when it is stopped. Nothing listens to audio.
std::unique_ptr<SpeechRecognizer> phraseSpeechRecognizer(QStringList phrases);

// The phrases POS_SPEECH_PHRASES names, separated by "|" (none when it is unset or blank): a hook for walks and
// tests without a microphone, never for a till in use.
QStringList speechPhrasesFromEnvironment();
// Logs a warning when POS_SPEECH_PHRASES names phrases; called once at start-up so that a run on the hook says so.
void warnWhenSpeechIsPhrases();

// The process's recogniser: the one installed; else, when POS_SPEECH_PHRASES names phrases (separated by "|"), a
// phrase recogniser hearing them (a walk without a microphone); else the offline recogniser on the default
// microphone.
SpeechRecognizer &speechRecognizer();
// Installs `recognizer` (not owned) in place of the default; null puts the default back.
void setSpeechRecognizer(SpeechRecognizer *recognizer);

// Where 16 kHz mono signed 16-bit audio comes from: the microphone, or a recording in tests.
class SpeechAudioSource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // False when there is nothing to listen to (no microphone).
    virtual bool isAvailable() const = 0;
    virtual bool start() = 0;
    virtual void stop() = 0;

signals:
    void samples(const QByteArray &pcm);
};

// The default microphone through Qt Multimedia.
std::unique_ptr<SpeechAudioSource> microphoneAudioSource();

// The offline recogniser: PocketSphinx with the acoustic model, language model and dictionary under `modelDir`
// (the platform's en-us model when empty: platform/speech_model.h), fed by `audio`. The model is loaded and the audio
// decoded on a worker thread.
std::unique_ptr<SpeechRecognizer> offlineSpeechRecognizer(std::function<std::unique_ptr<SpeechAudioSource>()> audio,
                                                          QString modelDir = {});

} // namespace pos
