#pragma once

// Keeps the mouse wheel scrolling a form: over a combo box or spin box that sits in a scroll area and has no
// focus, the wheel scrolls the area instead of changing the value. Once the user has clicked or tabbed into the
// control it takes the wheel again. The wheel no longer gives these controls focus.

#include <QObject>

namespace pos {

class WheelFocusGuard : public QObject
{
public:
    // Watches the application's widgets while it lives.
    explicit WheelFocusGuard(QObject *parent = nullptr);
    ~WheelFocusGuard() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace pos
