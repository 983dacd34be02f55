/*
 * Speaks text through a QTextToSpeech engine that the first say() creates and later calls reuse.
 * The speaking flag in Engine is shared by say(), isSpeaking() and the state handler, which clears
 * it and emits finished() once the engine turns Ready or Error.
 */
#include "platform/read_aloud.h"

#include <QDebug>
#include <QTextToSpeech>

namespace pos {

class ReadAloud::Engine
{
public:
    QTextToSpeech *tts = nullptr;
    bool speaking = false;
};

ReadAloud::ReadAloud(QObject *parent)
    : QObject(parent)
    , m_engine(std::make_unique<Engine>())
{
}

ReadAloud::~ReadAloud()
{
    // m_engine must still exist here, because stopping can run the state handler, which reads it;
    // the QObject base deletes tts later as a child.
    if (m_engine->tts)
        m_engine->tts->stop();
}

bool ReadAloud::say(const QString &text)
{
    Engine &engine = *m_engine;
    // With no engine found nothing is created, so a later say() looks again.
    if (!engine.tts && !QTextToSpeech::availableEngines().isEmpty()) {
        engine.tts = new QTextToSpeech(this);
        connect(engine.tts, &QTextToSpeech::stateChanged, this, [this](QTextToSpeech::State state) {
            if (!m_engine->speaking)
                return;
            if (state == QTextToSpeech::Ready || state == QTextToSpeech::Error) {
                if (state == QTextToSpeech::Error)
                    qDebug().noquote() << "TTS error: the speech engine failed";
                m_engine->speaking = false;
                emit finished(state == QTextToSpeech::Error);
            }
        });
    }
    if (!engine.tts || engine.tts->state() == QTextToSpeech::Error || text.isEmpty())
        return false;
    engine.speaking = true;
    engine.tts->say(text);
    if (engine.tts->state() == QTextToSpeech::Speaking)
        return true;
    engine.speaking = false;
    return false;
}

void ReadAloud::stop()
{
    if (m_engine->tts)
        m_engine->tts->stop();
}

bool ReadAloud::isSpeaking() const
{
    return m_engine->speaking;
}

} // namespace pos

// The header has no source of its own name: its meta-object is compiled here.
#include "moc_read_aloud.cpp" // NOLINT(bugprone-suspicious-include): moc output, compiled with this file
