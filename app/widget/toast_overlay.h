#pragma once

#include "util/toast.h"

#include <QWidget>

class QVBoxLayout;

namespace pos {

// Shows toasts as rounded boxes centred over the window it covers. Installed once above every screen; lets mouse
// input through, follows the window's size and removes each box when its time is up. Boxes that overlap in time
// stack one under the other, the newest last.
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

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void followHost();

    QWidget *m_host;
    QVBoxLayout *m_stack;
};

} // namespace pos
