/*
 * Lays a full-window overlay over the window of the given widget and keeps a panel at its bottom
 * edge, sized as a share of the height. An event filter follows the window's size and turns mouse
 * events on the handle into dragBy() and releaseDrag(). Closing goes through closeSheet() or, for
 * a sheet deleted while open, the destructor; m_closed makes sure that one of them emits closed().
 * exec() shows the sheet and waits for that signal on a separate completion object.
 */
#include "widget/controls/bottom_sheet.h"

#include <QCoroSignal>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace pos {

BottomSheet::BottomSheet(QWidget *context, QWidget *content)
    : QWidget(context ? context->window() : nullptr)
    , m_window(context ? context->window() : nullptr)
    , m_content(content)
{
    setObjectName(QStringLiteral("bottomSheet"));
    // The backdrop is see-through but takes every click, so what lies under it cannot be used meanwhile.
    setAttribute(Qt::WA_NoSystemBackground);
    // Needed for setFocus() in exec() and a click to bring the keyboard here, so that Escape
    // reaches keyPressEvent().
    setFocusPolicy(Qt::StrongFocus);
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("bottomSheetPanel"));
    m_panel->setAttribute(Qt::WA_StyledBackground);
    m_panel->setStyleSheet(QStringLiteral(
        "QWidget#bottomSheetPanel { background: white; border-top-left-radius: 16px; border-top-right-radius: 16px;"
        " border: 1px solid #d0d0d0; }"));
    auto *column = new QVBoxLayout(m_panel);
    column->setContentsMargins(0, 6, 0, 0);
    column->setSpacing(0);
    m_handle = new QWidget(m_panel);
    m_handle->setObjectName(QStringLiteral("bottomSheetHandle"));
    m_handle->setFixedHeight(18);
    m_handle->setCursor(Qt::SizeVerCursor);
    auto *handleRow = new QVBoxLayout(m_handle);
    handleRow->setContentsMargins(0, 4, 0, 4);
    auto *grip = new QWidget(m_handle);
    grip->setObjectName(QStringLiteral("grabBar"));
    grip->setFixedSize(40, 4);
    grip->setAttribute(Qt::WA_StyledBackground);
    grip->setStyleSheet(QStringLiteral("background: #bdbdbd; border-radius: 2px;"));
    handleRow->addWidget(grip, 0, Qt::AlignHCenter);
    // The handle has no class of its own; its mouse events are handled in eventFilter().
    m_handle->installEventFilter(this);
    column->addWidget(m_handle);
    if (content) {
        content->setParent(m_panel);
        column->addWidget(content, 1);
    }
    if (m_window)
        m_window->installEventFilter(this);
    placePanel();
}

BottomSheet::~BottomSheet()
{
    if (m_closed)
        return;
    // The connections made in exec() still stand here, as the QObject base is destroyed later, so
    // this signal reaches the waiting side.
    m_closed = true;
    emit closed();
}

void BottomSheet::setShare(double share)
{
    m_share = std::clamp(share, kMinShare, kMaxShare);
    placePanel();
}

void BottomSheet::placePanel()
{
    // A hidden widget gets its resize event when it is shown, so the panel is placed here directly
    // as well. In a window 800 high, a share of 0.5 gives a panel 400 high starting at y = 400.
    if (m_window)
        setGeometry(m_window->rect());
    const int height = int(this->height() * (m_dragging ? m_dragShare : m_share));
    m_panel->setGeometry(0, this->height() - height, width(), height);
}

QCoro::Task<void> BottomSheet::exec()
{
    show();
    raise();
    setFocus();
    // A sheet closed before this point has already emitted closed(), and waiting for it now would
    // not end.
    if (m_closed)
        co_return;
    auto completion = std::make_unique<SheetCompletion>();
    SheetCompletion *finish = completion.get();
    connect(this, &BottomSheet::closed, finish, &SheetCompletion::finish);
    // A second way to finish; if both signals arrive, SheetCompletion ignores the later one.
    connect(this, &QObject::destroyed, finish, &SheetCompletion::finish);
    // Nothing may use the sheet after this line, as it can be gone by the time the coroutine
    // resumes.
    co_await qCoro(finish, &SheetCompletion::done);
}

void BottomSheet::closeSheet()
{
    if (m_closed)
        return;
    // Set before the signal, so a slot that calls closeSheet() again returns at once, and the
    // destructor stays silent later.
    m_closed = true;
    hide();
    emit closed();
    deleteLater();
}

void BottomSheet::dragBy(int dy)
{
    // Guards the division below.
    if (height() <= 0)
        return;
    m_dragging = true;
    // Dragged freely down (towards closing); never above the greatest share.
    m_dragShare = std::min(kMaxShare, m_share - double(dy) / height());
    placePanel();
}

void BottomSheet::releaseDrag()
{
    if (!m_dragging)
        return;
    // Cleared first, so that placePanel() goes back to m_share. A release at 0.3 closes the sheet;
    // one at 0.45 is clamped by setShare() and springs back to 0.5.
    m_dragging = false;
    if (m_dragShare < kCloseShare) {
        closeSheet();
        return;
    }
    setShare(m_dragShare);
}

bool BottomSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Resize) {
        placePanel();
    } else if (watched == m_handle) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            // Global coordinates, because the handle moves with the panel during the drag. The
            // distance is counted from the press, while m_share keeps its value until release: 100
            // pixels down in a height of 1000 takes 0.9 to 0.8.
            m_pressY = static_cast<QMouseEvent *>(event)->globalPosition().toPoint().y();
            return true;
        case QEvent::MouseMove:
            if (static_cast<QMouseEvent *>(event)->buttons() & Qt::LeftButton)
                dragBy(static_cast<QMouseEvent *>(event)->globalPosition().toPoint().y() - m_pressY);
            return true;
        case QEvent::MouseButtonRelease:
            releaseDrag();
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void BottomSheet::mousePressEvent(QMouseEvent *event)
{
    // A click on the backdrop, outside the panel, closes the sheet.
    if (!m_panel->geometry().contains(event->position().toPoint()))
        closeSheet();
    // Accepted inside the panel too, or Qt would offer the press to the window underneath.
    event->accept();
}

void BottomSheet::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        closeSheet();
        return;
    }
    QWidget::keyPressEvent(event);
}

void BottomSheet::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Places the panel without placePanel(), which would set the sheet's own geometry again in the
    // middle of its resize.
    const int height = int(this->height() * (m_dragging ? m_dragShare : m_share));
    m_panel->setGeometry(0, this->height() - height, width(), height);
}

} // namespace pos
