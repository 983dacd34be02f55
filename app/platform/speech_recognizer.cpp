/*
 * Turns microphone speech into text with PocketSphinx, or plays a list of phrases in its place,
 * behind one SpeechRecognizer interface. In the offline recogniser, initialize() must succeed
 * before listen(); audio chunks then pass through feed() to a one-thread pool, which decodes them
 * in order, and the outcomes return to the recogniser's thread. A session ends through
 * finishNow(), on a stop, a cancel, a long silence or the time limit. A session number, raised at
 * each start and end, lets late worker results be dropped.
 */
#include "platform/speech_recognizer.h"

#include "platform/on_demand_library.h"
#include "platform/speech_model.h"
#include "pos/pocketsphinx_soname.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QDir>
#include <QFileInfo>
#include <QFuture>
#include <QIODevice>
#include <QLoggingCategory>
#include <QMediaDevices>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <algorithm>

#include "util/logging.h"
#include <pocketsphinx.h>

namespace pos {

Q_LOGGING_CATEGORY(lcSpeech, "pos.speech")

namespace {

// Samples per second, used both for the microphone format and to turn the pause length into a
// sample count; the two must agree.
constexpr int kSampleRate = 16000;

SpeechRecognizer *&installedRecognizer()
{
    static SpeechRecognizer *recognizer = nullptr;
    return recognizer;
}

// Captures the default input as 16 kHz mono 16-bit samples, the layout the worker assumes when it
// casts the bytes.
class MicrophoneSource : public SpeechAudioSource
{
public:
    MicrophoneSource()
    {
        m_format.setSampleRate(kSampleRate);
        m_format.setChannelCount(1);
        m_format.setSampleFormat(QAudioFormat::Int16);
    }

    bool isAvailable() const override
    {
        const QAudioDevice device = QMediaDevices::defaultAudioInput();
        return !device.isNull() && device.isFormatSupported(m_format);
    }

    bool start() override
    {
        if (!isAvailable())
            return false;
        m_source = std::make_unique<QAudioSource>(QMediaDevices::defaultAudioInput(), m_format);
        m_device = m_source->start();
        if (!m_device)
            return false;
        connect(m_device, &QIODevice::readyRead, this, [this] {
            if (m_device)
                emit samples(m_device->readAll());
        });
        return true;
    }

    void stop() override
    {
        if (m_source)
            m_source->stop();
        m_device = nullptr;
        m_source.reset();
    }

private:
    QAudioFormat m_format;
    std::unique_ptr<QAudioSource> m_source;
    QPointer<QIODevice> m_device;
};

// PocketSphinx (and the sphinxbase it brings) is loaded with the first decoder (platform/on_demand_library.h):
// only a kiosk's hold-to-speak needs it.
struct Sphinx
{
    decltype(&::cmd_ln_init) cmd_ln_init = nullptr;
    decltype(&::cmd_ln_free_r) cmd_ln_free_r = nullptr;
    decltype(&::ps_args) ps_args = nullptr;
    decltype(&::ps_init) ps_init = nullptr;
    decltype(&::ps_free) ps_free = nullptr;
    decltype(&::ps_start_utt) ps_start_utt = nullptr;
    decltype(&::ps_end_utt) ps_end_utt = nullptr;
    decltype(&::ps_process_raw) ps_process_raw = nullptr;
    decltype(&::ps_get_in_speech) ps_get_in_speech = nullptr;
    decltype(&::ps_get_hyp) ps_get_hyp = nullptr;
};

// Null when the library cannot be loaded: recognition is then not available, as without a model.
const Sphinx *sphinx()
{
    // Runs once per process: a failed load is remembered and not tried again. The library object
    // is static too, so the resolved pointers stay usable after the lambda returns.
    static const std::optional<Sphinx> loaded = []() -> std::optional<Sphinx> {
        static OnDemandLibrary library("pocketsphinx", kPosPocketsphinxSoVersion);
        Sphinx api;
        if (POS_RESOLVE(library, api, cmd_ln_init) && POS_RESOLVE(library, api, cmd_ln_free_r) &&
            POS_RESOLVE(library, api, ps_args) && POS_RESOLVE(library, api, ps_init) &&
            POS_RESOLVE(library, api, ps_free) && POS_RESOLVE(library, api, ps_start_utt) &&
            POS_RESOLVE(library, api, ps_end_utt) && POS_RESOLVE(library, api, ps_process_raw) &&
            POS_RESOLVE(library, api, ps_get_in_speech) && POS_RESOLVE(library, api, ps_get_hyp))
            return api;
        posWarning(lcSpeech).noquote() << "offline speech recognition is not available:" << library.errorString();
        return std::nullopt;
    }();
    return loaded ? &*loaded : nullptr;
}

// The decoder lives on the worker thread; only the worker touches it after loading.
struct Decoder
{
    explicit Decoder(const Sphinx &sphinx)
        : api(sphinx)
    {
    }
    const Sphinx &api;
    cmd_ln_t *config = nullptr;
    ps_decoder_t *ps = nullptr;
    qint64 samplesSinceSpeech = 0;
    // True between a successful ps_start_utt and its ps_end_utt; chunks are decoded only while it
    // is set.
    bool inUtterance = false;

    ~Decoder()
    {
        if (ps)
            api.ps_free(ps);
        if (config)
            api.cmd_ln_free_r(config);
    }
};

// What one chunk gives back to the recogniser's thread: the hypothesis for the utterance so far,
// not just the chunk's words, and whether the pause limit has been reached.
struct ChunkOutcome
{
    QString hypothesis;
    bool silenceEnded = false;
};

QString hypothesisOf(const Decoder &decoder)
{
    int32 score = 0;
    const char *hyp = decoder.api.ps_get_hyp(decoder.ps, &score);
    return hyp ? QString::fromUtf8(hyp).trimmed() : QString();
}

// Returns null if a model file, the library or the decoder itself is unavailable. The files are
// checked first, so a missing model does not cause the library to be loaded here.
std::shared_ptr<Decoder> loadDecoder(const QString &modelDir)
{
    const QDir dir(modelDir);
    const QByteArray hmm = dir.filePath(QStringLiteral("en-us")).toLocal8Bit();
    const QByteArray lm = dir.filePath(QStringLiteral("en-us.lm.bin")).toLocal8Bit();
    const QByteArray dict = dir.filePath(QStringLiteral("cmudict-en-us.dict")).toLocal8Bit();
    if (!QFileInfo(QString::fromLocal8Bit(hmm)).isDir() || !QFileInfo::exists(QString::fromLocal8Bit(lm)) ||
        !QFileInfo::exists(QString::fromLocal8Bit(dict)))
        return nullptr;
    const Sphinx *api = sphinx();
    if (api == nullptr)
        return nullptr;
    auto decoder = std::make_shared<Decoder>(*api);
    decoder->config = api->cmd_ln_init(nullptr, api->ps_args(), TRUE, "-hmm", hmm.constData(), "-lm", lm.constData(),
                                       "-dict", dict.constData(), "-logfn", speechLogDiscard(), nullptr);
    if (!decoder->config)
        return nullptr;
    decoder->ps = api->ps_init(decoder->config);
    if (!decoder->ps)
        return nullptr;
    return decoder;
}

// The recogniser's own fields are used on its thread and the decoder on the pool's; the jobs take
// a shared_ptr copy of the decoder and do not touch this object.
class OfflineRecognizer : public QObject, public SpeechRecognizer
{
public:
    OfflineRecognizer(std::function<std::unique_ptr<SpeechAudioSource>()> audio, QString modelDir)
        : m_audioFactory(std::move(audio))
        , m_modelDir(modelDir.isEmpty() ? defaultSpeechModelFolder() : modelDir)
    {
        // One thread makes the pool a queue: the start, the chunks and the end of an utterance run
        // in the order they were submitted.
        m_pool.setMaxThreadCount(1);
        m_listenTimer.setSingleShot(true);
        connect(&m_listenTimer, &QTimer::timeout, this, [this] { finish(true); });
    }

    ~OfflineRecognizer() override
    {
        if (m_audio)
            m_audio->stop();
        m_pool.waitForDone();
    }

    // May be called again: the audio source and a loaded decoder are kept, while the device is
    // checked anew. After a failed load m_decoder stays null, so the next call tries loadDecoder()
    // again.
    QCoro::Task<bool> initialize(ErrorHandler onError, StatusHandler onStatus) override
    {
        m_onError = std::move(onError);
        m_onStatus = std::move(onStatus);
        if (!m_audio && m_audioFactory)
            m_audio = m_audioFactory();
        if (!m_audio || !m_audio->isAvailable()) {
            m_available = false;
            co_return false;
        }
        if (!m_decoder) {
            QPointer<QObject> self(this);
            const QString modelDir = m_modelDir;
            // Futures are named before their await: GCC 12 mishandles a lambda temporary in a co_await.
            QFuture<std::shared_ptr<Decoder>> loading =
                QtConcurrent::run(&m_pool, [modelDir] { return loadDecoder(modelDir); });
            std::shared_ptr<Decoder> decoder = co_await loading;
            if (!self)
                co_return false;
            m_decoder = decoder;
        }
        m_available = m_decoder != nullptr;
        co_return m_available;
    }

    bool isAvailable() const override { return m_available; }
    bool isListening() const override { return m_listening; }

    // Throws if initialize() has not succeeded or the microphone fails to open. A session still
    // running is ended first, without its final result.
    QCoro::Task<void> listen(ResultHandler onResult, SpeechListenOptions options) override
    {
        if (!m_available || !m_decoder || !m_audio)
            throw std::runtime_error("Speech recognition is not initialised");
        if (m_listening)
            co_await finishNow(false);
        m_onResult = std::move(onResult);
        m_options = options;
        m_lastPartial.clear();
        const quint64 session = ++m_session;
        const std::shared_ptr<Decoder> decoder = m_decoder;
        QFuture<void> starting = QtConcurrent::run(&m_pool, [decoder] {
            // An utterance is still open here if the previous listen() started one but its
            // microphone would not open.
            if (decoder->inUtterance)
                decoder->api.ps_end_utt(decoder->ps);
            decoder->samplesSinceSpeech = 0;
            decoder->inUtterance = decoder->api.ps_start_utt(decoder->ps) == 0;
        });
        co_await starting;
        // Another listen() made during the wait has taken a newer number, and this older call
        // gives way to it.
        if (session != m_session)
            co_return;
        connect(m_audio.get(), &SpeechAudioSource::samples, this,
                [this, session](const QByteArray &pcm) { feed(session, pcm); });
        if (!m_audio->start()) {
            disconnect(m_audio.get(), nullptr, this, nullptr);
            throw std::runtime_error("The microphone could not be opened");
        }
        m_listening = true;
        m_listenTimer.start(options.listenFor);
        status(QStringLiteral("listening"));
    }

    // Both wait for the worker to close the utterance; only stop() passes on the final text.
    QCoro::Task<void> stop() override { co_await finishNow(true); }
    QCoro::Task<void> cancel() override { co_await finishNow(false); }

private:
    void status(const QString &text)
    {
        if (m_onStatus)
            m_onStatus(text);
    }

    // Hands one chunk to the worker and handles its outcome back on this object's thread. The
    // session number and m_listening are checked on both sides of the trip, because the session
    // may end while the chunk is queued.
    void feed(quint64 session, const QByteArray &pcm)
    {
        if (session != m_session || !m_listening || pcm.isEmpty())
            return;
        const std::shared_ptr<Decoder> decoder = m_decoder;
        // A pause of 2000 ms becomes 2000 * 16000 / 1000 = 32000 samples.
        const qint64 pauseSamples = qint64(m_options.pauseFor.count()) * kSampleRate / 1000;
        QtConcurrent::run(&m_pool, [decoder, pcm, pauseSamples] {
            ChunkOutcome outcome;
            if (!decoder->inUtterance)
                return outcome;
            const auto *data = reinterpret_cast<const int16 *>(pcm.constData());
            // Two bytes a sample: a chunk of 3200 bytes holds 1600 samples, or 100 ms.
            const size_t count = size_t(pcm.size() / 2);
            decoder->api.ps_process_raw(decoder->ps, data, count, FALSE, FALSE);
            if (decoder->api.ps_get_in_speech(decoder->ps))
                decoder->samplesSinceSpeech = 0;
            else
                decoder->samplesSinceSpeech += qint64(count);
            outcome.hypothesis = hypothesisOf(*decoder);
            // Silence is measured in audio received, not clock time: 20 silent chunks of 1600
            // samples reach a limit of 32000. Silence from the start counts too, so a session in
            // which nobody speaks also ends.
            outcome.silenceEnded = decoder->samplesSinceSpeech >= pauseSamples;
            return outcome;
        }).then(this, [this, session](const ChunkOutcome &outcome) {
            if (session != m_session || !m_listening)
                return;
            if (m_options.partialResults && !outcome.hypothesis.isEmpty() && outcome.hypothesis != m_lastPartial) {
                m_lastPartial = outcome.hypothesis;
                if (m_onResult)
                    m_onResult({outcome.hypothesis, false});
            }
            if (outcome.silenceEnded)
                finish(true);
        });
    }

    // Ends the session (timer, silence); the final result follows from the worker.
    void finish(bool deliver) { finishNow(deliver); }

    // Closes the microphone, has the worker end the utterance and reads the final hypothesis. Does
    // nothing when not listening, so a time limit and a stop() that come together end the session
    // once.
    QCoro::Task<void> finishNow(bool deliver)
    {
        if (!m_listening)
            co_return;
        // Cleared before the wait, so that a second call returns at once and chunk outcomes still
        // on their way are dropped.
        m_listening = false;
        m_listenTimer.stop();
        const quint64 session = ++m_session;
        if (m_audio) {
            disconnect(m_audio.get(), nullptr, this, nullptr);
            m_audio->stop();
        }
        QPointer<QObject> self(this);
        const std::shared_ptr<Decoder> decoder = m_decoder;
        // Queued behind the chunks already submitted, so the final hypothesis takes them in.
        QFuture<QString> ending = QtConcurrent::run(&m_pool, [decoder] {
            if (!decoder->inUtterance)
                return QString();
            decoder->api.ps_end_utt(decoder->ps);
            decoder->inUtterance = false;
            return hypothesisOf(*decoder);
        });
        const QString heard = co_await ending;
        // A listen() begun during the wait has put its own handler in m_onResult, and the old
        // session's text must not reach it.
        if (!self || session != m_session)
            co_return;
        if (deliver && m_onResult)
            m_onResult({heard, true});
        status(QStringLiteral("done"));
    }

    std::function<std::unique_ptr<SpeechAudioSource>()> m_audioFactory;
    QString m_modelDir;
    QThreadPool m_pool;
    std::shared_ptr<Decoder> m_decoder;
    std::unique_ptr<SpeechAudioSource> m_audio;
    bool m_available = false;
    bool m_listening = false;
    ErrorHandler m_onError;
    StatusHandler m_onStatus;
    ResultHandler m_onResult;
    SpeechListenOptions m_options;
    QTimer m_listenTimer;
    quint64 m_session = 0;
    QString m_lastPartial;
};

} // namespace

std::unique_ptr<SpeechAudioSource> microphoneAudioSource()
{
    return std::make_unique<MicrophoneSource>();
}

std::unique_ptr<SpeechRecognizer> offlineSpeechRecognizer(std::function<std::unique_ptr<SpeechAudioSource>()> audio,
                                                          QString modelDir)
{
    return std::make_unique<OfflineRecognizer>(std::move(audio), std::move(modelDir));
}

namespace {

// Works without audio or a decoder: each listen() takes the next phrase and reports it at once as
// a partial result, and stop() gives it again as the final one.
class PhraseRecognizer : public SpeechRecognizer
{
public:
    explicit PhraseRecognizer(QStringList phrases)
        : m_phrases(std::move(phrases))
    {
    }

    QCoro::Task<bool> initialize(ErrorHandler, StatusHandler onStatus) override
    {
        m_onStatus = std::move(onStatus);
        co_return isAvailable();
    }
    bool isAvailable() const override { return !m_phrases.isEmpty(); }
    bool isListening() const override { return m_listening; }
    QCoro::Task<void> listen(ResultHandler onResult, SpeechListenOptions) override
    {
        if (m_phrases.isEmpty())
            co_return;
        m_onResult = std::move(onResult);
        // The last phrase repeats once the list is used up. With two phrases m_next goes 0, 1, 2
        // and the indexes used are 0, 1, 1.
        m_heard = m_phrases.at(std::min(m_next, m_phrases.size() - 1));
        m_next = std::min(m_next + 1, m_phrases.size());
        m_listening = true;
        status(QStringLiteral("listening"));
        if (m_onResult)
            m_onResult({m_heard, false});
        co_return;
    }
    QCoro::Task<void> stop() override
    {
        if (!m_listening)
            co_return;
        // Cleared before the handler runs, so that a listen() made from inside it keeps its own
        // true.
        m_listening = false;
        // Copied first: the handler may start the next session.
        const ResultHandler onResult = m_onResult;
        if (onResult)
            onResult({m_heard, true});
        status(QStringLiteral("done"));
    }
    QCoro::Task<void> cancel() override
    {
        m_listening = false;
        m_onResult = {};
        status(QStringLiteral("notListening"));
        co_return;
    }

private:
    void status(const QString &text)
    {
        if (m_onStatus)
            m_onStatus(text);
    }

    QStringList m_phrases;
    qsizetype m_next = 0;
    QString m_heard;
    bool m_listening = false;
    ResultHandler m_onResult;
    StatusHandler m_onStatus;
};

} // namespace

// Empty phrases are dropped; if none remain, the recogniser reports itself unavailable and
// listen() does nothing.
std::unique_ptr<SpeechRecognizer> phraseSpeechRecognizer(QStringList phrases)
{
    phrases.removeAll(QString());
    return std::make_unique<PhraseRecognizer>(std::move(phrases));
}

// Splits the variable at each bar and trims the parts: "yes| no ||" gives yes and no. An unset or
// blank variable gives an empty list.
QStringList speechPhrasesFromEnvironment()
{
    QStringList phrases = qEnvironmentVariable("POS_SPEECH_PHRASES").split(QLatin1Char('|'));
    for (QString &phrase : phrases)
        phrase = phrase.trimmed();
    phrases.removeAll(QString());
    return phrases;
}

void warnWhenSpeechIsPhrases()
{
    if (!speechPhrasesFromEnvironment().isEmpty())
        posWarning(lcSpeech) << "POS_SPEECH_PHRASES is set: the hold-to-speak buttons hear its phrases, not the"
                                " microphone (a walk without a microphone, never a till in use)";
}

// An installed recogniser is looked up on each call and takes precedence. The fallback is chosen
// once, so later changes to the environment have no effect on it.
SpeechRecognizer &speechRecognizer()
{
    if (SpeechRecognizer *installed = installedRecognizer())
        return *installed;
    // Made on first use and kept for the run: the shared recogniser of the process.
    static SpeechRecognizer *fallback = [] {
        const QStringList phrases = speechPhrasesFromEnvironment();
        if (!phrases.isEmpty()) {
            posWarning(lcSpeech) << "Speech is the phrases of POS_SPEECH_PHRASES, not the microphone";
            return phraseSpeechRecognizer(phrases).release();
        }
        return offlineSpeechRecognizer(&microphoneAudioSource).release();
    }();
    return *fallback;
}

// Keeps the bare pointer without taking ownership: the caller must keep the object alive until it
// installs another one, or null, which brings the fallback back.
void setSpeechRecognizer(SpeechRecognizer *recognizer)
{
    installedRecognizer() = recognizer;
}

} // namespace pos
