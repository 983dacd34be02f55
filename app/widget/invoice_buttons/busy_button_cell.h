#pragma once

// A grid cell's button whose press waits for the backend: while it works a thin running bar stands in its place, so
// the row shows that something is under way and the button cannot be pressed again. The invoice-number button and
// the "Return" control are built on it.

#include <QWidget>

class QProgressBar;
class QPushButton;

namespace pos {

class BusyButtonCell : public QWidget
{
    Q_OBJECT
public:
    bool isBusy() const { return m_busy; }
    QPushButton *button() const { return m_button; }
    // Busy shows the bar in place of the button.
    void setBusy(bool busy);

protected:
    // Takes `button` (its text, icon, look and object name are the caller's); the bar is named `busyName`.
    BusyButtonCell(QPushButton *button, const QString &busyName, QWidget *parent);

private:
    bool m_busy = false;
    QPushButton *m_button = nullptr;
    QProgressBar *m_progress = nullptr;
};

} // namespace pos
