/*
 * Builds the widgets a conversation is shown with, and moves the view to the newest row.
 * makeConversationList sets up the scroll area and hands back the layout that takes the rows;
 * conversationBubble makes the frame for one message and the layout for its content. Once rows are
 * in place, scrollToEndSoon animates the scroll bar. No state is kept here between calls.
 */
#include "screen/self_checkout/ai_assistant/conversation_view.h"

#include <QFrame>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace pos {

ConversationList makeConversationList(const QString &name, int margin, int spacing, QWidget *parent)
{
    ConversationList list;
    list.scroll = new QScrollArea(parent);
    list.scroll->setObjectName(name);
    list.scroll->setWidgetResizable(true);
    list.scroll->setFrameShape(QFrame::NoFrame);
    list.scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Created without a parent; setWidget below makes the scroll area its owner.
    auto *body = new QWidget;
    body->setObjectName(name + QStringLiteral("Body"));
    // White through the palette: a style sheet here would be matched against every bubble and tile below it.
    QPalette white = body->palette();
    white.setColor(QPalette::Window, Qt::white);
    body->setPalette(white);
    body->setAutoFillBackground(true);
    list.rows = new QVBoxLayout(body);
    list.rows->setContentsMargins(margin, margin, margin, margin);
    list.rows->setSpacing(spacing);
    list.scroll->setWidget(body);
    return list;
}

// The zero timer goes through the event loop first, so a pending layout pass can run and the bar's
// maximum counts the new row. Destroying `context` cancels the call, and the guard covers a list
// deleted before it.
void scrollToEndSoon(QObject *context, QScrollArea *scroll)
{
    QPointer<QScrollArea> guard(scroll);
    QTimer::singleShot(0, context, [guard] {
        if (!guard || !guard->isVisible())
            return;
        QScrollBar *bar = guard->verticalScrollBar();
        // No start value is set, so the glide begins wherever the list stands; the bar, as parent,
        // ends it if the list goes.
        auto *animation = new QPropertyAnimation(bar, "value", bar);
        animation->setDuration(250);
        animation->setEasingCurve(QEasingCurve::OutCubic);
        animation->setEndValue(bar->maximum());
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

namespace {

// Paints its own rounded fill, for the reason above.
class BubbleFrame : public QFrame
{
public:
    explicit BubbleFrame(QColor fill)
        : m_fill(fill)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_fill);
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
    }

private:
    QColor m_fill;
};

} // namespace

ConversationBubble conversationBubble(bool user, const QString &objectName, int maxWidth)
{
    ConversationBubble bubble;
    bubble.frame = new BubbleFrame(user ? QColor(0x1e, 0x88, 0xe5) : QColor(0xee, 0xee, 0xee));
    bubble.frame->setObjectName(objectName);
    bubble.frame->setMaximumWidth(maxWidth);
    bubble.inside = new QVBoxLayout(bubble.frame);
    bubble.inside->setContentsMargins(12, 8, 12, 8);
    return bubble;
}

} // namespace pos
