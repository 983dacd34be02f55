#pragma once

// A modal sheet that rises from the foot of the window: it covers the window with a transparent backdrop that takes
// every click, holds its content in a panel anchored to the bottom edge, and can be dragged by its top between a
// least and a greatest share of the window's height. A drag released well below the least share, a click on the
// backdrop or Escape closes it, as does close(); closed() is emitted once, whichever way it went, even when the
// sheet is destroyed open.

#include <QPointer>
#include <QWidget>

#include <QCoroTask>

namespace pos {

// Completes the awaiting side of a sheet once: an object of its own, since a signal awaited on the sheet itself is
// lost when the sheet is destroyed before the awaiting side has resumed.
class SheetCompletion : public QObject
{
    Q_OBJECT
public:
    void finish()
    {
        if (m_done)
            return;
        m_done = true;
        emit done();
    }

signals:
    void done();

private:
    bool m_done = false;
};

class BottomSheet : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kMinShare = 0.5;
    static constexpr double kMaxShare = 0.95;
    static constexpr double kInitialShare = 0.9;
    // A release below this share closes the sheet.
    static constexpr double kCloseShare = 0.4;

    // Covers the window of `context`; the sheet owns `content`.
    BottomSheet(QWidget *context, QWidget *content);
    // A sheet destroyed while open (its window went) still emits closed(), so whoever awaits it resumes.
    ~BottomSheet() override;

    QWidget *panel() const { return m_panel; }
    QWidget *content() const { return m_content; }
    // The share of the window's height the panel takes.
    double share() const { return m_share; }
    void setShare(double share);
    bool isClosed() const { return m_closed; }

    // Shows the sheet and completes once it has closed (the sheet is then deleted).
    QCoro::Task<void> exec();
    // Closes and deletes the sheet (later); closed() is emitted first.
    void closeSheet();

    // What a drag of the grab area by `dy` pixels (down positive) and its release do; for tests of the handle.
    void dragBy(int dy);
    void releaseDrag();

signals:
    void closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placePanel();

    QPointer<QWidget> m_window;
    QWidget *m_panel = nullptr;
    QWidget *m_handle = nullptr;
    QWidget *m_content = nullptr;
    double m_share = kInitialShare;
    double m_dragShare = kInitialShare;
    int m_pressY = 0;
    bool m_dragging = false;
    bool m_closed = false;
};

} // namespace pos
