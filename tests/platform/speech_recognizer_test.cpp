// The offline recogniser: Debian's en-us model decoding a recording fed through the audio-source seam, and the
// "not available" answers without a model or a microphone.

#include "platform/speech_recognizer.h"
#include "support/log_capture.h"
#include "support/run_task.h"

#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

namespace pos {
namespace {

// Drives the offline recogniser from a scripted audio source, so decoding, the end on silence and
// the availability answers need no sound hardware. Each factory builds its source on request;
// where a test must look at the source later, the factory also keeps a raw pointer to the object
// it hands over. A session runs initialize, then listen, and its results and statuses come back
// through callbacks while the test waits. The last test covers the environment variable that lists
// speech phrases and the log line that announces it.
const QString kRecording = QStringLiteral("/usr/share/pocketsphinx/test/data/goforward.raw");

// Plays a 16 kHz mono recording in 100 ms chunks, then silence, as a microphone would.
class RecordingSource : public SpeechAudioSource
{
public:
    explicit RecordingSource(QByteArray pcm, bool available = true)
        : m_pcm(std::move(pcm))
        , m_available(available)
    {
        // Each 5 ms tick delivers 100 ms of audio, so a recording plays about twenty times faster
        // than it was spoken.
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            constexpr qsizetype kChunk = 3200;
            // Past the end mid() returns fewer bytes or none, and the rest is filled with zeros.
            // For 5000 bytes the second chunk holds 1800 recorded bytes and 1400 zero bytes, and
            // later ones are pure silence.
            QByteArray chunk = m_pcm.mid(m_offset, kChunk);
            // The offset runs on beyond the recording because it also measures the silence: at
            // 32000 bytes a second, ten seconds are 320000 bytes.
            m_offset += kChunk;
            if (chunk.size() < kChunk)
                chunk.append(QByteArray(kChunk - chunk.size(), '\0'));
            // Ten seconds of silence at most after the recording.
            if (m_offset > m_pcm.size() + 32000 * 10)
                m_timer.stop();
            emit samples(chunk);
        });
    }
    bool isAvailable() const override { return m_available; }
    void setAvailable(bool available) { m_available = available; }
    bool start() override
    {
        ++starts;
        // Rewinds, so a second start plays the recording from its beginning.
        m_offset = 0;
        m_timer.start();
        return true;
    }
    void stop() override { m_timer.stop(); }

    int starts = 0;

private:
    QByteArray m_pcm;
    bool m_available;
    QTimer m_timer;
    qsizetype m_offset = 0;
};

struct Heard
{
    QStringList partial;
    QString final;
    bool done = false;
    QStringList statuses;
};

TEST(OfflineSpeechRecognizer, DecodesARecordingAndEndsItOnSilence)
{
    QFile file(kRecording);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "pocketsphinx-testdata is not installed";
    const QByteArray pcm = file.readAll();
    RecordingSource *source = nullptr;
    auto recognizer = offlineSpeechRecognizer([&source, pcm] {
        auto made = std::make_unique<RecordingSource>(pcm);
        source = made.get();
        return made;
    });
    Heard heard;
    const bool available =
        test::runTask(recognizer->initialize([](const SpeechRecognitionError &) {},
                                             [&heard](const QString &status) { heard.statuses.append(status); }),
                      std::chrono::seconds(60));
    ASSERT_TRUE(available);
    SpeechListenOptions options;
    // The test makes no stop call: the final result has to come from this pause setting and the
    // silence that follows the recording.
    options.pauseFor = std::chrono::milliseconds(1500);
    test::runTask(recognizer->listen(
        [&heard](const SpeechRecognitionResult &result) {
            if (result.finalResult) {
                heard.final = result.recognizedWords;
                heard.done = true;
            } else {
                heard.partial.append(result.recognizedWords);
            }
        },
        options));
    // The listen task finishes once listening has begun, not when the speech ends, hence the
    // separate wait for the final result.
    EXPECT_TRUE(recognizer->isListening());
    ASSERT_TRUE(test::waitUntil([&] { return heard.done; }, std::chrono::seconds(90)));
    EXPECT_TRUE(heard.final.contains(QStringLiteral("forward"))) << heard.final.toStdString();
    EXPECT_FALSE(heard.partial.isEmpty()) << "partial hypotheses come while the recording plays";
    // Comparing the whole list also catches a repeated, extra or misordered status.
    EXPECT_EQ(heard.statuses, (QStringList{QStringLiteral("listening"), QStringLiteral("done")}));
    EXPECT_FALSE(recognizer->isListening());
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->starts, 1);
}

TEST(OfflineSpeechRecognizer, IsNotAvailableWithoutAModelOrAMicrophone)
{
    auto withoutModel = offlineSpeechRecognizer([] { return std::make_unique<RecordingSource>(QByteArray()); },
                                                QStringLiteral("/nonexistent/model"));
    EXPECT_FALSE(test::runTask(withoutModel->initialize({}, {})));
    EXPECT_FALSE(withoutModel->isAvailable());
    EXPECT_THROW(test::runTask(withoutModel->listen({}, {})), std::runtime_error);

    // Through the audio seam, whatever this machine has: no microphone, no recognition; one plugged in later is
    // found by the next start-up.
    RecordingSource *source = nullptr;
    auto withoutMicrophone = offlineSpeechRecognizer([&source] {
        auto made = std::make_unique<RecordingSource>(QByteArray(), false);
        source = made.get();
        return made;
    });
    EXPECT_FALSE(test::runTask(withoutMicrophone->initialize({}, {})));
    EXPECT_FALSE(withoutMicrophone->isAvailable());
    EXPECT_THROW(test::runTask(withoutMicrophone->listen({}, {})), std::runtime_error);
    ASSERT_NE(source, nullptr);
    // The factory always makes an unavailable source, so the next start-up can succeed only by
    // asking this same object again.
    source->setAvailable(true);
    EXPECT_TRUE(test::runTask(withoutMicrophone->initialize({}, {}), std::chrono::seconds(60)));
    EXPECT_TRUE(withoutMicrophone->isAvailable());
}

TEST(SpeechPhrasesHook, IsOffUnlessItNamesAPhraseAndSaysSoWhenOn)
{
    struct Case
    {
        const char *value; // null: unset
        QStringList phrases;
    };
    // Phrases are split at the bar, trimmed, and dropped when blank: " one | two ||" gives two
    // phrases, " | |" gives none.
    const QList<Case> cases = {
        {nullptr, {}},
        {"", {}},
        {" | |", {}},
        {"Do you have an Aurora 128?", {"Do you have an Aurora 128?"}},
        {" one | two ||", {"one", "two"}},
    };
    const QByteArray kept = qgetenv("POS_SPEECH_PHRASES");
    // qgetenv returns an empty array both for an unset and for an empty variable, so this flag is
    // needed to restore the right one.
    const bool wasSet = qEnvironmentVariableIsSet("POS_SPEECH_PHRASES");
    for (const Case &c : cases) {
        if (c.value)
            qputenv("POS_SPEECH_PHRASES", c.value);
        else
            qunsetenv("POS_SPEECH_PHRASES");
        EXPECT_EQ(speechPhrasesFromEnvironment(), c.phrases) << (c.value ? c.value : "unset");
        // A new capture for each case keeps a warning from an earlier case out of this check.
        test::LogCapture log("pos.speech", test::LogCapture::EveryLine);
        warnWhenSpeechIsPhrases();
        EXPECT_EQ(log.all().contains(QStringLiteral("POS_SPEECH_PHRASES is set")), !c.phrases.isEmpty())
            << (c.value ? c.value : "unset");
    }
    if (wasSet)
        qputenv("POS_SPEECH_PHRASES", kept);
    else
        qunsetenv("POS_SPEECH_PHRASES");
}

} // namespace
} // namespace pos
