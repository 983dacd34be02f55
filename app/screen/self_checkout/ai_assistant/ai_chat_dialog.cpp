/*
 * Shows the assistant chat of the self-checkout and runs its exchange of questions and answers.
 * The button opens a barrier over the window, and the barrier holds and centres the chat. Inside
 * the chat, _askAssistant appends the question and a placeholder answer to m_messages, awaits the
 * service, replaces the placeholder with the reply or an error, and hands a reply to _speak. The
 * list on screen is built from m_messages alone, so a change there needs a redraw(), while a
 * change to m_busy or m_speaking needs an updateSend().
 */
#include "screen/self_checkout/ai_assistant/ai_chat_dialog.h"

#include "platform/platform_helpers.h"
#include "platform/read_aloud.h"
#include "provider/authentication.h"
#include "screen/self_checkout/ai_assistant/assistant_html.h"
#include "screen/self_checkout/ai_assistant/assistant_icons.h"
#include "screen/self_checkout/ai_assistant/assistant_reply_reader.h"
#include "screen/self_checkout/ai_assistant/conversation_view.h"
#include "util/api/assistant_api.h"
#include "util/time_zone.h"
#include "widget/clear_layout.h"

#include "model/json.h"

#include <QAbstractTextDocumentLayout>
#include <QDebug>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace pos {

namespace {

// Also a marker: _bubble compares a message with this text to decide on the typing dots, so the
// placeholder must be stored exactly as written here.
const QString kThinking = QStringLiteral("Thinking…");
// In pixels. HTML answers are laid out 24 narrower, at 356.
constexpr int kBubbleWidth = 380;

// Renders the filtered answer and nothing else: no picture, style sheet or page is ever fetched, and a link does
// not go anywhere.
class AnswerBrowser : public QTextBrowser
{
public:
    using QTextBrowser::QTextBrowser;
    QVariant loadResource(int, const QUrl &) override { return {}; }
};

QString answerStyleSheet()
{
    return QStringLiteral("body { margin: 0; padding: 0; font-size: 15px; line-height: 135%; color: #212121; }"
                          " p { margin-bottom: 6px; } ul, ol { margin-left: 18px; margin-bottom: 6px; }"
                          " li { margin-bottom: 2px; } b, strong { font-weight: 700; } i, em { font-style: italic; }"
                          " a { text-decoration: underline; }");
}

QWidget *typingDots()
{
    auto *dots = new QWidget;
    dots->setObjectName(QStringLiteral("typingDots"));
    auto *row = new QHBoxLayout(dots);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    for (int i = 0; i < 3; ++i) {
        auto *dot = new QLabel(QStringLiteral("●"));
        dot->setStyleSheet(QStringLiteral("color: #616161; font-size: 10px;"));
        // The windowOpacity property works on top-level windows only, so each dot gets an effect
        // whose opacity can be animated.
        auto *effect = new QGraphicsOpacityEffect(dot);
        dot->setGraphicsEffect(effect);
        // The dot is the animation's parent, so removing the bubble in a redraw ends the animation
        // with it.
        auto *pulse = new QPropertyAnimation(effect, "opacity", dot);
        pulse->setDuration(900);
        pulse->setKeyValueAt(0, 0.2);
        pulse->setKeyValueAt(0.5, 1.0);
        pulse->setKeyValueAt(1, 0.2);
        pulse->start(QAbstractAnimation::DeleteWhenStopped);
        row->addWidget(dot);
    }
    row->addStretch();
    return dots;
}

} // namespace

AiChatDialog::AiChatDialog(const ScreenContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(&context)
{
    setObjectName(QStringLiteral("aiChatDialog"));
    // A plain QWidget subclass paints its style sheet background only with this attribute. The
    // "--" in the selector below is how Qt style sheets write the "::" of a namespace.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("pos--AiChatDialog { background: white; border-radius: 12px; }"));
    setMaximumSize(520, 680);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("aiChatTitleBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("QWidget#aiChatTitleBar { background: #f5f5f5; border-bottom: 1px solid #e0e0e0;"
                                      " border-top-left-radius: 12px; border-top-right-radius: 12px; }"));
    auto *barRow = new QHBoxLayout(bar);
    auto *robot = new QLabel(bar);
    robot->setPixmap(assistantIcon(AssistantIcon::robot, getPrimaryColor()).pixmap(24, 24));
    barRow->addWidget(robot);
    auto *title = new QLabel(QStringLiteral("AI Assistant"), bar);
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
    barRow->addWidget(title);
    barRow->addStretch();
    m_readAloud = new QToolButton(bar);
    m_readAloud->setObjectName(QStringLiteral("readAloud"));
    m_readAloud->setIcon(assistantIcon(AssistantIcon::speaker, QColor(0x42, 0x42, 0x42)));
    m_readAloud->setToolTip(QStringLiteral("Read last reply"));
    m_readAloud->setAutoRaise(true);
    connect(m_readAloud, &QToolButton::clicked, this, [this] {
        // Searches from the newest message back, so the latest assistant text is the one read; a
        // chat without one stays silent.
        for (qsizetype i = m_messages.size() - 1; i >= 0; --i) {
            if (m_messages.at(i).role == QLatin1String("assistant")) {
                _speak(m_messages.at(i).text);
                return;
            }
        }
    });
    barRow->addWidget(m_readAloud);
    auto *close = new QToolButton(bar);
    close->setObjectName(QStringLiteral("closeChat"));
    close->setText(QStringLiteral("✕"));
    close->setToolTip(QStringLiteral("Close"));
    close->setAutoRaise(true);
    // The chat does not close itself: it only signals, and the barrier that owns it deletes itself
    // and the chat together.
    connect(close, &QToolButton::clicked, this, &AiChatDialog::closeRequested);
    barRow->addWidget(close);
    column->addWidget(bar);

    const ConversationList conversation = makeConversationList(QStringLiteral("aiChatList"), 12, 10, this);
    m_scroll = conversation.scroll;
    m_list = conversation.rows;
    column->addWidget(m_scroll, 1);

    m_thinking = new QLabel(QStringLiteral("Assistant is thinking… please wait"), this);
    m_thinking->setObjectName(QStringLiteral("aiChatThinking"));
    m_thinking->setStyleSheet(
        QStringLiteral("font-size: 12px; color: %1; padding: 4px 12px;").arg(getPrimaryColor().name()));
    m_thinking->hide();
    column->addWidget(m_thinking);

    auto *inputBar = new QWidget(this);
    auto *inputRow = new QHBoxLayout(inputBar);
    inputRow->setContentsMargins(12, 8, 12, 12);
    m_input = new QLineEdit(inputBar);
    m_input->setObjectName(QStringLiteral("aiChatInput"));
    m_input->setPlaceholderText(QStringLiteral("Ask something"));
    m_input->setStyleSheet(QStringLiteral("QLineEdit { background: #f5f5f5; border: 1px solid #e0e0e0;"
                                          " border-radius: 18px; padding: 8px 12px; }"));
    connect(m_input, &QLineEdit::textChanged, this, &AiChatDialog::updateSend);
    // The Return key bypasses the button, so the button's state is checked here; that covers both
    // a pending request and blank input.
    connect(m_input, &QLineEdit::returnPressed, this, [this] {
        if (m_send->isEnabled())
            _askAssistant(m_input->text());
    });
    inputRow->addWidget(m_input, 1);
    m_send = new QPushButton(assistantIcon(AssistantIcon::send, Qt::white), QStringLiteral("Send"), inputBar);
    m_send->setObjectName(QStringLiteral("aiChatSend"));
    m_send->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 18px;"
                       " padding: 8px 16px; } QPushButton:disabled { background: #bdbdbd; }")
            .arg(getPrimaryColor().name()));
    connect(m_send, &QPushButton::clicked, this, [this] { _askAssistant(m_input->text()); });
    inputRow->addWidget(m_send);
    column->addWidget(inputBar);
    // Must stay after the widgets are built, since updateSend() touches the button, the input, the
    // thinking line and the read-aloud button.
    updateSend();
    redraw();
}

// The speech object is made on the first reply spoken, so a chat closed before that has nothing to
// stop.
AiChatDialog::~AiChatDialog()
{
    if (m_tts)
        m_tts->stop();
}

// Derives the controls' state from m_busy, m_speaking and the typed text, so callers set the flag
// first and then call this. The two flags are independent: a new question can be sent while the
// last reply is still being read.
void AiChatDialog::updateSend()
{
    m_send->setEnabled(!m_busy && !m_input->text().trimmed().isEmpty());
    m_input->setEnabled(!m_busy);
    m_input->setPlaceholderText(m_busy ? QStringLiteral("Please wait…") : QStringLiteral("Ask something"));
    m_thinking->setVisible(m_busy);
    m_readAloud->setEnabled(!m_speaking);
    m_readAloud->setToolTip(m_speaking ? QStringLiteral("Speaking…") : QStringLiteral("Read last reply"));
}

// A coroutine that is suspended while the service answers, during which the user can close the
// chat. The text is taken by value because a reference might not survive the suspension. Only one
// question runs at a time: m_busy is set before the first suspension and turns later calls away.
QCoro::Task<void> AiChatDialog::_askAssistant(QString text)
{
    if (m_busy)
        co_return;
    const QString question = text.trimmed();
    if (question.isEmpty())
        co_return;
    // Becomes null if the chat is deleted during the wait. It is checked after the await on both
    // the normal and the error path, before a member is touched.
    QPointer<AiChatDialog> self(this);
    // Set before the redraw below, because _bubble shows the typing dots only while a request is
    // pending.
    m_busy = true;
    m_messages.append({QStringLiteral("user"), question, QDateTime::currentDateTime()});
    m_input->clear();
    m_messages.append({QStringLiteral("assistant"), kThinking, QDateTime::currentDateTime()});
    updateSend();
    redraw();
    _jumpToBottomSoon();
    // Overwrites the newest assistant message, which during a request is the placeholder added
    // above, and stamps it with the time the answer arrived.
    const std::function<void(const QString &, bool)> replaceLastAnswer = [this](const QString &answer,
                                                                                bool appendWhenNone) {
        for (qsizetype i = m_messages.size() - 1; i >= 0; --i) {
            if (m_messages.at(i).role == QLatin1String("assistant")) {
                m_messages[i] = {QStringLiteral("assistant"), answer, QDateTime::currentDateTime()};
                return;
            }
        }
        if (appendWhenNone)
            m_messages.append({QStringLiteral("assistant"), answer, QDateTime::currentDateTime()});
    };
    try {
        QList<api::AssistantTurn> conversation;
        for (const ChatMessage &message : std::as_const(m_messages))
            conversation.append({message.role, message.text});
        // The copied conversation already ends with the new question and the placeholder, whose
        // texts are passed alongside it.
        const QList<api::AssistantTurn> history = api::assistantHistory(conversation, question, kThinking);
        // Thrown inside the try block so that a missing store ends like a failed request: an error
        // message in the chat and the input unlocked again.
        if (!m_context->session || !m_context->session->store())
            throw std::runtime_error("The session has no store");
        const ApiResponse reply =
            co_await api::askAIAssistant(history, question, m_context->session->store()->id, timeZoneNameForBackend());
        if (!self)
            co_return;
        // An unsuccessful reply is not an exception here; its message is shown and read aloud in
        // place of an answer.
        const QString answer = reply.isSuccess() ? assistantAnswerText(reply.data.get(), reply.message) : reply.message;
        replaceLastAnswer(answer, false);
        redraw();
        if (!answer.trimmed().isEmpty())
            _speak(answer);
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        // Errors are shown but not spoken. The flag makes the error appear even if there is no
        // assistant message to overwrite.
        replaceLastAnswer(QStringLiteral("Error: ") + errorMessage(error), true);
    }
    // Success and failure meet here while the chat still exists; without this reset the input
    // would stay locked after an error.
    m_busy = false;
    updateSend();
    redraw();
    _jumpToBottomSoon();
}

// When say() accepts the text, m_speaking stays set until the finished signal clears it. If
// nothing is left to read, say() declines or an exception is thrown, control reaches the bottom
// and the flag is cleared at once, so the read-aloud button cannot stay disabled.
void AiChatDialog::_speak(const QString &text)
{
    if (text.trimmed().isEmpty())
        return;
    m_speaking = true;
    updateSend();
    try {
        const QString plain = stripHtml(text);
        // Read aloud where the machine has a speech engine; without one the step ends here.
        if (!m_tts) {
            // Created on first use and kept for later replies, so the finished signal is connected
            // only once.
            m_tts = new ReadAloud(this);
            connect(m_tts, &ReadAloud::finished, this, [this](bool) {
                m_speaking = false;
                updateSend();
            });
        }
        if (!plain.isEmpty() && m_tts->say(plain))
            return;
    } catch (const std::exception &error) {
        qDebug().noquote() << "TTS error: " + QString::fromUtf8(error.what());
    }
    m_speaking = false;
    updateSend();
}

// Only the assistant's text can be rendered as HTML. What the user types goes to a plain label, so
// a typed "<b>" appears as those characters.
QWidget *AiChatDialog::_buildMessageBody(const ChatMessage &message, bool user)
{
    const QString text = message.text.trimmed();
    if (!user && looksLikeHtml(text)) {
        auto *browser = new AnswerBrowser;
        browser->setObjectName(QStringLiteral("htmlAnswer"));
        browser->setOpenLinks(false);
        browser->setOpenExternalLinks(false);
        browser->setFrameShape(QFrame::NoFrame);
        browser->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        browser->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        browser->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        browser->setStyleSheet(QStringLiteral("background: transparent;"));
        // Has to precede setHtml(), since a document applies its default style sheet only to HTML
        // inserted afterwards.
        browser->document()->setDefaultStyleSheet(answerStyleSheet());
        browser->document()->setDocumentMargin(0);
        browser->setHtml(sanitizeHtml(text));
        // The height depends on where lines wrap, so the width is fixed before the size is read.
        // With both scroll bars off, the browser has to be as tall as its text.
        browser->document()->setTextWidth(kBubbleWidth - 24);
        browser->setFixedWidth(kBubbleWidth - 24);
        browser->setFixedHeight(int(browser->document()->size().height()) + 4);
        // A scroll area wants to grow; the answer takes only its own height in the list.
        browser->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        return browser;
    }
    auto *label = new QLabel(text);
    label->setObjectName(QStringLiteral("plainMessage"));
    // Without this QLabel would guess the format and could render markup found in the message.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setStyleSheet(
        QStringLiteral("font-size: 15px; color: %1;").arg(user ? QStringLiteral("white") : QStringLiteral("#212121")));
    return label;
}

// Built without a parent; redraw() adds the row to the list's layout, which gives it one.
QWidget *AiChatDialog::_bubble(const ChatMessage &message)
{
    const bool user = message.role == QLatin1String("user");
    auto *holder = new QWidget;
    holder->setObjectName(user ? QStringLiteral("userChatRow") : QStringLiteral("assistantChatRow"));
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto *row = new QHBoxLayout;
    auto *avatar = new QLabel(user ? QStringLiteral("🙋") : QStringLiteral("🤖"));
    avatar->setObjectName(QStringLiteral("avatar"));
    const ConversationBubble made = conversationBubble(user, QStringLiteral("chatBubble"), kBubbleWidth);
    QFrame *bubble = made.frame;
    QVBoxLayout *inside = made.inside;
    // Both conditions matter: once the request is over, a message that happens to have the
    // placeholder's text is shown as ordinary text.
    if (message.text.trimmed() == kThinking && m_busy)
        inside->addWidget(typingDots());
    else
        inside->addWidget(_buildMessageBody(message, user));
    // The stretch pushes the user's bubble to the right and the assistant's to the left, with the
    // avatar at the outer edge.
    if (user) {
        row->addStretch();
        row->addWidget(bubble);
        row->addWidget(avatar, 0, Qt::AlignBottom);
    } else {
        row->addWidget(avatar, 0, Qt::AlignBottom);
        row->addWidget(bubble);
        row->addStretch();
    }
    column->addLayout(row);
    auto *time = new QLabel(formatChatTime(message.time.time()));
    time->setObjectName(QStringLiteral("chatTime"));
    time->setStyleSheet(QStringLiteral("font-size: 10px; color: #9e9e9e;"));
    time->setAlignment(user ? Qt::AlignRight : Qt::AlignLeft);
    column->addWidget(time);
    return holder;
}

// Rebuilds all rows instead of changing one, so a pointer to a row must not be kept across calls.
// The closing stretch takes up spare height and keeps a short chat at the top.
void AiChatDialog::redraw()
{
    clearLayoutLater(m_list);
    for (const ChatMessage &message : std::as_const(m_messages))
        m_list->addWidget(_bubble(message));
    m_list->addStretch();
}

// Called after redraw(), whose new rows get their final positions only when the layout runs;
// scrolling at once could stop at the old end.
void AiChatDialog::_jumpToBottomSoon()
{
    scrollToEndSoon(this, m_scroll);
}

// The window must not be null. As the window's child the barrier is in no layout, so it watches
// the window's events to follow its size.
AiChatBarrier::AiChatBarrier(const ScreenContext &context, QWidget *window)
    : QWidget(window)
{
    setObjectName(QStringLiteral("aiChatBarrier"));
    m_dialog = new AiChatDialog(context, this);
    connect(m_dialog, &AiChatDialog::closeRequested, this, &QObject::deleteLater);
    window->installEventFilter(this);
    place();
    // A child added to a window that is already visible stays hidden until shown, and raise() puts
    // it above its siblings.
    show();
    raise();
    m_dialog->input()->setFocus();
}

void AiChatBarrier::place()
{
    if (!parentWidget())
        return;
    setGeometry(parentWidget()->rect());
    // Leaves at least 16 pixels on each side: in a window of 1024 by 600 the chat is 520 by 568
    // and sits at 252, 16.
    const QSize size(std::min(520, width() - 32), std::min(680, height() - 32));
    m_dialog->setGeometry(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
}

// Only observes: the event goes on to the base class, so the window still handles its own resize.
bool AiChatBarrier::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

// Deletion is deferred because the barrier is still handling this event. Accepting the event keeps
// the tap from passing on to the window underneath.
void AiChatBarrier::mousePressEvent(QMouseEvent *event)
{
    // A tap on the barrier, outside the chat, closes it.
    if (!m_dialog->geometry().contains(event->position().toPoint()))
        deleteLater();
    event->accept();
}

void AiChatBarrier::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // An alpha of 138 out of 255 dims the window with about 54 percent black.
    p.fillRect(rect(), QColor(0, 0, 0, 138));
}

AiAssistantButton::AiAssistantButton(const ScreenContext &context, QWidget *parent)
    : QPushButton(assistantIcon(AssistantIcon::robot, getPrimaryColor()), QStringLiteral("AI Assistant"), parent)
    , m_context(&context)
{
    setObjectName(QStringLiteral("aiAssistantButton"));
    setStyleSheet(QStringLiteral("QPushButton { background: white; color: %1; border: none; border-radius: 5px;"
                                 " padding: 6px 12px; font-weight: bold; }")
                      .arg(getPrimaryColor().name()));
    connect(this, &QPushButton::clicked, this, &AiAssistantButton::_openDialog);
}

// The guarded pointer is null once the chat has been closed and deleted, and deleting null does
// nothing.
AiAssistantButton::~AiAssistantButton()
{
    // The chat lies over the whole window, not inside the button's screen: it is ended here.
    delete m_barrier.data();
}

// Returns the open chat if there is one, so the button never stacks two. After a chat is deleted
// the pointer is null again, and the next tap starts with an empty conversation.
AiChatBarrier *AiAssistantButton::_openDialog()
{
    if (m_barrier)
        return m_barrier;
    m_barrier = new AiChatBarrier(*m_context, window());
    return m_barrier;
}

} // namespace pos
