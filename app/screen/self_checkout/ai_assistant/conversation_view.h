#pragma once

// What the kiosk's assistant pane and the staff's chat share: the scrolling list of a conversation, its glide to
// the end once a row is added, and the bubble a message stands in (blue for the user, light grey for the assistant).

#include <QString>

class QFrame;
class QObject;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace pos {

struct ConversationList
{
    QScrollArea *scroll = nullptr;
    // The column the owner fills with the conversation's rows.
    QVBoxLayout *rows = nullptr;
};
// `name` names the scroll area; its white body is `name` followed by "Body".
ConversationList makeConversationList(const QString &name, int margin, int spacing, QWidget *parent);

// After the next frame, the list glides to its end (250 ms, easing out), if it is still on screen.
void scrollToEndSoon(QObject *context, QScrollArea *scroll);

// A bubble at most `maxWidth` wide with rounded corners of 12; its content goes into `inside`.
struct ConversationBubble
{
    QFrame *frame = nullptr;
    QVBoxLayout *inside = nullptr;
};
ConversationBubble conversationBubble(bool user, const QString &objectName, int maxWidth);

} // namespace pos
