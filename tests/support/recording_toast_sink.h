#pragma once

// A toast sink that records what would have been shown; installed for the lifetime of the object.

#include "util/toast.h"

#include <QList>

namespace pos::test {

class RecordingToastSink : public ToastSink
{
public:
    struct Shown
    {
        CustomToast toast;
        std::chrono::milliseconds duration;
    };

    RecordingToastSink()
        : m_previous(toastSink())
    {
        setToastSink(this);
    }
    ~RecordingToastSink() override { setToastSink(m_previous); }

    void showToast(const CustomToast &toast, std::chrono::milliseconds duration) override
    {
        m_shown.append({toast, duration});
    }

    const QList<Shown> &shown() const { return m_shown; }
    QStringList messages() const
    {
        QStringList texts;
        for (const Shown &s : m_shown)
            texts.append(s.toast.message);
        return texts;
    }
    void clear() { m_shown.clear(); }

private:
    ToastSink *m_previous;
    QList<Shown> m_shown;
};

} // namespace pos::test
