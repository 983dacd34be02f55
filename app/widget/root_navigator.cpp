/*
 * Keeps the root window in one QPointer that both functions share and that clears itself when the
 * window is destroyed.
 */
#include "widget/root_navigator.h"

#include <QPointer>
#include <QWidget>

namespace pos {

namespace {

QPointer<QWidget> &rootWindow()
{
    static QPointer<QWidget> window;
    return window;
}

} // namespace

QWidget *rootNavigatorKey()
{
    return rootWindow().data();
}

void setRootNavigator(QWidget *window)
{
    rootWindow() = window;
}

} // namespace pos
