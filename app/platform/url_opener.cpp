#include "platform/url_opener.h"

#include <QDesktopServices>

namespace pos {

namespace {

UrlOpener *g_installedUrlOpener = nullptr;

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
    if (g_installedUrlOpener)
        return *g_installedUrlOpener;
    static DesktopUrlOpener desktop;
    return desktop;
}

void setUrlOpener(UrlOpener *opener)
{
    g_installedUrlOpener = opener;
}

} // namespace pos
