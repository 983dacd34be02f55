#pragma once

// Opening addresses with the platform's handlers (the browser for web addresses, the dialler for "tel:"). The
// desktop opener is the default; tests install one that records what would be opened.

#include <QUrl>

namespace pos {

class UrlOpener
{
public:
    virtual ~UrlOpener();
    virtual bool canOpen(const QUrl &url) = 0;
    // True when the platform took the address.
    virtual bool open(const QUrl &url) = 0;
};

class DesktopUrlOpener : public UrlOpener
{
public:
    bool canOpen(const QUrl &url) override;
    bool open(const QUrl &url) override;
};

// The opener in use: the one set with setUrlOpener, else the desktop's.
UrlOpener &urlOpener();
// Installs `opener` (kept by the caller, who removes it before destroying it); nullptr goes back to the desktop.
void setUrlOpener(UrlOpener *opener);

} // namespace pos
