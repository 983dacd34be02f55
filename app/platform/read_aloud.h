#pragma once

// Reads a text aloud with the system's speech engine: Qt's speech engine on Linux, the Windows speech API (SAPI) on
// Windows. A machine without an engine simply reads nothing: say() then answers false.

#include <QObject>
#include <QString>

#include <memory>

namespace pos {

class ReadAloud : public QObject
{
    Q_OBJECT
public:
    explicit ReadAloud(QObject *parent = nullptr);
    ~ReadAloud() override;

    // Starts reading `text`, replacing whatever is being read; true while it is being read, false when the machine
    // has no engine or the engine refused it (then finished() is not emitted).
    bool say(const QString &text);
    void stop();
    bool isSpeaking() const;

signals:
    // The text has been read to its end, or reading it failed (`failed`), or stop() ended it.
    void finished(bool failed);

private:
    class Engine;
    std::unique_ptr<Engine> m_engine;
};

} // namespace pos
