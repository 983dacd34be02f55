#pragma once

#include "util/toast.h"

#include <QWidget>

class QVBoxLayout;

namespace pos {

// Shows toasts as rounded boxes centred over the part of the window that is on its screen. Installed once above every
// screen; lets mouse input through, follows the window's size and removes each box when its time is up. Boxes that
// overlap in time stack one under the other, the newest last.
class ToastOverlay : public QWidget, public ToastSink
{
    Q_OBJECT
public:
    // Covers `host` and becomes the toast sink until it is destroyed.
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
    void followHost();

    QWidget *m_host;
    QVBoxLayout *m_stack;
};

} // namespace pos
