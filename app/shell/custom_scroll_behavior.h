#pragma once

// Lets every list, grid and scroll area be scrolled by dragging it with the mouse (touch already drags). Text
// editors are left alone so that a drag still selects text, and popups (a combo box's list) keep their clicks.

#include <QObject>

class QAbstractScrollArea;

namespace pos {

class CustomScrollBehavior : public QObject
{
    Q_OBJECT
public:
    // Watches the application's widgets from now on; applies to every scroll area that already exists.
    explicit CustomScrollBehavior(QObject *parent = nullptr);
    ~CustomScrollBehavior() override;

    // Gives `area` drag scrolling when it is one the behaviour covers; true when it did (or had already).
    static bool apply(QAbstractScrollArea *area);
    static bool covers(const QAbstractScrollArea *area);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace pos
