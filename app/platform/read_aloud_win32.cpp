#include "platform/read_aloud.h"

#include <QDebug>
#include <QTimer>

#include <windows.h>

#include <sapi.h>

namespace pos {

// One SAPI voice of this thread's COM apartment (the host initialises COM for the UI thread), read asynchronously;
// a short timer asks it whether it is done, as SAPI's own notifications would need a window or an event of ours.
class ReadAloud::Engine
{
public:
    ~Engine()
    {
        if (voice) {
            voice->Speak(nullptr, SPF_PURGEBEFORESPEAK, nullptr);
            voice->Release();
        }
    }

    ISpVoice *voice = nullptr;
    bool tried = false;
    bool speaking = false;
    QTimer poll;
};

ReadAloud::ReadAloud(QObject *parent)
    : QObject(parent)
    , m_engine(std::make_unique<Engine>())
{
    m_engine->poll.setInterval(100);
    connect(&m_engine->poll, &QTimer::timeout, this, [this] {
        Engine &engine = *m_engine;
        SPVOICESTATUS status{};
        const bool failed = !engine.voice || FAILED(engine.voice->GetStatus(&status, nullptr));
        if (!failed && status.dwRunningState != SPRS_DONE)
            return;
        engine.poll.stop();
        if (!engine.speaking)
            return;
        engine.speaking = false;
        emit finished(failed);
    });
}

ReadAloud::~ReadAloud() = default;

bool ReadAloud::say(const QString &text)
{
    Engine &engine = *m_engine;
    if (!engine.tried) {
        engine.tried = true;
        const HRESULT created = CoCreateInstance(CLSID_SpVoice, nullptr, CLSCTX_ALL, IID_ISpVoice,
                                                 reinterpret_cast<void **>(&engine.voice));
        if (FAILED(created)) {
            engine.voice = nullptr;
            qDebug().noquote() << "TTS error: no speech engine on this machine";
        }
    }
    if (!engine.voice || text.isEmpty())
        return false;
    const std::wstring wide = text.toStdWString();
    // SPF_IS_NOT_XML: the text is read as it stands, never as speech markup.
    if (FAILED(engine.voice->Speak(wide.c_str(), SPF_ASYNC | SPF_PURGEBEFORESPEAK | SPF_IS_NOT_XML, nullptr)))
        return false;
    engine.speaking = true;
    engine.poll.start();
    return true;
}

void ReadAloud::stop()
{
    if (m_engine->voice)
        m_engine->voice->Speak(nullptr, SPF_PURGEBEFORESPEAK, nullptr);
}

bool ReadAloud::isSpeaking() const
{
    return m_engine->speaking;
}

} // namespace pos

// The header has no source of its own name: its meta-object is compiled here.
#include "moc_read_aloud.cpp"
