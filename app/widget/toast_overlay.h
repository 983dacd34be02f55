#pragma once

#include "util/toast.h"

#include <QList>
#include <QPointer>
#include <QWidget>

namespace pos {

// Shows toasts as rounded boxes centred over the part of the window in use that is on its screen: an open dialog, or
// else the window the overlay is installed on. Each box is a frameless window above every other, so a dialog never
// hides it; it lets mouse input through and goes when its time is up. Boxes that overlap in time stack one under the
// other, the newest last.
class ToastOverlay : public QWidget, public ToastSink
{
    Q_OBJECT
public:
    // Shows the toasts over `host` (or a dialog above it) and is the toast sink until it is destroyed.
    explicit ToastOverlay(QWidget *host);
    ~ToastOverlay() override;

    void showToast(const CustomToast &toast, std::chrono::milliseconds duration) override;

    // The boxes shown now, oldest first (objectName "toast").
    QList<QWidget *> visibleToasts() const;

    // The part of `host` (in its own coordinates) that lies on its screen's available area; all of it when none does.
    static QRect visibleArea(const QWidget *host);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *targetWindow() const;
    // The target window's part on its screen, in global coordinates.
    QRect targetArea() const;
    bool isToastBox(const QWidget *widget) const;
    void placeBoxes();

    QWidget *m_host;
    QList<QPointer<QWidget>> m_boxes;
};

} // namespace pos
