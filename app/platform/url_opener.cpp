#include "platform/url_opener.h"

#include <QDesktopServices>

namespace pos {

namespace {

UrlOpener *g_installed = nullptr;

} // namespace

UrlOpener::~UrlOpener() = default;

bool DesktopUrlOpener::canOpen(const QUrl &url)
{
    return url.isValid() && !url.scheme().isEmpty();
}

bool DesktopUrlOpener::open(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

UrlOpener &urlOpener()
{
    if (g_installed)
        return *g_installed;
    static DesktopUrlOpener desktop;
    return desktop;
}

void setUrlOpener(UrlOpener *opener)
{
    g_installed = opener;
}

} // namespace pos
