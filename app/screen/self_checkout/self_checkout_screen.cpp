/*
 * Lays out the kiosk page as a cart column that is built once and a second part beside it that is
 * rebuilt when the layout changes. A wide window shows product listing and assistant together; a
 * narrow one shows one of them under a two-segment switch. resizeEvent() and selectAssistant()
 * decide on a rebuild, and buildSecondPart() renews the pointers into that part. Logout and
 * printer settings both pass through openPinDialog(), where the dialog only hands over the entry
 * and the screen compares it. When the footer has emptied the cart it calls back, which clears the
 * assistant's conversation.
 */
#include "screen/self_checkout/self_checkout_screen.h"

#include "bloc/cart_bloc.h"
#include "platform/platform_helpers.h"
#include "provider/authentication.h"
#include "route/app_router.h"
#include "route/loading_widget.h"
#include "route/navigator.h"
#include "route/pages/printer_config_pages.h"
#include "route/pages/sales_pages.h"
#include "route/route_paths.h"
#include "screen/self_checkout/ai_assistant/assistant_icons.h"
#include "screen/self_checkout/ai_assistant/self_checkout_ai_panel.h"
#include "screen/self_checkout/kiosk_footer.h"
#include "util/api/refusal_text.h"
#include "util/api/terminal_api.h"
#include "util/toast.h"
#include "widget/responsive_breakpoints.h"

#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace pos {

namespace {

QFrame *divider(Qt::Orientation orientation, QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setStyleSheet(QStringLiteral("background: #e0e0e0;"));
    if (orientation == Qt::Vertical)
        line->setFixedWidth(2);
    else
        line->setFixedHeight(1);
    return line;
}

} // namespace

// Only the entry is trimmed: " 1234 " matches the PIN 1234. An empty PIN matches no entry, so a
// session without a terminal, for which openPinDialog() uses an empty text, cannot be unlocked by
// leaving the field blank.
bool kioskPinMatches(const QString &entry, const QString &pin)
{
    const QString trimmed = entry.trimmed();
    return !trimmed.isEmpty() && !pin.isEmpty() && trimmed == pin;
}

// Knows nothing of the right PIN. A press on the confirm button emits the entry and leaves the
// dialog open; the receiver answers with showError(), setBusy() or by closing it.
KioskPinDialog::KioskPinDialog(const QString &title, const QString &text, const QString &confirmLabel, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("kioskPinDialog"));
    setWindowTitle(title);
    setModal(true);
    setMinimumWidth(360);
    auto *column = new QVBoxLayout(this);
    auto *heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("pinDialogTitle"));
    heading->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
    column->addWidget(heading);
    auto *message = new QLabel(text, this);
    column->addWidget(message);
    column->addSpacing(12);
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("pinField"));
    m_field->setPlaceholderText(QStringLiteral("PIN"));
    m_field->setEchoMode(QLineEdit::Password);
    m_field->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 8226; padding: 8px;"
                                          " border: 1px solid #9e9e9e; border-radius: 4px; }"));
    // These hints steer an on-screen keyboard only; without a validator the field still takes
    // letters from a real one.
    m_field->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    column->addWidget(m_field);
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("pinError"));
    m_error->setStyleSheet(QStringLiteral("color: #d32f2f;"));
    m_error->hide();
    column->addWidget(m_error);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("pinCancel"));
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter could then press one
    // of them.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    m_confirm = new QPushButton(confirmLabel, this);
    m_confirm->setObjectName(QStringLiteral("pinConfirm"));
    m_confirm->setAutoDefault(false);
    connect(m_confirm, &QPushButton::clicked, this, [this] { emit confirmed(m_field->text()); });
    buttons->addWidget(m_confirm);
    column->addLayout(buttons);
    m_field->setFocus();
}

// isVisibleTo() asks whether the label would show along with the dialog, so the answer is right
// even before the dialog itself is on screen.
QString KioskPinDialog::errorText() const
{
    return m_error->isVisibleTo(this) ? m_error->text() : QString();
}

void KioskPinDialog::showError(const QString &text)
{
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
}

// Only the confirm button is blocked, which stops a second press while the work runs. Cancel still
// works, so whoever waits must expect the dialog to be gone. Nothing here enables the button
// again: the dialog is closed when the work is done.
void KioskPinDialog::setBusy(const QString &label)
{
    m_confirm->setText(label);
    m_confirm->setEnabled(false);
}

void KioskPinDialog::keyPressEvent(QKeyEvent *event)
{
    // Enter in the field does nothing: only the buttons act.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Accepting the key here keeps it from QDialog, which would press a default button. Other
        // keys go on, so Escape still rejects the dialog.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Builds the title bar and the cart column only; the second part waits for the first
// resizeEvent(), when the window's width is known.
SelfCheckoutScreen::SelfCheckoutScreen(const ScreenContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(&context)
{
    setObjectName(QStringLiteral("selfCheckoutScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("kioskTitleBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("QWidget#kioskTitleBar { background: black; }"));
    bar->setFixedHeight(56);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(12, 0, 12, 0);
    barRow->addSpacing(120);
    barRow->addStretch();
    auto *title = new QLabel(QStringLiteral("Self Checkout"), bar);
    title->setStyleSheet(QStringLiteral("color: white; font-weight: bold; font-size: 18px;"));
    barRow->addWidget(title);
    barRow->addStretch();
    auto *settings = new QToolButton(bar);
    settings->setObjectName(QStringLiteral("printerSettings"));
    settings->setToolTip(QStringLiteral("Printer Settings"));
    settings->setIcon(assistantIcon(AssistantIcon::settings, Qt::white));
    settings->setIconSize(QSize(24, 24));
    settings->setAutoRaise(true);
    connect(settings, &QToolButton::clicked, this, &SelfCheckoutScreen::_openSettings);
    barRow->addWidget(settings);
    auto *logout = new QPushButton(QStringLiteral("Logout"), bar);
    logout->setObjectName(QStringLiteral("kioskLogout"));
    logout->setStyleSheet(QStringLiteral("QPushButton { background: #e53935; color: white; border: none;"
                                         " border-radius: 5px; padding: 6px 16px; font-weight: bold; }"));
    connect(logout, &QPushButton::clicked, this, &SelfCheckoutScreen::_confirmExit);
    barRow->addWidget(logout);
    column->addWidget(bar);

    auto *body = new QWidget(this);
    m_body = new QHBoxLayout(body);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(0);
    auto *cartColumn = new QWidget(body);
    cartColumn->setObjectName(QStringLiteral("kioskCartColumn"));
    auto *cartLayout = new QVBoxLayout(cartColumn);
    cartLayout->setContentsMargins(0, 0, 0, 0);
    cartLayout->setSpacing(0);
    const AuthenticationProvider *session = m_context->session;
    QWidget *lines = nullptr;
    // The cart lines come from a page registered elsewhere and need store, staff member and
    // terminal. If any of these is absent, a loading sign takes their place so that the footer
    // keeps its position.
    if (findPage(*m_context, pages::kioskSales) && findPage(*m_context, pages::kioskSales)->cartLines && session &&
        session->store() && session->staff() && session->terminal())
        lines = findPage(*m_context, pages::kioskSales)
                    ->cartLines(*session->store(), *session->staff(), *session->terminal(), cartColumn);
    if (!lines)
        lines = new LoadingWidget(cartColumn);
    cartLayout->addWidget(lines, 1);
    cartLayout->addWidget(divider(Qt::Horizontal, cartColumn));
    QPointer<SelfCheckoutScreen> self(this);
    // The panel is looked up when the callback runs, since a rebuild replaces it; a pointer
    // captured here could be stale.
    m_footer = new KioskFooter(
        *m_context,
        [self] {
            // Only a panel that is on screen has a conversation to clear.
            if (self && self->m_assistant)
                self->m_assistant->clearAllMessages();
        },
        cartColumn);
    cartLayout->addWidget(m_footer);
    m_body->addWidget(cartColumn, 1);
    m_body->addWidget(divider(Qt::Vertical, body));
    column->addWidget(body, 1);

    // Provisional: resizeEvent() measures again and builds the second part on its first call,
    // whatever this value is.
    m_wide = ResponsiveBreakpoints(width()).largerThan(TABLET);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->_checkCartInit();
    });
}

SelfCheckoutScreen::~SelfCheckoutScreen() = default;

SelfCheckoutAiPanel *SelfCheckoutScreen::assistantPanel() const
{
    return m_assistant;
}

QCoro::Task<void> SelfCheckoutScreen::_checkCartInit()
{
    AuthenticationProvider *session = m_context->session;
    try {
        // The flag belongs to the session, so another kiosk screen in the same session does not
        // set up the carts again.
        if (!session || session->cartsInitialised())
            co_return;
        if (!session->store() || !session->terminal() || !session->staff() || !m_context->cartBloc)
            throw std::runtime_error("The session has no store, terminal or staff member");
        QPointer<AuthenticationProvider> guard(session);
        // The flag is set only after this has succeeded; on an exception it stays unset and the
        // next kiosk screen tries again. The screen may be deleted during the wait, so only the
        // guarded session is touched afterwards.
        co_await m_context->cartBloc->initAllCarts(session->staff()->id, session->store()->id, session->terminal()->id);
        if (guard)
            guard->setCartsInitialised(true);
    } catch (const std::exception &error) {
        qDebug().noquote() << "checkCartInit error: " + errorMessage(error);
    }
}

void SelfCheckoutScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The window's width decides the layout; the kiosk fills its window.
    const bool wide = ResponsiveBreakpoints::of(this).largerThan(TABLET);
    // A resize that stays on the same side of the limit keeps the widgets. Each rebuild drops the
    // old assistant panel, and its conversation and tiles go with it.
    if (!m_built || wide != m_wide) {
        m_wide = wide;
        buildSecondPart();
    }
}

// Reads the session at each call, so a loading sign shown for want of a store can give way to the
// listing at the next rebuild.
QWidget *SelfCheckoutScreen::makeListing(QWidget *parent)
{
    const AuthenticationProvider *session = m_context->session;
    QWidget *listing = nullptr;
    if (findPage(*m_context, pages::kioskSales) && findPage(*m_context, pages::kioskSales)->productListing && session &&
        session->store())
        listing = findPage(*m_context, pages::kioskSales)->productListing(*session->store(), parent);
    if (!listing)
        listing = new LoadingWidget(parent);
    m_listing = listing;
    return listing;
}

QWidget *SelfCheckoutScreen::makeAssistant(QWidget *parent)
{
    auto *panel = new SelfCheckoutAiPanel(*m_context, parent);
    m_assistant = panel;
    return panel;
}

// Deletes the old second part at once, so it must not be called from a handler of a widget inside
// it; selectAssistant() goes through the event loop for that reason.
void SelfCheckoutScreen::buildSecondPart()
{
    m_built = true;
    if (m_second) {
        m_body->removeWidget(m_second);
        delete m_second;
    }
    // Both pointed into the part just deleted. A narrow layout sets only one of them again, and
    // the other must stay null so that no deleted widget is used.
    m_assistant = nullptr;
    m_listing = nullptr;
    m_second = new QWidget;
    m_second->setObjectName(QStringLiteral("kioskSecondPart"));
    // A wide window shows both and leaves m_showAssistant as it is, so a return to the narrow
    // layout brings back the last chosen segment.
    if (m_wide) {
        auto *row = new QHBoxLayout(m_second);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        row->addWidget(makeListing(m_second), 1);
        row->addWidget(divider(Qt::Vertical, m_second));
        row->addWidget(makeAssistant(m_second), 1);
        // Cart, listing and assistant a third each.
        m_body->addWidget(m_second, 2);
        return;
    }
    auto *columnLayout = new QVBoxLayout(m_second);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);
    auto *segments = new QWidget(m_second);
    segments->setObjectName(QStringLiteral("kioskSegmentedSwitch"));
    auto *segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(8, 8, 8, 8);
    segmentRow->setSpacing(0);
    QPointer<SelfCheckoutScreen> self(this);
    segmentRow->addWidget(
        _segButton(
            m_showAssistant,
            assistantIcon(AssistantIcon::robot, m_showAssistant ? Qt::white : QColor(0x21, 0x21, 0x21)),
            QStringLiteral("Assistant"),
            [self] {
                if (self)
                    self->selectAssistant(true);
            },
            QStringLiteral("segmentAssistant")),
        1);
    segmentRow->addWidget(
        _segButton(
            !m_showAssistant,
            assistantIcon(AssistantIcon::list, !m_showAssistant ? Qt::white : QColor(0x21, 0x21, 0x21)),
            QStringLiteral("Products"),
            [self] {
                if (self)
                    self->selectAssistant(false);
            },
            QStringLiteral("segmentProducts")),
        1);
    columnLayout->addWidget(segments);
    columnLayout->addWidget(m_showAssistant ? makeAssistant(m_second) : makeListing(m_second), 1);
    m_body->addWidget(m_second, 1);
}

QWidget *SelfCheckoutScreen::_segButton(bool selected, const QIcon &icon, const QString &label,
                                        std::function<void()> onTap, const QString &name)
{
    auto *button = new QPushButton(icon, label);
    button->setObjectName(name);
    button->setCheckable(true);
    button->setChecked(selected);
    button->setFixedHeight(44);
    // The name also picks the rounded side: the Assistant segment is the left end, and with any
    // other name the button is drawn as the right end.
    const bool left = name == QLatin1String("segmentAssistant");
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; font-weight: %3; border: none; %4 }")
            .arg(selected ? getPrimaryColor().name() : QStringLiteral("#eeeeee"),
                 selected ? QStringLiteral("white") : QStringLiteral("#212121"),
                 selected ? QStringLiteral("bold") : QStringLiteral("normal"),
                 left ? QStringLiteral("border-top-left-radius: 10px; border-bottom-left-radius: 10px;")
                      : QStringLiteral("border-top-right-radius: 10px; border-bottom-right-radius: 10px;")));
    // A click toggles a checkable button by itself. Putting back `selected` keeps the look in step
    // with m_showAssistant: a tap on the chosen segment stays checked and selectAssistant()
    // ignores it, while a tap on the other changes the state and both are made anew.
    connect(button, &QPushButton::clicked, button, [button, selected, onTap] {
        button->setChecked(selected);
        onTap();
    });
    return button;
}

// In a wide window only the choice is stored, since both parts are on screen already.
void SelfCheckoutScreen::selectAssistant(bool assistant)
{
    if (assistant == m_showAssistant)
        return;
    m_showAssistant = assistant;
    if (!m_wide) {
        // Rebuilt from the event loop: the tapped segment is part of what goes.
        QPointer<SelfCheckoutScreen> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->buildSecondPart();
        });
    }
}

// Opens the dialog for both actions that ask for the PIN. `onMatch` runs after a correct entry
// with the dialog still open and busy; it must close the dialog itself and allow for the guarded
// pointer being null.
void SelfCheckoutScreen::openPinDialog(const QString &title, const QString &text, const QString &confirmLabel,
                                       const QString &busyLabel, bool toastWrongPin,
                                       std::function<void(QPointer<KioskPinDialog>)> onMatch)
{
    if (m_pinDialog)
        return;
    // The PIN as it is when the button is pressed.
    const QString pin =
        m_context->session && m_context->session->terminal() ? m_context->session->terminal()->pin : QString();
    // The dialog goes with the screen (a redirect, a logout from elsewhere).
    auto *dialog = new KioskPinDialog(title, text, confirmLabel, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_pinDialog = dialog;
    QPointer<SelfCheckoutScreen> self(this);
    QPointer<KioskPinDialog> guard(dialog);
    connect(dialog, &KioskPinDialog::confirmed, this,
            [self, guard, pin, busyLabel, toastWrongPin, onMatch = std::move(onMatch)](const QString &entry) {
                if (!self || !guard)
                    return;
                if (!kioskPinMatches(entry, pin)) {
                    guard->showError(QStringLiteral("Incorrect PIN"));
                    if (toastWrongPin)
                        toast(QStringLiteral("Incorrect PIN"));
                    return;
                }
                // Comes before onMatch(), which may close the dialog at once or start a request
                // that takes a while.
                guard->setBusy(busyLabel);
                onMatch(guard);
            });
    dialog->open();
}

void SelfCheckoutScreen::_confirmExit()
{
    QPointer<SelfCheckoutScreen> self(this);
    openPinDialog(QStringLiteral("Exit Kiosk Mode"), QStringLiteral("Enter terminal PIN to exit."),
                  QStringLiteral("Unlock"), QStringLiteral("Unlocking…"), true,
                  [self](QPointer<KioskPinDialog> dialog) {
                      if (self)
                          self->logout(dialog);
                  });
}

// Runs on when the screen or the dialog disappears during the request: router, session and dialog
// are guarded and no member is read after the wait.
QCoro::Task<void> SelfCheckoutScreen::logout(QPointer<KioskPinDialog> dialog)
{
    QPointer<SelfCheckoutScreen> self(this);
    AppRouter *router = m_context->router;
    QPointer<AppRouter> routerGuard(router);
    QPointer<AuthenticationProvider> session(m_context->session);
    bool loggedOut = false;
    try {
        if (!session || !session->terminal() || !session->staff())
            throw std::runtime_error("The session has no terminal or staff member");
        const ApiResponse reply = co_await api::putLogoutTerminal(session->terminal()->id, session->staff()->id);
        // Stays false for a refusal and for an exception alike, so both lead to the local end of
        // the session below.
        loggedOut = reply.isSuccess();
        if (loggedOut)
            toast(QStringLiteral("Terminal logged out"), 3, true);
        else
            toast(QStringLiteral("Logged out on this terminal only. ") +
                  api::refusalText(reply, QStringLiteral("The logout was refused.")));
    } catch (const std::exception &error) {
        toast(QStringLiteral("Logout failed: ") + errorMessage(error));
    }
    // A logout the backend refused (or never heard) still ends the session on this machine: the kiosk must not
    // stay open for a staff member whose token is no longer accepted.
    if (!loggedOut && session)
        session->endStaffSessionLocally();
    // The session has been dealt with by now. That order matters, because the redirect after go()
    // depends on whether it still holds a staff member.
    if (dialog)
        dialog->close();
    // The redirect rules choose what shows: the kiosk again while the session still holds its staff member.
    if (routerGuard)
        routerGuard->go(paths::terminalCustomer);
}

void SelfCheckoutScreen::_openSettings()
{
    QPointer<SelfCheckoutScreen> self(this);
    openPinDialog(QStringLiteral("Enter PIN to open Settings"), QStringLiteral("Enter terminal PIN to continue."),
                  QStringLiteral("Open"), QStringLiteral("Opening…"), false, [self](QPointer<KioskPinDialog> dialog) {
                      if (!self)
                          return;
                      // The dialog is closed first so that the settings do not open behind a modal
                      // window.
                      if (dialog)
                          dialog->close();
                      try {
                          const AuthenticationProvider *session = self->m_context->session;
                          // Checked at this point because the session may have changed while the
                          // dialog was open.
                          if (!session || !session->store() || !session->terminal() || !session->staff())
                              throw std::runtime_error("The session has no store, terminal or staff member");
                          // Two tests: one for a page that was never registered, one for an entry
                          // whose function is empty.
                          if (!findPage(*self->m_context, pages::printerConfigScreen) ||
                              !*findPage(*self->m_context, pages::printerConfigScreen))
                              throw std::runtime_error("The printer settings are not available here");
                          Navigator::openScreen(self, (*findPage(*self->m_context, pages::printerConfigScreen))());
                      } catch (const std::exception &error) {
                          toast(QStringLiteral("Failed: ") + errorMessage(error));
                      }
                  });
}

} // namespace pos
