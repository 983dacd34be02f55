/*
 * Provides the frame shared by the transfer action screens: title bar, store details, form and
 * action button, plus the confirmation that runs a request. A press of the action button calls the
 * subclass's onAction(), which can await confirm(). Its confirm button calls runSend(), which
 * locks the dialog and starts sendAndClose(); that stores the outcome, lifts the lock and closes
 * the dialog, and confirm() returns the outcome. Two flags are involved: m_busy guards the
 * dialog's buttons and closing, m_loading guards the action button and its label.
 */
#include "screen/transfer_stock/transfer_action_screen.h"

#include "custom_alert_dialog/custom_alert_dialog.h"
#include "platform/dialog_wait.h"
#include "platform/platform_helpers.h"
#include "route/app_router.h"
#include "route/navigator.h"
#include "route/route_paths.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoroSignal>

namespace pos {

// Named outside the unnamed namespace: a coroutine's frame holds one (util/logging.h says why).
// Escape and the window's own close are refused while the request runs: where the user lands, and whether the
// selection is emptied, follow the request's outcome, so the confirmation must stay until it has returned.
class TransferConfirmationDialog : public CustomAlertDialog
{
public:
    TransferConfirmationDialog(CustomAlertDialogButtons buttons, const TransferConfirmation &confirmation,
                               std::function<bool()> busy, QWidget *parent)
        : CustomAlertDialog(std::move(buttons), confirmation.title, confirmation.message, confirmation.extra,
                            confirmation.color, confirmation.icon, {}, false, parent)
        , m_busy(std::move(busy))
    {
    }

protected:
    void reject() override
    {
        // An empty function counts as not busy, so the dialog can then be closed as usual.
        if (m_busy && m_busy())
            return;
        CustomAlertDialog::reject();
    }

private:
    std::function<bool()> m_busy;
};

// ---- store details ----

TransferStoreDetails::TransferStoreDetails(const QString &caption, QWidget *parent)
    : QWidget(parent)
    , m_column(new QVBoxLayout(this))
{
    auto *title = new QLabel(caption, this);
    title->setStyleSheet(QStringLiteral("color:grey;"));
    m_column->addWidget(title);
    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("storeName"));
    QFont font = m_name->font();
    font.setBold(true);
    font.setPixelSize(18);
    m_name->setFont(font);
    m_phone = new QLabel(this);
    m_email = new QLabel(this);
    m_address = new QLabel(this);
    for (QLabel *label : {m_name, m_phone, m_email, m_address})
        m_column->addWidget(label);
    m_column->addStretch(1);
}

// Without a store the four texts become empty but the labels stay in place, so nothing of an
// earlier store remains visible.
void TransferStoreDetails::setStore(const std::optional<StoreModel> &store)
{
    m_name->setText(store ? store->name : QString());
    m_phone->setText(store ? store->phone : QString());
    m_email->setText(store ? store->email : QString());
    m_address->setText(store ? store->address : QString());
}

QString TransferStoreDetails::linesText() const
{
    // Always four lines in the order name, phone, email, address; without a store that is three
    // line breaks and no text.
    return QStringList{m_name->text(), m_phone->text(), m_email->text(), m_address->text()}.join(QLatin1Char('\n'));
}

// ---- frame ----

StockTransferActionScreen::StockTransferActionScreen(QString title, StoreModel store, const ScreenContext &context,
                                                     QString idleLabel, QString busyLabel, QColor buttonColor,
                                                     TransferLinesForm *form, QWidget *parent)
    : QWidget(parent)
    , m_store(std::move(store))
    , m_context(&context)
    , m_form(form)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The title bar: back to the list the rows were ticked on, and the screen's title.
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("actionTitleBar"));
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 8, 8, 8);
    auto *back = new QToolButton(bar);
    back->setObjectName(QStringLiteral("backButton"));
    back->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    back->setAutoRaise(true);
    connect(back, &QToolButton::clicked, this, &StockTransferActionScreen::goBack);
    barRow->addWidget(back);
    auto *titleLabel = new QLabel(title, bar);
    titleLabel->setObjectName(QStringLiteral("actionTitle"));
    QFont titleFont = titleLabel->font();
    titleFont.setPixelSize(20);
    titleLabel->setFont(titleFont);
    barRow->addWidget(titleLabel, 1);
    outer->addWidget(bar);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    m_body = new QVBoxLayout(content);
    m_body->setContentsMargins(16, 16, 16, 16);
    m_body->setSpacing(12);

    auto *card = new QFrame(content);
    card->setObjectName(QStringLiteral("storesCard"));
    // The selector names this one frame, so the border and background do not spread to the store
    // details inside it.
    card->setStyleSheet(QStringLiteral("#storesCard { background: white; border: 1px solid #E0E0E0;"
                                       " border-radius: 6px; }"));
    auto *cardRow = new QHBoxLayout(card);
    m_origin = new TransferStoreDetails(QStringLiteral("Origin"), card);
    m_origin->setObjectName(QStringLiteral("origin"));
    m_destination = new TransferStoreDetails(QStringLiteral("Destination"), card);
    m_destination->setObjectName(QStringLiteral("destination"));
    auto *rule = new QFrame(card);
    rule->setFrameShape(QFrame::VLine);
    rule->setStyleSheet(QStringLiteral("color:#E0E0E0;"));
    cardRow->addWidget(m_origin, 1);
    cardRow->addWidget(rule);
    cardRow->addWidget(m_destination, 1);
    m_body->addWidget(card);

    // The form is handed in by the subclass; from here the scrolled content is its parent and
    // deletes it.
    m_form->setParent(content);
    m_body->addWidget(m_form);
    m_body->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    // Created without a parent, because the form takes the button and places it through
    // setActionButton().
    m_action = new QPushButton(idleLabel);
    m_action->setObjectName(QStringLiteral("transferActionButton"));
    // The colour goes in as hex text: QColor(0xE5, 0x39, 0x35) gives "#e53935".
    m_action->setStyleSheet(QStringLiteral("QPushButton { background:%1; color:white; border-radius:4px;"
                                           " padding:8px 16px; }")
                                .arg(buttonColor.name()));
    m_form->setActionButton(m_action);
    connect(m_action, &QPushButton::clicked, this, [this] {
        // The button is not disabled during a request, so presses are ignored here instead.
        if (m_loading)
            return;
        onAction();
    });
    // The label follows the signal, so code that changes the loading state must go through
    // setLoading() and not write m_loading directly.
    connect(this, &StockTransferActionScreen::loadingChanged, m_action,
            [button = m_action, idleLabel, busyLabel](bool busy) { button->setText(busy ? busyLabel : idleLabel); });
    connect(m_form, &TransferLinesForm::backRequested, this, &StockTransferActionScreen::goBack);
}

StockTransferActionScreen::~StockTransferActionScreen()
{
    // Covers a screen destroyed with its confirmation still open; m_dialog is a guarded pointer
    // and null once the dialog is gone.
    if (m_dialog)
        m_dialog->closeWithoutValue();
}

void StockTransferActionScreen::setLoading(bool loading)
{
    // Set before the signal, so slots that ask for the state already see the new one.
    m_loading = loading;
    emit loadingChanged(loading);
}

void StockTransferActionScreen::goToHub()
{
    // On the next turn of the event loop: the way there closes this screen, and with it the dialog whose answer
    // may still be on its way up the call stack.
    QPointer<AppRouter> router(m_context->router);
    // Both pointers are checked again when the timer fires, since either object may be gone by
    // then.
    QPointer<StockTransferActionScreen> self(this);
    // The receiver is the router or the application, not this screen, so destroying the screen
    // does not cancel the navigation. Without a router the screen just closes itself.
    QTimer::singleShot(0, router ? static_cast<QObject *>(router) : qApp, [router, self] {
        if (router)
            router->go(paths::stockTransfer);
        else if (self)
            Navigator::closeScreen(self);
    });
}

void StockTransferActionScreen::goBack()
{
    // With a router the route is popped, so the router's own stack stays in step; closing the
    // widget directly is for a screen shown without one.
    if (m_context->router) {
        m_context->router->pop();
        return;
    }
    Navigator::closeScreen(this);
}

// Opens the dialog and waits until it closes. The result is empty when it closed before a request
// finished, true when send reported success, and false when send reported failure or threw.
QCoro::Task<std::optional<bool>> StockTransferActionScreen::confirm(TransferConfirmation confirmation,
                                                                    std::function<QCoro::Task<bool>()> send)
{
    QPointer<StockTransferActionScreen> self(this);
    // Shared because sendAndClose() runs as a separate coroutine and may write the outcome after
    // this one has ended.
    auto outcome = std::make_shared<std::optional<bool>>();
    auto holder = std::make_shared<QPointer<CustomAlertDialog>>();
    const QString busyLabel = confirmation.busyLabel;
    CustomAlertDialogButtons buttons{
        std::make_shared<CancelAlertDialogButton>([self, holder] {
            // Ignored during a request, like Escape, so that the dialog cannot go before the
            // outcome is known.
            if (self && self->m_busy)
                return;
            if (*holder)
                (*holder)->closeWithoutValue();
        }),
        std::make_shared<AlertDialogCustomButton>(
            confirmation.confirmLabel,
            [self, holder, send, outcome, busyLabel] {
                // runSend() sets m_busy before it starts the request, so a quick second press
                // stops here and does not send twice.
                if (!self || self->m_busy || !*holder)
                    return;
                self->runSend(*holder, send, outcome, busyLabel);
            },
            confirmation.icon, confirmation.color),
    };
    // The dialog asks for the busy state through the guarded pointer; with the screen gone it
    // counts as idle and may close.
    auto *dialog = new TransferConfirmationDialog(
        std::move(buttons), confirmation, [self] { return self && self->m_busy; }, this);
    dialog->setObjectName(QStringLiteral("transferConfirmation"));
    dialog->closeWith(this);
    *holder = dialog;
    m_dialog = dialog;
    QPointer<CustomAlertDialog> guarded(dialog);
    co_await openDialogAndWait(dialog);
    // The screen owns the dialog and may have deleted it during the wait, so it is checked before
    // being released.
    if (guarded)
        guarded->deleteLater();
    co_return *outcome;
}

// Locks the dialog, then starts the request without waiting for it.
void StockTransferActionScreen::runSend(QPointer<CustomAlertDialog> dialog, std::function<QCoro::Task<bool>()> send,
                                        std::shared_ptr<std::optional<bool>> outcome, QString busyLabel)
{
    // Must come first: the button callbacks and the dialog's reject() all consult this flag.
    m_busy = true;
    const QList<QPushButton *> buttons = dialog->findChildren<QPushButton *>();
    // The names are expected to follow the order of the list in confirm(): 0 is cancel and 1 is
    // confirm. The confirm button stays enabled and only changes its text; the check of m_busy
    // stops further presses.
    for (QPushButton *button : buttons) {
        if (button->objectName() == QLatin1String("dialogButton0"))
            button->setEnabled(false);
        if (button->objectName() == QLatin1String("dialogButton1"))
            button->setText(busyLabel);
    }
    if (auto *close = dialog->findChild<QWidget *>(QStringLiteral("closeButton")))
        close->hide();
    // The task is dropped and runs on by itself, so it gets guarded pointers and shared ownership
    // of the outcome.
    sendAndClose(QPointer<StockTransferActionScreen>(this), dialog, std::move(send), std::move(outcome));
}

QCoro::Task<void> StockTransferActionScreen::sendAndClose(QPointer<StockTransferActionScreen> self,
                                                          QPointer<CustomAlertDialog> dialog,
                                                          std::function<QCoro::Task<bool>()> send,
                                                          std::shared_ptr<std::optional<bool>> outcome)
{
    // Used without a check because a QCoro task starts running at once, inside the call from
    // runSend(), where the screen still exists.
    self->setLoading(true);
    bool taken = false;
    // An exception is reported and counts as a refusal, since taken stays false. Letting it out
    // would skip the lines below and leave the dialog locked.
    try {
        taken = co_await send();
    } catch (const std::exception &error) {
        handleError(error);
    }
    *outcome = taken;
    if (self) {
        // The flag drops before the dialog closes, so a close that passes through reject() is not
        // refused.
        self->m_busy = false;
        self->setLoading(false);
    }
    // Comes last because closing wakes confirm(), which reads the outcome stored above.
    if (dialog)
        dialog->closeWithValue(taken);
}

} // namespace pos
