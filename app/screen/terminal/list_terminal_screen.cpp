/*
 * Shows a store's terminals as a live list of cards, from which an administrator sets up or
 * unlinks a terminal, opens or closes its till and changes its PIN. The outer screen picks a form
 * by the room it has and makes the list the first time that form is needed. The list subscribes to
 * the store's terminals and rebuilds its cards from each result, so a card is a short-lived
 * picture of one record. For that reason dialogs hang on the list instead of the card, and the PIN
 * update runs as a coroutine that holds nothing of the card.
 */
#include "screen/terminal/list_terminal_screen.h"

#include "model/document_snapshot.h"
#include "platform/document_database.h"
#include "platform/document_listener.h"
#include "platform/platform_helpers.h"
#include "screen/terminal/store_terminals.h"
#include "screen/terminal/terminal_icons.h"
#include "screen/terminal/till_config_alert_dialog.h"
#include "util/api/terminal_api.h"
#include "util/toast.h"
#include "widget/controls/input_widget.h"
#include "widget/controls/responsive_helper.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "model/json.h"

#include <stdexcept>

namespace pos {

namespace {

// The look is settled once, here: the style sheet fixes the background, so a later setEnabled()
// changes whether the button reacts but not its colour. The cards are rebuilt when a terminal
// changes, which brings the new colour.
QPushButton *coloured(const QString &text, const QIcon &icon, const QColor &colour, bool enabled, QWidget *parent)
{
    auto *button = new QPushButton(icon, text, parent);
    button->setEnabled(enabled);
    const QColor shown = enabled ? colour : QColor(Qt::gray);
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; padding: 6px 12px; }").arg(shown.name()));
    return button;
}

// Dialogs of a card belong to the list: the card itself is replaced at every change of the live result.
QWidget *dialogParentOf(QWidget *card)
{
    // Climbs from the card to the nearest enclosing list. A card used outside such a list becomes
    // the parent itself.
    for (QWidget *widget = card; widget != nullptr; widget = widget->parentWidget()) {
        if (qobject_cast<ListTerminalScreen *>(widget))
            return widget;
    }
    return card;
}

// Rejects its dialog on a press outside it, unless a request of the dialog is in flight.
class CloseOnOutsideTap : public QObject
{
public:
    // Being a child of the dialog, the filter is destroyed with it, and Qt then drops it from the
    // application's filters.
    explicit CloseOnOutsideTap(QDialog *dialog)
        : QObject(dialog)
        , m_dialog(dialog)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The filter sits on the application and sees the events of every object in the GUI
        // thread, so the cheap tests come first. It returns false on each path: the press that
        // closes the dialog still reaches the widget under it.
        if (event->type() != QEvent::MouseButtonPress || !m_dialog || !m_dialog->isVisible())
            return false;
        // A press on any other window of the application: the dialog's own presses reach its window.
        auto *widget = qobject_cast<QWidget *>(watched);
        // Qt also delivers a press to the native window object, which is no widget; the failed
        // cast skips that delivery, even for presses inside the dialog.
        if (!widget || widget->window() == m_dialog.data())
            return false;
        // The disabled Update button is the sign of a request in flight, set by
        // updateTerminalPin(). The object name must stay the same in all three places that use it.
        auto *update = m_dialog->findChild<QPushButton *>(QStringLiteral("changePinUpdate"));
        if (update && !update->isEnabled())
            return false;
        // Closed, not only rejected: a close deletes the dialog.
        m_dialog->close();
        return false;
    }

private:
    QPointer<QDialog> m_dialog;
};

} // namespace

// Lays out one row from the record as it was at construction. A terminal that is set up and locked
// gets "Unlink" and "Open Till"; set up and unlocked, "Unlink" and "Close Till"; not set up,
// "Setup" and a text in place of the till button. Blocking disables the buttons but does not
// change which ones appear.
TerminalCard::TerminalCard(StoreModel store, TerminalModel terminal, const ScreenContext &services, QWidget *parent)
    : QWidget(parent)
    , m_store(std::move(store))
    , m_terminal(std::move(terminal))
    , m_services(&services)
{
    setObjectName(QStringLiteral("terminalCard_") + m_terminal.id);
    const bool blocked = m_terminal.blocked;
    const bool setup = m_terminal.setup;
    const bool lock = m_terminal.lock;
    auto *row = new QHBoxLayout(this);
    QPushButton *pin = coloured(QStringLiteral("Change PIN"), terminalIcon(TerminalIcon::key, Qt::white),
                                QColor(0x0d, 0x47, 0xa1), !blocked, this);
    pin->setObjectName(QStringLiteral("changePin"));
    connect(pin, &QPushButton::clicked, this, &TerminalCard::changePin);
    row->addWidget(pin);
    QPushButton *setUpButton = setup
                                   ? coloured(QStringLiteral("Unlink"), terminalIcon(TerminalIcon::close, Qt::white),
                                              QColor(0xd3, 0x2f, 0x2f), !blocked, this)
                                   : coloured(QStringLiteral("Setup"), terminalIcon(TerminalIcon::settings, Qt::white),
                                              QColor(0x0d, 0x47, 0xa1), !blocked, this);
    setUpButton->setObjectName(QStringLiteral("setupButton"));
    // Makes a click handler for one status. The status is fixed when the card is built, so it
    // matches the caption on the button.
    const auto openTill = [this](TerminalStatus status) {
        return [this, status] {
            // The administrator acts: no staff member.
            showTillConfigAlertDialog(dialogParentOf(this), m_store, m_terminal, status, std::nullopt, *m_services);
        };
    };
    connect(setUpButton, &QPushButton::clicked, this, openTill(setup ? TerminalStatus::unlink : TerminalStatus::setUp));
    row->addWidget(setUpButton);
    auto *name = new QLabel(m_terminal.name, this);
    name->setObjectName(QStringLiteral("terminalName"));
    name->setAlignment(Qt::AlignCenter);
    name->setStyleSheet(blocked ? QStringLiteral("color: grey;") : QStringLiteral("color: black;"));
    row->addWidget(name, 1);
    if (setup) {
        // A locked till is a closed one, so the action offered is the opposite of the present
        // state.
        QPushButton *till =
            lock ? coloured(QStringLiteral("Open Till"), QIcon(), QColor(0x2e, 0x7d, 0x32), !blocked, this)
                 : coloured(QStringLiteral("Close Till"), QIcon(), QColor(0xd3, 0x2f, 0x2f), !blocked, this);
        till->setObjectName(QStringLiteral("tillButton"));
        connect(till, &QPushButton::clicked, this, openTill(lock ? TerminalStatus::open : TerminalStatus::close));
        row->addWidget(till);
    } else {
        auto *state = new QLabel(blocked ? QStringLiteral("Disabled") : QStringLiteral("Ready to Setup"), this);
        state->setObjectName(QStringLiteral("tillState"));
        row->addWidget(state);
    }
}

// Builds the dialog and returns at once, since show() doesn't wait. The card may be replaced while
// the dialog is open, so the Update handler captures the services, the terminal's id and the
// dialog's own widgets, never the card.
void TerminalCard::changePin()
{
    auto *dialog = new QDialog(dialogParentOf(this));
    dialog->setObjectName(QStringLiteral("changePinDialog"));
    // Cancel, a successful update and an outside press all end in the dialog's deletion, so no one
    // has to keep or free the pointer.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Update ") + m_terminal.name);
    auto *column = new QVBoxLayout(dialog);
    auto *title = new QLabel(QStringLiteral("Update ") + m_terminal.name, dialog);
    title->setObjectName(QStringLiteral("changePinTitle"));
    column->addWidget(title);
    InputWidgetOptions pinOptions;
    pinOptions.maxLength = 6;
    pinOptions.hideText = true;
    auto *input = new InputWidget(QStringLiteral("PIN"), pinOptions, dialog);
    QLineEdit *field = input->field();
    field->setObjectName(QStringLiteral("pinField"));
    column->addWidget(input);
    auto *buttons = new QHBoxLayout;
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    cancel->setObjectName(QStringLiteral("changePinCancel"));
    auto *update = new QPushButton(QStringLiteral("Update"), dialog);
    update->setObjectName(QStringLiteral("changePinUpdate"));
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(update);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    // A tap outside the dialog closes it.
    qApp->installEventFilter(new CloseOnOutsideTap(dialog));
    connect(update, &QPushButton::clicked, dialog, [services = m_services, terminalId = m_terminal.id, dialog, field] {
        // Counts characters: "123" stops here and leaves the dialog open, "1234" goes on. With the
        // maximum of 6 given to the input, the accepted length is 4 to 6.
        if (field->text().size() < 4) {
            toast(QStringLiteral("Please provide 4 digit PIN atleast !"));
            return;
        }
        // The returned task is dropped, yet the coroutine goes on: it starts at once and resumes
        // by itself when its requests finish.
        updateTerminalPin(services, terminalId, dialog, field->text());
    });
    dialog->show();
}

// The id and the PIN are taken by value because the coroutine outlives the click that started it;
// references would dangle after the first co_await. The services must outlive the request.
QCoro::Task<void> TerminalCard::updateTerminalPin(const ScreenContext *services, QString terminalId, QDialog *dialog,
                                                  QString pin)
{
    // Guarded before the first suspension: Cancel still works during the request, so the dialog
    // and its button may be gone on resuming. The raw pointer is not used after that point.
    QPointer<QDialog> open(dialog);
    auto *update = dialog->findChild<QPushButton *>(QStringLiteral("changePinUpdate"));
    QPointer<QPushButton> button(update);
    // Blocks a second click and, through the outside-press filter, keeps the dialog open until the
    // answer comes.
    if (button)
        button->setEnabled(false);
    try {
        // The record as its document holds it now, so a till opened meanwhile or new printer settings are sent
        // back as they are; only the PIN changes.
        if (!services->database)
            throw std::runtime_error("The terminal's record can't be read");
        DocumentDatabase *database = services->database;
        const DocumentSnapshot document = co_await database->getDocument(QStringLiteral("Terminal/") + terminalId);
        if (!document.exists())
            throw std::runtime_error("The terminal's record can't be read");
        TerminalModel current = TerminalModel::fromDocumentSnapshot(document);
        current.pin = pin;
        const ApiResponse reply = co_await api::putTerminal(current);
        if (reply.isSuccess()) {
            toast(QStringLiteral("Terminal Pin Updated Successfully"), 3, true);
            // The PIN has been changed even if the dialog was cancelled meanwhile, so the toast
            // above doesn't depend on it; only the closing does.
            if (open) {
                if (auto *field = open->findChild<QLineEdit *>(QStringLiteral("pinField")))
                    field->clear();
                open->accept();
            }
        } else {
            // A refused update leaves the dialog open with the typed PIN, ready for another try.
            toast(reply.message);
        }
    } catch (const std::exception &error) {
        // Errors end here, including the two thrown above: no caller awaits the task, so an
        // exception leaving it would go unreported.
        handleError(error);
    }
    // Reached after success, refusal and exception alike. Without it a failed update could be
    // neither retried nor dismissed by an outside press.
    if (button)
        button->setEnabled(true);
}

ListTerminalScreen::ListTerminalScreen(StoreModel store, const ScreenContext &services, QWidget *parent)
    : QWidget(parent)
    , m_store(std::move(store))
    , m_services(&services)
{
    setObjectName(QStringLiteral("listTerminalScreen"));
    auto *outer = new QVBoxLayout(this);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_listHolder = new QWidget(scroll);
    m_list = new QVBoxLayout(m_listHolder);
    m_list->addStretch();
    scroll->setWidget(m_listHolder);
    outer->addWidget(scroll);
    QPointer<ListTerminalScreen> self(this);
    // Subscribed last, because both callbacks fill the layout made above. Each result replaces the
    // whole content, with cards or with one line of text.
    m_subscription = followStoreTerminals(
        m_services->queryListener, m_store.id, this,
        [self](const QList<TerminalModel> &terminals) { self->showTerminals(terminals); },
        [self](const QString &text) { self->showText(text); });
}

ListTerminalScreen::~ListTerminalScreen() = default;

QList<TerminalCard *> ListTerminalScreen::cards() const
{
    // Direct children suffice, as cards are parented to the holder. Cards already replaced are not
    // found, even before their deferred deletion, since clearList() unparents them.
    return m_listHolder->findChildren<TerminalCard *>(QString(), Qt::FindDirectChildrenOnly);
}

void ListTerminalScreen::clearList()
{
    // Empties the layout completely, the closing stretch included, so whoever fills it next must
    // add its own.
    while (m_list->count() > 0) {
        QLayoutItem *item = m_list->takeAt(0);
        if (QWidget *widget = item->widget()) {
            // Hidden and unparented at once, so the list shows only what comes next.
            widget->hide();
            widget->setParent(nullptr);
            // Deferred to the event loop, so a card with a handler still running is not destroyed
            // under it.
            widget->deleteLater();
        }
        // takeAt() hands the item over to the caller; deleting it leaves the widget alone.
        delete item;
    }
}

void ListTerminalScreen::showText(const QString &text)
{
    clearList();
    auto *label = new QLabel(text, m_listHolder);
    label->setObjectName(QStringLiteral("terminalListText"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: grey;"));
    m_list->addWidget(label);
}

void ListTerminalScreen::showTerminals(const QList<TerminalModel> &terminals)
{
    // An empty result is shown as a text, so a store without terminals doesn't look like a list
    // that failed to appear.
    if (terminals.isEmpty()) {
        showText(QStringLiteral("No terminal found"));
        return;
    }
    clearList();
    for (const TerminalModel &terminal : terminals)
        m_list->addWidget(new TerminalCard(m_store, terminal, *m_services, m_listHolder));
    // Takes up the spare height, so a few cards stay at the top instead of spreading over the
    // window.
    m_list->addStretch();
}

TerminalScreen::TerminalScreen(StoreModel store, const ScreenContext &services, QWidget *parent)
    : QWidget(parent)
    , m_store(std::move(store))
    , m_services(&services)
{
    setObjectName(QStringLiteral("terminalScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_forms = new QStackedWidget(this);
    column->addWidget(m_forms);
    m_narrowForm = new QWidget(m_forms);
    auto *narrowColumn = new QVBoxLayout(m_narrowForm);
    narrowColumn->addStretch();
    // What the narrow form opens is left open: the button shows, without an action.
    auto *view = new QPushButton(terminalIcon(TerminalIcon::shoppingBag, QColor(0x0d, 0x47, 0xa1)),
                                 QStringLiteral("View Terminals"), m_narrowForm);
    view->setObjectName(QStringLiteral("viewTerminals"));
    narrowColumn->addWidget(view);
    m_forms->addWidget(m_narrowForm);
    // A first choice before the screen has its final size; showing and resizing repeat it.
    chooseForm();
}

void TerminalScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    chooseForm();
}

void TerminalScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    chooseForm();
}

// Can be called any number of times. Starting narrow makes no list; widening makes it and starts
// its query; narrowing again merely hides it, and its cards keep following the store; widening
// once more shows the same list.
void TerminalScreen::chooseForm()
{
    m_narrow = useMobileLayout(this);
    if (m_narrow) {
        m_forms->setCurrentWidget(m_narrowForm);
        return;
    }
    // The list and its live query are made the first time the window is large enough, then kept.
    if (!m_list) {
        m_list = new ListTerminalScreen(m_store, *m_services, m_forms);
        m_forms->addWidget(m_list);
    }
    m_forms->setCurrentWidget(m_list);
}

} // namespace pos
