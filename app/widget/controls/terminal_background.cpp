/*
 * Derives a page's background from whether the session holds a terminal and writes it into the
 * page's palette, once at the call and again from a connection to the session's changed signal.
 */
#include "widget/controls/terminal_background.h"

#include "provider/authentication.h"

#include <QPalette>
#include <QPointer>
#include <QWidget>

namespace pos {

namespace {

void paint(QWidget *page, const AuthenticationProvider *session)
{
    const QColor color = setTerminalBackgroundTransparency(session);
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, color);
    page->setPalette(palette);
    // Without a colour the page draws no background at all, so what lies behind it shows.
    page->setAutoFillBackground(color.alpha() > 0);
}

} // namespace

QColor setTerminalBackgroundTransparency(const AuthenticationProvider *session)
{
    if (session && session->terminal())
        return QColor(Qt::white);
    return QColor(Qt::transparent);
}

void followTerminalBackground(QWidget *page, AuthenticationProvider *session)
{
    paint(page, session);
    if (!session)
        return;
    // The page is the connection's context, so Qt drops the connection with it. The guard turns
    // null if the session is gone, which paint() treats as no terminal.
    QPointer<AuthenticationProvider> guard(session);
    QObject::connect(session, &AuthenticationProvider::changed, page, [page, guard] { paint(page, guard); });
}

} // namespace pos
