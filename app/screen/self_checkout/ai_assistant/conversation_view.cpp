#include "screen/self_checkout/ai_assistant/conversation_view.h"

#include <QFrame>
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
    auto *body = new QWidget;
    body->setObjectName(name + QStringLiteral("Body"));
    body->setStyleSheet(QStringLiteral("QWidget#%1 { background: white; }").arg(body->objectName()));
    list.rows = new QVBoxLayout(body);
    list.rows->setContentsMargins(margin, margin, margin, margin);
    list.rows->setSpacing(spacing);
    list.scroll->setWidget(body);
    return list;
}

void scrollToEndSoon(QObject *context, QScrollArea *scroll)
{
    QPointer<QScrollArea> guard(scroll);
    QTimer::singleShot(0, context, [guard] {
        if (!guard || !guard->isVisible())
            return;
        QScrollBar *bar = guard->verticalScrollBar();
        auto *animation = new QPropertyAnimation(bar, "value", bar);
        animation->setDuration(250);
        animation->setEasingCurve(QEasingCurve::OutCubic);
        animation->setEndValue(bar->maximum());
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

ConversationBubble conversationBubble(bool user, const QString &objectName, int maxWidth)
{
    ConversationBubble bubble;
    bubble.frame = new QFrame;
    bubble.frame->setObjectName(objectName);
    bubble.frame->setMaximumWidth(maxWidth);
    bubble.frame->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-radius: 12px; }")
                                    .arg(objectName, user ? QStringLiteral("#1e88e5") : QStringLiteral("#eeeeee")));
    bubble.inside = new QVBoxLayout(bubble.frame);
    bubble.inside->setContentsMargins(12, 8, 12, 8);
    return bubble;
}

} // namespace pos
