/*
 * Shows whether a customer or supplier is blocked and lets staff change it through a dialog with a
 * note. A click on the tile's switch opens the dialog, which reads the record again, compares it
 * with what the tile showed and then sends a request that flips the state. If the record had
 * already changed, the dialog hands the fresh one back to the tile and sends nothing. After a
 * success the app moves on: with a terminal the session's users are cleared and the terminal's
 * user page opens, otherwise the screen beneath is closed. While a request runs, the busy flag
 * keeps the dialog open and stops a second submit.
 */
#include "widget/black_list_user_switchtile/black_list_user_switchtile.h"

#include "model/json.h"
#include "platform/platform_helpers.h"
#include "provider/authentication.h"
#include "route/app_router.h"
#include "route/navigator.h"
#include "route/route_paths.h"
#include "util/api/customer_api.h"
#include "util/person_name.h"
#include "util/toast.h"
#include "widget/busy_spinner.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

namespace pos {

namespace {

// A circle crossed by a bar: the block mark.
QPixmap blockIcon()
{
    // The ring has its centre at (12, 12) and a radius of 9; the bar's ends lie about 7.8 from the
    // centre, so it stays inside the ring.
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x42, 0x42, 0x42), 2.2));
    painter.drawEllipse(QRectF(3, 3, 18, 18));
    painter.drawLine(QPointF(6.5, 17.5), QPointF(17.5, 6.5));
    return pixmap;
}

// The edit screen under the tile: the nearest ancestor that is a page of a navigator.
void closeScreenBeneath(QWidget *screen)
{
    // The given widget is tried first, then its parents in turn. If none of them is a page,
    // nothing is closed.
    for (QWidget *widget = screen; widget; widget = widget->parentWidget()) {
        if (Navigator::closeScreen(widget, true))
            return;
    }
}

} // namespace

bool BlackListParty::blacklisted() const
{
    // The customer is looked at first here, in id() and in name(). With neither set the answers
    // are false and empty strings.
    return customer ? customer->blacklisted : supplier && supplier->blacklisted;
}

QString BlackListParty::id() const
{
    return customer ? customer->id : supplier ? supplier->id : QString();
}

QString BlackListParty::name() const
{
    return customer   ? personName(customer->name, customer->firstName, customer->lastName)
           : supplier ? supplier->name
                      : QString();
}

Alert::Alert(bool, QString title, QString submitText, BlackListParty party, std::optional<StaffModel> staff,
             std::optional<TerminalModel> terminal, const ScreenContext &services, QWidget *screen, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_party(std::move(party))
    , m_staff(std::move(staff))
    , m_terminal(std::move(terminal))
    , m_services(&services)
    , m_screen(screen)
    , m_submitText(std::move(submitText))
{
    setObjectName(QStringLiteral("blackListAlert"));
    setWindowTitle(title);
    setModal(true);
    // Needed for the half-transparent barrier that paintEvent() draws; the window beneath shows
    // through it.
    setAttribute(Qt::WA_TranslucentBackground);
    m_panel = new QFrame(this);
    m_panel->setObjectName(QStringLiteral("blackListAlertPanel"));
    m_panel->setStyleSheet(QStringLiteral("#blackListAlertPanel { background: white; border-radius: 0; }"));
    auto *column = new QVBoxLayout(m_panel);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(14);
    auto *heading = new QLabel(title, m_panel);
    heading->setObjectName(QStringLiteral("title"));
    heading->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: bold;"));
    column->addWidget(heading);
    m_note = new QPlainTextEdit(m_panel);
    m_note->setObjectName(QStringLiteral("note"));
    m_note->setPlaceholderText(QStringLiteral("Leave a note."));
    const int line = m_note->fontMetrics().lineSpacing();
    // Room for two lines of text plus 16 pixels: a line spacing of 17 gives a height of 50.
    m_note->setFixedHeight(line * 2 + 16);
    m_note->setMinimumWidth(360);
    column->addWidget(m_note);
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), m_panel);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    m_cancel->setFlat(true);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    actions->addWidget(m_cancel);
    // Uses the member, as the submitText parameter has been moved from. The member also lets
    // setBusy() put the caption back.
    m_submit = new QPushButton(m_submitText, m_panel);
    m_submit->setObjectName(QStringLiteral("submit"));
    m_submit->setFlat(true);
    m_submit->setStyleSheet(QStringLiteral("QPushButton { color: #D32F2F; font-weight: bold; }"));
    // The spinner sits in a layout inside the button, so it takes the place of the caption while a
    // request runs.
    auto *spinnerRow = new QHBoxLayout(m_submit);
    spinnerRow->setContentsMargins(0, 0, 0, 0);
    m_spinner = new BusySpinner(18, QColor(0xD3, 0x2F, 0x2F), m_submit);
    spinnerRow->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_spinner->hide();
    connect(m_submit, &QPushButton::clicked, this, [this] { submit(); });
    actions->addWidget(m_submit);
    column->addLayout(actions);
    m_panel->adjustSize();
}

void Alert::placeOverWindow()
{
    // The dialog covers the window as a dimmed barrier with the panel in its middle.
    QWidget *window = parentWidget() ? parentWidget()->window() : nullptr;
    // The dialog is a top-level window and needs screen coordinates, hence mapToGlobal(). Without
    // a parent an area of 800 by 600 is used.
    const QRect area = window ? QRect(window->mapToGlobal(QPoint(0, 0)), window->size()) : QRect(0, 0, 800, 600);
    setGeometry(area);
    const QSize size = m_panel->sizeHint();
    m_panel->resize(size);
    // The panel is a child, so its position counts from the dialog's corner and just the area's
    // size matters. A panel of 400 by 200 in 800 by 600 lands at (200, 200).
    m_panel->move((area.width() - size.width()) / 2, (area.height() - size.height()) / 2);
}

void Alert::showEvent(QShowEvent *event)
{
    // Placed at each showing, before it appears, so the barrier fits the window's present size and
    // position.
    placeOverWindow();
    QDialog::showEvent(event);
}

void Alert::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // An alpha of 138 out of 255 darkens the window by a little over half.
    painter.fillRect(rect(), QColor(0, 0, 0, 138));
}

void Alert::mousePressEvent(QMouseEvent *event)
{
    // A press on the barrier counts as cancelling, and reject() ignores it while a request runs.
    // The press position and the panel's geometry are both in the dialog's coordinates.
    if (!m_panel->geometry().contains(event->position().toPoint())) {
        event->accept();
        reject();
        return;
    }
    QDialog::mousePressEvent(event);
}

// Cancel, Escape and a press on the barrier all come through here, so this one check keeps the
// dialog open until the reply is in.
void Alert::reject()
{
    if (m_busy)
        return;
    QDialog::reject();
}

void Alert::closeEvent(QCloseEvent *event)
{
    // A request to close the window is refused too while busy.
    if (m_busy) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Each path of submit() that leaves the dialog alive must call this with false, or it could no
// longer be dismissed.
void Alert::setBusy(bool busy)
{
    m_busy = busy;
    m_submit->setText(busy ? QString() : m_submitText);
    m_spinner->setVisible(busy);
    m_cancel->setEnabled(!busy);
}

QCoro::Task<void> Alert::submit()
{
    // One submit sends one request.
    if (m_busy || m_party.isEmpty())
        co_return;
    QPointer<Alert> self(this);
    setBusy(true);
    try {
        // The request toggles: it must only go while the backend holds what the switch shows.
        // One await a statement: an await inside a conditional expression is miscompiled by this compiler.
        ApiResponse read;
        // The record is read again first, since the tile may have been showing it for some time.
        if (m_party.customer)
            read = co_await api::getCustomerByID(m_party.id());
        else
            read = co_await api::getSupplierByID(m_party.id());
        if (!self)
            co_return;
        if (!read.isSuccess()) {
            setBusy(false);
            toast(read.message);
            co_return;
        }
        BlackListParty fresh;
        if (m_party.customer)
            fresh.customer = CustomerModel::fromJson(read.data.get());
        else
            fresh.supplier = SupplierModel::fromJson(read.data.get());
        const bool nowBlacklisted = fresh.blacklisted();
        // The request carries no wanted state, so sending it on a stale view would do the
        // opposite. If the tile shows "Block User" but the record is blocked by now, the flip
        // would unblock it; the dialog stops here instead.
        if (nowBlacklisted != m_party.blacklisted()) {
            toast(nowBlacklisted ? QStringLiteral("This user is already blocked")
                                 : QStringLiteral("This user is already unblocked"));
            // Has to come before reject(), which does nothing while the dialog is busy.
            setBusy(false);
            // The switch shows the record as it is now, so the next turn offers what can be done.
            emit partyChanged(fresh);
            reject();
            co_return;
        }
        // Staff and terminal are optional; a missing one is sent as no id rather than as an empty
        // one.
        const std::optional<QString> staffId = m_staff ? std::optional<QString>(m_staff->id) : std::nullopt;
        const std::optional<QString> terminalId = m_terminal ? std::optional<QString>(m_terminal->id) : std::nullopt;
        const QString comment = m_note->toPlainText();
        ApiResponse reply;
        if (m_party.customer)
            reply = co_await api::putCustomerBlackList(comment, m_party.id(), staffId, terminalId);
        else
            reply = co_await api::putSupplierBlackList(comment, m_party.id(), staffId, terminalId);
        if (!self)
            co_return;
        if (!reply.isSuccess()) {
            setBusy(false);
            toast(reply.message);
            co_return;
        }
        // nowBlacklisted was read before the flip, so true means that the party has just been
        // unblocked.
        toast((nowBlacklisted ? QStringLiteral("Successfully unblocked ") : QStringLiteral("Successfully blocked ")) +
                  m_party.name(),
              3, true);
        setBusy(false);
        if (m_terminal) {
            // Session and router are copied to locals because accept() closes a dialog that
            // deletes itself on closing: after the wait below its members may no longer exist.
            AuthenticationProvider *session = m_services->session;
            AppRouter *router = m_services->router;
            accept();
            // The users are cleared before the router moves, so the terminal's user page opens on
            // the cleared session.
            if (session)
                co_await session->clearUsers();
            if (router)
                router->go(paths::terminalUsers);
        } else {
            // Taken from the member before accept() for the same reason, and guarded in case
            // closing the dialog takes the screen with it.
            QPointer<QWidget> screen = m_screen;
            accept();
            if (screen)
                closeScreenBeneath(screen);
        }
    } catch (const std::exception &error) {
        // An exception can also arrive after the dialog has deleted itself, so the members are
        // left alone then.
        if (!self)
            co_return;
        setBusy(false);
        handleError(error);
    }
}

BlackListUserSwitchTile::BlackListUserSwitchTile(std::optional<CustomerModel> customer,
                                                 std::optional<SupplierModel> supplier, std::optional<StaffModel> staff,
                                                 std::optional<TerminalModel> terminal, const ScreenContext &services,
                                                 QWidget *screen, QWidget *parent)
    : QFrame(parent)
    , m_staff(std::move(staff))
    , m_terminal(std::move(terminal))
    , m_services(&services)
    , m_screen(screen)
{
    setObjectName(QStringLiteral("blackListUserSwitchTile"));
    // A tile given both acts on the customer.
    if (customer)
        m_party.customer = std::move(customer);
    else
        m_party.supplier = std::move(supplier);
    // With neither party the tile hides and builds no children: m_title and m_switch are not
    // created, so showParty() must not be called on such a tile.
    if (m_party.isEmpty()) {
        hide();
        return;
    }
    setStyleSheet(QStringLiteral("#blackListUserSwitchTile { background: white; border-radius: 10px; }"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 16, 10);
    auto *icon = new QLabel(this);
    icon->setPixmap(blockIcon());
    row->addWidget(icon);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setStyleSheet(QStringLiteral("font-size: 16px;"));
    row->addWidget(m_title, 1);
    m_switch = new QCheckBox(this);
    m_switch->setObjectName(QStringLiteral("blockSwitch"));
    row->addWidget(m_switch);
    showParty();
    // A checkbox flips itself before clicked is sent, so the handler first puts the mark back.
    // setChecked() does not send clicked, so this does not call the handler again.
    connect(m_switch, &QCheckBox::clicked, this, [this] {
        // The switch shows the record; only a fresh record changes it.
        m_switch->setChecked(m_party.blacklisted());
        openDialog();
    });
}

// Sets caption and mark from the same record, so they cannot disagree. The caption names the
// action on offer: a blocked party shows "Unblock User".
void BlackListUserSwitchTile::showParty()
{
    const bool blocked = m_party.blacklisted();
    m_title->setText(blocked ? QStringLiteral("Unblock User") : QStringLiteral("Block User"));
    m_switch->setChecked(blocked);
}

void BlackListUserSwitchTile::openDialog()
{
    const bool blocked = m_party.blacklisted();
    // The dialog gets its own copy of the party, and that copy is the state it later compares with
    // the fresh record.
    auto *dialog = new Alert(!blocked, blocked ? QStringLiteral("Unblock User") : QStringLiteral("Block User"),
                             blocked ? QStringLiteral("Submit & Unblock User") : QStringLiteral("Submit & Block User"),
                             m_party, m_staff, m_terminal, *m_services, m_screen, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Comes when the dialog finds that the record had already changed; the next click then offers
    // the opposite action.
    connect(dialog, &Alert::partyChanged, this, [this](const BlackListParty &party) {
        m_party = party;
        showParty();
    });
    m_dialog = dialog;
    // open() returns at once, so the outcome reaches the tile through the signal and not through a
    // return value.
    dialog->open();
}

} // namespace pos
