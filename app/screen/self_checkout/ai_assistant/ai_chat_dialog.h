#pragma once

// The staff's chat with the store's assistant, opened from the terminal's title bar: typed questions go with mode
// "user"; answers that look like HTML show through the strict tag filter, links inert and nothing loaded; every
// other bubble is plain text. Each opening starts an empty conversation.

#include "route/screen_context.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <QCoroTask>

class QLabel;
class QLineEdit;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace pos {

class ReadAloud;

class AiChatDialog : public QWidget
{
    Q_OBJECT
public:
    struct ChatMessage
    {
        QString role;
        QString text;
        QDateTime time;
    };

    explicit AiChatDialog(const ScreenContext &context, QWidget *parent = nullptr);
    ~AiChatDialog() override;

    const QList<ChatMessage> &messages() const { return m_messages; }
    bool isBusy() const { return m_busy; }
    bool isSpeaking() const { return m_speaking; }
    QLineEdit *input() const { return m_input; }
    QPushButton *sendButton() const { return m_send; }
    QToolButton *readAloudButton() const { return m_readAloud; }

    QCoro::Task<void> _askAssistant(QString text);
    void _speak(const QString &text);

signals:
    void closeRequested();

private:
    void redraw();
    void updateSend();
    QWidget *_bubble(const ChatMessage &message);
    QWidget *_buildMessageBody(const ChatMessage &message, bool user);
    void _jumpToBottomSoon();

    const ScreenContext *m_context = nullptr;
    QList<ChatMessage> m_messages;
    bool m_busy = false;
    bool m_speaking = false;
    QLineEdit *m_input = nullptr;
    QPushButton *m_send = nullptr;
    QToolButton *m_readAloud = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_list = nullptr;
    QWidget *m_thinking = nullptr;
    ReadAloud *m_tts = nullptr;
};

// The dark barrier over the window that holds the chat; a tap on it outside the chat closes both.
class AiChatBarrier : public QWidget
{
    Q_OBJECT
public:
    AiChatBarrier(const ScreenContext &context, QWidget *window);
    AiChatDialog *dialog() const { return m_dialog; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
    AiChatDialog *m_dialog = nullptr;
};

// The title bar's raised "AI Assistant" button with the robot icon; it opens the chat.
class AiAssistantButton : public QPushButton
{
    Q_OBJECT
public:
    explicit AiAssistantButton(const ScreenContext &context, QWidget *parent = nullptr);
    // The chat goes with the button's screen.
    ~AiAssistantButton() override;
    // The chat now open from this button, or null.
    AiChatBarrier *barrier() const { return m_barrier; }
    AiChatBarrier *_openDialog();

private:
    const ScreenContext *m_context = nullptr;
    QPointer<AiChatBarrier> m_barrier;
};

} // namespace pos
