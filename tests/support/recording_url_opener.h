#pragma once

// Records what the browser would have been asked to open, installed for as long as it lives. Header only: the
// tests that use it link the platform layer.

#include "platform/url_opener.h"

#include <QStringList>
#include <QUrl>

namespace pos::test {

class RecordingUrlOpener : public UrlOpener
{
public:
    RecordingUrlOpener() { setUrlOpener(this); }
    ~RecordingUrlOpener() override { setUrlOpener(nullptr); }
    RecordingUrlOpener(const RecordingUrlOpener &) = delete;
    RecordingUrlOpener &operator=(const RecordingUrlOpener &) = delete;

    bool canOpen(const QUrl &) override { return !noBrowser; }
    bool open(const QUrl &url) override
    {
        opened.append(url.toString(QUrl::FullyEncoded));
        return true;
    }

    QStringList opened;
    // As a computer without a web browser: nothing can be opened.
    bool noBrowser = false;
};

} // namespace pos::test
