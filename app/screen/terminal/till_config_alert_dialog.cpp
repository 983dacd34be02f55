/*
 * Counts the cash of a till and carries out one job with it: open, close, set up, unlink or move
 * cash. The typed counts give a running total and, on sending, a balance record. Each action
 * button first passes the till PIN prompt, which then runs the action it was given. Most actions
 * go through sendAndClose and send, which show the busy page, toast failures and close the dialog
 * on success. The set-up takes its own path, since it must finish on this computer even if the
 * dialog is destroyed meanwhile.
 */
#include "screen/terminal/till_config_alert_dialog.h"

#include "model/document_snapshot.h"
#include "model/till_balance_info.h"
#include "platform/cloud_auth.h"
#include "platform/document_database.h"
#include "platform/platform_helpers.h"
#include "print/open_drawer.h"
#include "provider/authentication.h"
#include "route/app_router.h"
#include "route/loading_widget.h"
#include "route/route_paths.h"
#include "screen/terminal/terminal_icons.h"
#include "util/api/posting.h"
#include "util/api/terminal_api.h"
#include "util/helper.h"
#include "util/money.h"
#include "util/toast.h"
#include "widget/controls/responsive_helper.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "model/json.h"

#include "util/logging.h"
#include <iterator>
#include <stdexcept>

namespace pos {

namespace {

Q_LOGGING_CATEGORY(lcTill, "pos.terminal.till")

} // namespace

// The order of this list is a rule for the whole dialog: the count fields, the total, counts() and
// balanceOf all match by index. A new entry in the middle would shift every later count into the
// wrong member of the balance. The list is built once and shared.
const QList<TillConfigAlertDialog::Denomination> &TillConfigAlertDialog::denominations()
{
    static const QList<Denomination> list = {
        {0.01, QStringLiteral("1p")},   {0.02, QStringLiteral("2p")},   {0.05, QStringLiteral("5p")},
        {0.1, QStringLiteral("10p")},   {0.2, QStringLiteral("20p")},   {0.5, QStringLiteral("50p")},
        {1, QStringLiteral("1")},       {2, QStringLiteral("2")},       {5, QStringLiteral("5")},
        {10, QStringLiteral("10")},     {20, QStringLiteral("20")},     {50, QStringLiteral("50")},
        {100, QStringLiteral("100")},   {200, QStringLiteral("200")},   {500, QStringLiteral("500")},
        {1000, QStringLiteral("1000")}, {2000, QStringLiteral("2000")},
    };
    return list;
}

// The store, terminal and staff are copies, so the dialog shows them as they were when it was
// opened. The context is only pointed to and must outlive the dialog.
TillConfigAlertDialog::TillConfigAlertDialog(StoreModel store, TerminalModel terminal, TerminalStatus status,
                                             std::optional<StaffModel> staff, const ScreenContext &services,
                                             QWidget *parent)
    : QDialog(parent)
    , m_store(std::move(store))
    , m_terminal(std::move(terminal))
    , m_status(status)
    , m_staff(std::move(staff))
    , m_services(&services)
{
    setObjectName(QStringLiteral("tillConfigAlertDialog"));
    setModal(true);
    setWindowTitle(titleText());
    buildContent();
}

TillConfigAlertDialog::~TillConfigAlertDialog() = default;

QString TillConfigAlertDialog::titleText() const
{
    // Without a default label, a compiler that checks switches can point out a status that is
    // added later and missed here.
    switch (m_status) {
    case TerminalStatus::moveCash:
        return QStringLiteral("Cash Movements");
    case TerminalStatus::close:
        return QStringLiteral("Close Till");
    case TerminalStatus::unlink:
        return QStringLiteral("Unlink Till");
    case TerminalStatus::setUp:
        return QStringLiteral("Setup Till");
    case TerminalStatus::open:
        return QStringLiteral("Configure Point of Sales for ") + m_terminal.name.toUpper();
    }
    return QString();
}

// The caption of the single action button. Moving cash has two buttons with captions of their own,
// so it gets an empty text here.
QString TillConfigAlertDialog::_getButtonTitle() const
{
    switch (m_status) {
    case TerminalStatus::close:
        return QStringLiteral("Close Till");
    case TerminalStatus::open:
        return QStringLiteral("Open Till");
    case TerminalStatus::setUp:
        return QStringLiteral("Setup Till");
    case TerminalStatus::unlink:
        return QStringLiteral("Unlink Till");
    case TerminalStatus::moveCash:
        return QString();
    }
    return QString();
}

// Builds the form, the busy page and the buttons. The Return handling near the end relies on both
// m_countFields and the action button being there already, and the tiles are filled last.
void TillConfigAlertDialog::buildContent()
{
    auto *outer = new QVBoxLayout(this);
    auto *title = new QLabel(titleText(), this);
    title->setObjectName(QStringLiteral("tillTitle"));
    QFont titleFont = title->font();
    titleFont.setPointSize(16);
    titleFont.setBold(true);
    title->setFont(titleFont);
    outer->addWidget(title);

    // Page 0 is the form and page 1 the busy page; setLoading relies on the form being added
    // first.
    m_content = new QStackedWidget(this);
    const QWidget *window = parentWidget() ? parentWidget()->window() : nullptr;
    // The helper gives the width itself (its share of the window), not a share to multiply.
    const int width = window ? ResponsiveHelper::toPixels(ResponsiveHelper::tillConfigAlertDialogWidth(window)) : 600;
    // Never narrower than 420 pixels: a helper width of 300 becomes 420, and without a parent
    // window the width is 600.
    m_content->setFixedWidth(std::max(width, 420));

    auto *scroll = new QScrollArea(m_content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_form = new QWidget(scroll);
    auto *form = new QVBoxLayout(m_form);
    auto *columns = new QHBoxLayout;
    // Whole counts of coins and notes only.
    static const QRegularExpression wholeCount(QStringLiteral("[+]?[0-9]*"));
    // Two columns of six, so only the first 12 of the 17 denominations get a field: the left
    // column runs from 1p to 50p, the right one from 1 to 50. For side 1 and row 0 the index is 6,
    // which is the key "1".
    for (int side = 0; side < 2; ++side) {
        auto *grid = new QGridLayout;
        for (int row = 0; row < 6; ++row) {
            const Denomination &denomination = denominations().at(side * 6 + row);
            // The coins below one unit carry their own "p"; the others get the store's symbol, so
            // key "5" with the symbol "$" reads "$ 5".
            const QString label = denomination.key.contains(QLatin1Char('p'))
                                      ? denomination.key
                                      : m_store.currencySymbol + QLatin1Char(' ') + denomination.key;
            auto *name = new QLabel(label, m_form);
            auto *field = new QLineEdit(m_form);
            field->setObjectName(QStringLiteral("count_") + denomination.key);
            field->setValidator(new QRegularExpressionValidator(wholeCount, field));
            // No till holds ten million of one coin; longer counts would travel rounded, or as 0 past a double.
            field->setMaxLength(kMaxCountDigits);
            // The store's currency code before the count, a payments icon after it.
            auto *prefix = new QLabel(m_store.currencyCode + QLatin1Char(' '), field);
            prefix->setObjectName(QStringLiteral("countPrefix"));
            prefix->setStyleSheet(QStringLiteral("color: grey;"));
            // The prefix lies on top of the field, so clicks must pass through it to place the
            // cursor.
            prefix->setAttribute(Qt::WA_TransparentForMouseEvents);
            const int prefixWidth = prefix->sizeHint().width();
            // Keeps the typed text clear of the prefix: a prefix 40 pixels wide gives a left
            // margin of 42.
            field->setTextMargins(prefixWidth + 2, 0, 0, 0);
            prefix->move(6, 0);
            prefix->setFixedHeight(field->sizeHint().height());
            field->addAction(terminalIcon(TerminalIcon::payments, Qt::gray), QLineEdit::TrailingPosition);
            connect(field, &QLineEdit::textChanged, this, &TillConfigAlertDialog::onChanged);
            grid->addWidget(name, row, 0);
            grid->addWidget(field, row, 1);
            grid->setColumnStretch(1, 4);
            grid->setColumnStretch(0, 1);
            // Appended in the order of denominations(), which lets the other methods pair field
            // and value by index alone.
            m_countFields.append({denomination.key, field});
        }
        columns->addLayout(grid);
    }
    form->addLayout(columns);
    auto *tiles = new QHBoxLayout;
    // Makes a caption over a bold value and returns both: the box goes into the layout, the value
    // label is kept for refreshTiles.
    const auto tile = [this](const QString &caption, const QString &objectName) {
        auto *box = new QWidget(m_form);
        auto *column = new QVBoxLayout(box);
        auto *top = new QLabel(caption, box);
        top->setAlignment(Qt::AlignRight);
        auto *value = new QLabel(box);
        value->setObjectName(objectName);
        value->setAlignment(Qt::AlignRight);
        QFont bold = value->font();
        bold.setBold(true);
        value->setFont(bold);
        column->addWidget(top);
        column->addWidget(value);
        return std::pair{box, value};
    };
    auto [cashBox, cashValue] = tile(QStringLiteral("Cash in Till"), QStringLiteral("cashInTill"));
    auto [totalBox, totalValue] = tile(QStringLiteral("Total"), QStringLiteral("tillTotal"));
    m_cashInTill = cashValue;
    m_totalText = totalValue;
    tiles->addWidget(cashBox);
    tiles->addWidget(totalBox);
    form->addLayout(tiles);
    scroll->setWidget(m_form);
    m_content->addWidget(scroll);
    m_busy = new LoadingWidget(m_content);
    m_content->addWidget(m_busy);
    outer->addWidget(m_content, 1);

    m_buttons = new QWidget(this);
    auto *row = new QHBoxLayout(m_buttons);
    row->addStretch();
    const auto button = [this, row](const QString &text, const QString &objectName) {
        auto *b = new QPushButton(text, m_buttons);
        b->setObjectName(objectName);
        // QDialog turns its push buttons into auto-default ones, and Return in a count field would
        // then press one of them. Return is handled separately below.
        b->setAutoDefault(false);
        row->addWidget(b);
        return b;
    };
    // The call is virtual, so it lands in this class's reject(), which ignores it while a request
    // is out.
    connect(button(QStringLiteral("Cancel"), QStringLiteral("tillCancel")), &QPushButton::clicked, this,
            &QDialog::reject);
    // Offered in every status. The drawer asks for the PIN like the other actions, but the dialog
    // isn't closed by it.
    connect(button(QStringLiteral("Open Drawer"), QStringLiteral("openDrawer")), &QPushButton::clicked, this,
            [this] { _verifyTillPin([this] { return _openDrawer(); }, QStringLiteral("Open Drawer")); });
    if (m_status == TerminalStatus::moveCash) {
        connect(button(QStringLiteral("Cash In"), QStringLiteral("cashIn")), &QPushButton::clicked, this,
                [this] { _verifyTillPin([this] { return _safeToTill(); }, QStringLiteral("Cash In")); });
        connect(button(QStringLiteral("Cash Out"), QStringLiteral("cashOut")), &QPushButton::clicked, this,
                [this] { _verifyTillPin([this] { return _tillToSafe(); }, QStringLiteral("Cash Out")); });
    } else {
        connect(button(_getButtonTitle(), QStringLiteral("tillAction")), &QPushButton::clicked, this, [this] {
            // The action is only chosen here; it runs later, from checkPinAndRun, once the PIN has
            // matched.
            std::function<QCoro::Task<void>()> action;
            switch (m_status) {
            case TerminalStatus::close:
                action = [this] { return _close(); };
                break;
            case TerminalStatus::open:
                action = [this] { return _open(); };
                break;
            case TerminalStatus::setUp:
                action = [this] { return _setup(); };
                break;
            case TerminalStatus::unlink:
                action = [this] { return _unlink(); };
                break;
            // This button isn't made when cash is moved, so the case just completes the switch.
            case TerminalStatus::moveCash:
                return;
            }
            _verifyTillPin(action, QStringLiteral("Enter Till Pin"));
        });
    }
    outer->addWidget(m_buttons);

    // Return in a count field: the dialog's one action (closing, opening, setting up or unlinking the till). Moving
    // cash has two, so there it goes on to the next count.
    auto *action = m_buttons->findChild<QPushButton *>(QStringLiteral("tillAction"));
    for (qsizetype i = 0; i < m_countFields.size(); ++i) {
        QLineEdit *field = m_countFields.at(i).second;
        QLineEdit *next = i + 1 < m_countFields.size() ? m_countFields.at(i + 1).second : nullptr;
        connect(field, &QLineEdit::returnPressed, this, [action, next] {
            if (action) {
                // A disabled button is left alone, so Return can't get round it.
                if (action->isEnabled())
                    action->click();
            } else if (next) {
                next->setFocus(Qt::TabFocusReason);
            }
        });
    }

    refreshTiles();
}

// Gives null for a key without a field, which includes the denominations from "100" up.
QLineEdit *TillConfigAlertDialog::countField(const QString &key) const
{
    for (const auto &[fieldKey, field] : m_countFields) {
        if (fieldKey == key)
            return field;
    }
    return nullptr;
}

void TillConfigAlertDialog::onChanged()
{
    // Summed afresh from all the fields on each change, so the total can't drift from what is
    // typed. Three 50p and two 10 give 3 * 0.5 + 2 * 10 = 21.5; an empty field adds nothing.
    m_total = 0;
    for (int i = 0; i < m_countFields.size(); ++i) {
        const QString text = m_countFields.at(i).second->text();
        if (!text.isEmpty())
            m_total += denominations().at(i).value * convertToDouble(text);
    }
    refreshTiles();
}

// The cash in the till comes from the terminal record the dialog was given and doesn't change with
// typing; only the total does.
void TillConfigAlertDialog::refreshTiles()
{
    m_cashInTill->setText(m_store.currencySymbol + QLatin1Char(' ') +
                          moneyText(m_terminal.cashInTill, m_store.decimal));
    m_totalText->setText(m_store.currencySymbol + QLatin1Char(' ') + moneyText(m_total, m_store.decimal));
}

// Switches between form and busy page and hides the buttons. The flag also makes reject() refuse,
// so each call with true needs a matching call with false, or the dialog can't be dismissed.
void TillConfigAlertDialog::setLoading(bool loading)
{
    m_isLoading = loading;
    m_content->setCurrentWidget(loading ? m_busy : m_content->widget(0));
    m_buttons->setVisible(!loading);
}

// Cancel, Escape and the window's close button all end up here.
void TillConfigAlertDialog::reject()
{
    // No way out while a request is in flight.
    if (m_isLoading)
        return;
    QDialog::reject();
}

namespace {

// The 17 counts of a balance record, in the order the denominations travel.
template<typename Balance>
Balance balanceOf(const QList<double> &counts)
{
    Balance model;
    // Pointers to the members in the order of denominations(): index 0 is onePenny, index 6 is
    // one, index 16 is twoThousand. Both balance types must have all these names, as the template
    // is used for each.
    double *fields[] = {&model.onePenny,    &model.twoPence,   &model.fivePence,  &model.tenPence,   &model.twentyPence,
                        &model.fiftyPence,  &model.one,        &model.two,        &model.five,       &model.ten,
                        &model.twenty,      &model.fifty,      &model.oneHundred, &model.twoHundred, &model.fiveHundred,
                        &model.oneThousand, &model.twoThousand};
    // Stops at the shorter of the two, so a list of another length neither reads nor writes past
    // an end.
    for (int i = 0; i < counts.size() && i < int(std::size(fields)); ++i)
        *fields[i] = counts.at(i);
    return model;
}

} // namespace

// Gives one entry per denomination, always 17. The first 12 come from the fields and the remaining
// five, which have none, are 0, so the positions still fit balanceOf.
QList<double> TillConfigAlertDialog::counts() const
{
    QList<double> counts;
    for (int i = 0; i < denominations().size(); ++i)
        counts.append(i < m_countFields.size() ? convertToDouble(m_countFields.at(i).second->text()) : 0.0);
    return counts;
}

// Also used as the amount when cash is moved in either direction, not just for opening and setting
// up.
StartingBalanceInfoModel TillConfigAlertDialog::startingBalance() const
{
    return balanceOf<StartingBalanceInfoModel>(counts());
}

ClosingBalanceInfoModel TillConfigAlertDialog::closingBalance() const
{
    return balanceOf<ClosingBalanceInfoModel>(counts());
}

// Empty when the dialog was opened without a staff member.
QString TillConfigAlertDialog::staffId() const
{
    return m_staff ? m_staff->id : QString();
}

// Asks for the till PIN and returns at once; the action runs later, if the PIN matches. A second
// call while a prompt is visible does nothing, so two actions can't wait side by side.
void TillConfigAlertDialog::_verifyTillPin(std::function<QCoro::Task<void>()> action, const QString &title)
{
    if (m_prompt && m_prompt->isVisible())
        return;
    auto *prompt = new QDialog(this);
    prompt->setObjectName(QStringLiteral("tillPinPrompt"));
    prompt->setModal(true);
    prompt->setWindowTitle(title);
    prompt->setAttribute(Qt::WA_DeleteOnClose);
    auto *column = new QVBoxLayout(prompt);
    auto *heading = new QLabel(title, prompt);
    heading->setObjectName(QStringLiteral("tillPinTitle"));
    column->addWidget(heading);
    auto *pin = new QLineEdit(prompt);
    pin->setObjectName(QStringLiteral("tillPin"));
    pin->setEchoMode(QLineEdit::Password);
    pin->setPlaceholderText(QStringLiteral("Till Pin"));
    column->addWidget(pin);
    // The title decides whether there is a notes field: "Cash In" and "Cash Out" have one, "Open
    // Drawer" and "Enter Till Pin" don't. Changing those two titles at the buttons would take the
    // notes away.
    const bool withNotes = title.contains(QLatin1String("Cash Out")) || title.contains(QLatin1String("Cash In"));
    if (withNotes) {
        // The notes outlive the prompt: they are kept in the dialog as typed.
        auto *notes = new QPlainTextEdit(prompt);
        notes->setObjectName(QStringLiteral("tillNotes"));
        notes->setPlaceholderText(QStringLiteral("Notes"));
        notes->setMaximumHeight(70);
        // Notes left from an earlier attempt that passed the PIN but failed to send are offered
        // again.
        notes->setPlainText(m_notesText);
        connect(notes, &QPlainTextEdit::textChanged, this, [this, notes] { m_notesText = notes->toPlainText(); });
        column->addWidget(notes);
    }
    auto *row = new QHBoxLayout;
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), prompt);
    cancel->setObjectName(QStringLiteral("tillPinCancel"));
    cancel->setAutoDefault(false);
    auto *proceed = new QPushButton(QStringLiteral("Proceed"), prompt);
    proceed->setObjectName(QStringLiteral("tillPinProceed"));
    proceed->setAutoDefault(false);
    row->addStretch();
    row->addWidget(cancel);
    row->addWidget(proceed);
    column->addLayout(row);
    connect(cancel, &QPushButton::clicked, prompt, [prompt] { prompt->reject(); });
    // "Cancel" (or closing the prompt) empties the notes.
    connect(prompt, &QDialog::rejected, this, [this] { m_notesText.clear(); });
    connect(proceed, &QPushButton::clicked, prompt, [this, prompt, pin, proceed, action] {
        // Disabled for the length of the check, so that one prompt can't start the action twice;
        // checkPinAndRun enables it again.
        proceed->setEnabled(false);
        checkPinAndRun(prompt, pin->text(), action);
    });
    // Return in the PIN field is "Proceed" (not while a check runs).
    connect(pin, &QLineEdit::returnPressed, proceed, [proceed] {
        if (proceed->isEnabled())
            proceed->click();
    });
    connect(prompt, &QDialog::finished, this, [this, prompt] {
        // Forgets the prompt only if it is still the current one, so the end of an older prompt
        // doesn't clear a newer one.
        if (m_prompt == prompt)
            m_prompt.clear();
    });
    m_prompt = prompt;
    // Shows the prompt without blocking, unlike exec(), so no nested event loop runs inside the
    // click handler.
    prompt->open();
}

// Compares the PIN with the terminal's current record and then runs the action. The arguments are
// taken by value, because the caller's click handler has ended long before the answer arrives. A
// failed read or a wrong PIN leaves the prompt open for another try.
QCoro::Task<void> TillConfigAlertDialog::checkPinAndRun(QPointer<QDialog> prompt, QString pin,
                                                        std::function<QCoro::Task<void>()> action)
{
    QPointer<TillConfigAlertDialog> self(this);
    // The terminal's PIN as its document holds it now: the record this dialog was given may be old.
    std::optional<QString> current;
    QString failure;
    try {
        if (!m_services->database)
            throw std::runtime_error("The terminal's record can't be read");
        const DocumentSnapshot document =
            co_await m_services->database->getDocument(QStringLiteral("Terminal/") + m_terminal.id);
        // A missing document is treated like a failed read, so the user isn't told that the PIN
        // was wrong.
        if (!document.exists())
            throw std::runtime_error("The terminal's record can't be read");
        current = TerminalModel::fromDocumentSnapshot(document).pin;
    } catch (const std::exception &error) {
        failure = errorMessage(error);
    }
    // The prompt cancelled (or the dialog closed) while the PIN was being checked: the action is not wanted.
    if (!self || !prompt || !prompt->isVisible())
        co_return;
    // Enabled again before the outcome is looked at, so both the failed read and the wrong PIN
    // below leave a usable prompt.
    if (auto *proceed = prompt->findChild<QPushButton *>(QStringLiteral("tillPinProceed")))
        proceed->setEnabled(true);
    if (!failure.isEmpty()) {
        posDebug(lcTill).noquote() << "The till PIN could not be checked:" << failure;
        toast(failure);
        co_return;
    }
    // An empty PIN never opens the till, whatever the record holds.
    if (pin.isEmpty() || !current || pin != *current) {
        toast(QStringLiteral("You entered wrong terminal pin"));
        co_return;
    }
    // Closed without the prompt's own Cancel: the notes stay.
    prompt->disconnect(this);
    // Closing a visible dialog goes through its reject(), and the rejected signal would empty the
    // notes before the action has copied them. The disconnect above prevents that. It also cuts
    // the finished handler, which is why m_prompt is cleared by hand next.
    prompt->close();
    if (m_prompt == prompt)
        m_prompt.clear();
    // Nothing is awaited between the check of `self` and this call, so the dialog the action
    // points to still exists when it starts.
    co_await action();
}

// Runs one request behind the busy page and gives true only for a successful reply. An exception,
// a refusal and the end of the dialog all give false, the first two after a toast. The request is
// taken by value, so the callable lives in this coroutine for as long as it is awaited.
QCoro::Task<bool> TillConfigAlertDialog::send(std::function<QCoro::Task<ApiResponse>()> request, ApiResponse *reply)
{
    QPointer<TillConfigAlertDialog> self(this);
    setLoading(true);
    ApiResponse response;
    QString failure;
    try {
        response = co_await request();
    } catch (const std::exception &error) {
        failure = errorMessage(error);
    }
    // Must come before anything else after the await: setLoading and the toasts below belong to a
    // dialog that still exists.
    if (!self)
        co_return false;
    setLoading(false);
    if (!failure.isEmpty()) {
        toast(failure);
        co_return false;
    }
    if (!response.isSuccess()) {
        toast(response.message);
        co_return false;
    }
    // The reply is handed over only on success; a caller that needs just the result can pass null.
    if (reply)
        *reply = response;
    co_return true;
}

// The common path of opening, closing, unlinking and moving cash. An empty `refusal` skips the
// check for a counted amount, and an empty `operation` sends the request as it is, without a
// posting identity. The dialog closes only on success; after a failure it stays, with its counts,
// for another try.
QCoro::Task<void> TillConfigAlertDialog::sendAndClose(QString refusal,
                                                      std::function<QCoro::Task<ApiResponse>()> request,
                                                      QString operation)
{
    // Nothing counted is refused before anything is sent (the unlink sends its zeros).
    if (!refusal.isEmpty() && m_total <= 0) {
        toast(refusal);
        co_return;
    }
    QPointer<TillConfigAlertDialog> self(this);
    if (!operation.isEmpty()) {
        // A cash move is a posting, named by the till and the move and never by its figures (the till's cash is read
        // again when the dialog opens again): a move whose answer was lost is sent again under its key, however the
        // dialog was reopened meanwhile, and the cash moves once.
        const QString identity = api::postingIdentity({m_terminal.id, operation});
        // The old request is moved into `send` while the new lambda is being built, before the
        // assignment replaces it, so the wrapper holds the original and doesn't call itself.
        request = [identity, send = std::move(request)] {
            return api::postExactlyOnce(identity, send, [] { toast(api::answerLostText()); });
        };
    }
    // On false there is nothing left to say: send has already shown the reason, or the dialog is
    // gone.
    if (!co_await send(std::move(request)) || !self)
        co_return;
    // Cleared only after a success, so that a failed cash move keeps its notes for the next
    // attempt.
    m_notesText.clear();
    accept();
}

// The balance and ids are copied when the PIN has been accepted, so the request holds its own
// figures and never reads the fields later. The method is no coroutine itself; it passes on the
// task of sendAndClose.
QCoro::Task<void> TillConfigAlertDialog::_open()
{
    return sendAndClose(
        QStringLiteral("Please provide starting balance!"),
        [balance = startingBalance(), terminalId = m_terminal.id, staff = staffId()] {
            return api::putOpenTerminal(balance, terminalId, staff);
        },
        QStringLiteral("openTill"));
}

// Like _open, but with the counts as a closing balance.
QCoro::Task<void> TillConfigAlertDialog::_close()
{
    return sendAndClose(
        QStringLiteral("Please provide closing balance!"),
        [balance = closingBalance(), terminalId = m_terminal.id, staff = staffId()] {
            return api::putCloseTerminal(balance, terminalId, staff);
        },
        QStringLiteral("closeTill"));
}

// An empty refusal text lets a till be unlinked with nothing counted, and without an operation
// name the request isn't wrapped as a posting. No staff id is sent.
QCoro::Task<void> TillConfigAlertDialog::_unlink()
{
    return sendAndClose(QString(), [balance = closingBalance(), terminalId = m_terminal.id] {
        return api::putUnlinkTerminal(balance, terminalId);
    });
}

// Moves cash from the safe into the till, with the counts as the deposit. The notes are copied
// here, after the prompt has closed, which is why closing it must not empty them.
QCoro::Task<void> TillConfigAlertDialog::_safeToTill()
{
    return sendAndClose(
        QStringLiteral("Please provide cash amount!"),
        [notes = m_notesText, staff = staffId(), deposit = startingBalance(), terminalId = m_terminal.id] {
            return api::putSafeToTillTerminal(notes, staff, deposit, terminalId);
        },
        QStringLiteral("safeToTill"));
}

// The opposite direction, with the same data; the request and the operation name differ, so the
// two moves never share a posting identity.
QCoro::Task<void> TillConfigAlertDialog::_tillToSafe()
{
    return sendAndClose(
        QStringLiteral("Please provide cash amount!"),
        [notes = m_notesText, staff = staffId(), deposit = startingBalance(), terminalId = m_terminal.id] {
            return api::putTillToSafeTerminal(notes, staff, deposit, terminalId);
        },
        QStringLiteral("tillToSafe"));
}

QCoro::Task<void> TillConfigAlertDialog::_openDrawer()
{
    // No busy state and no message: the transport toasts its own failures, and the dialog stays open.
    co_await openDrawer(m_terminal);
}

// Sets the terminal up in the backend and then binds it to this computer. It doesn't use
// sendAndClose, which stops when the dialog is gone: once the backend has agreed, the binding has
// to follow in any case.
QCoro::Task<void> TillConfigAlertDialog::_setup()
{
    if (m_total <= 0) {
        toast(QStringLiteral("Please provide starting balance!"));
        co_return;
    }
    // Taken before the first await along with the other copies below, since the fields and members
    // go with the dialog.
    const StartingBalanceInfoModel balance = startingBalance();
    const QString terminalId = m_terminal.id;
    // What the binding needs, copied: the dialog may go (its list rebuilt) while the request is out.
    const ScreenContext *services = m_services;
    const StoreModel store = m_store;
    const TerminalModel terminal = m_terminal;
    QPointer<TillConfigAlertDialog> self(this);
    // A named function: GCC 12 destroys a lambda made into a std::function argument inside a co_await
    // expression twice (its captured texts were then freed under the dialog: the heap corruption of the set-up).
    std::function<QCoro::Task<ApiResponse>()> request = [balance, terminalId] {
        return api::putSetupTerminal(balance, terminalId);
    };
    setLoading(true);
    ApiResponse reply;
    QString failure;
    try {
        // From here on the dialog may no longer exist, so what follows uses only the local copies,
        // and `self` after a check.
        reply = co_await request();
    } catch (const std::exception &error) {
        failure = errorMessage(error);
    }
    if (self)
        self->setLoading(false);
    if (!failure.isEmpty()) {
        toast(failure);
        co_return;
    }
    if (!reply.isSuccess()) {
        toast(reply.message);
        co_return;
    }
    // The binding needs the time the backend recorded. A reply that can't be read and one without
    // that time end the same way, with a toast and no binding.
    qint64 setupTime = 0;
    try {
        const TerminalModel setUp = TerminalModel::fromJson(reply.data.get());
        if (!setUp.setupTime)
            throw std::runtime_error("The set-up reply carries no set-up time");
        setupTime = *setUp.setupTime;
    } catch (const std::exception &error) {
        toast(errorMessage(error));
        co_return;
    }
    // The backend has set the terminal up for this computer: the binding, the sign-out and the landing follow
    // whether or not the dialog is still there.
    co_await updateStream(self, services, store, terminal, setupTime);
}

// Works from its arguments alone, so it can finish after the dialog has gone. The order is fixed:
// bind the terminal, sign the administrator out, close the dialog, go to the landing page. Each
// step after the binding depends on it having succeeded.
QCoro::Task<void> TillConfigAlertDialog::updateStream(QPointer<TillConfigAlertDialog> dialog,
                                                      const ScreenContext *services, StoreModel store,
                                                      TerminalModel terminal, qint64 setupTime)
{
    // The context is read here, before the first await, and the three objects are watched from
    // then on, so one that disappears meanwhile is skipped rather than used.
    QPointer<AuthenticationProvider> session(services->session);
    QPointer<CloudAuth> auth(services->cloudAuth);
    QPointer<AppRouter> router(services->router);
    if (dialog)
        dialog->setLoading(true);
    bool bound = false;
    try {
        if (!session)
            throw std::runtime_error("No session to bind the terminal to");
        // An exception leaves `bound` false, so it ends the same way as a binding that reports
        // failure.
        bound = co_await session->setupTerminal(setupTime, store, terminal);
    } catch (const std::exception &error) {
        toast(errorMessage(error));
    }
    if (dialog)
        dialog->setLoading(false);
    // Without the binding on this computer the administrator stays signed in and can try again.
    if (!bound)
        co_return;
    if (auth) {
        try {
            // A failed sign-out is only logged: the terminal is already bound by now, so the way
            // to the landing page continues.
            co_await auth->signOut();
        } catch (const std::exception &error) {
            posDebug(lcTill).noquote() << "The administrator could not be signed out:" << errorMessage(error);
        }
    }
    // Closed through accept(), before the router moves on, so the dialog isn't left standing over
    // the new page.
    if (dialog)
        dialog->accept();
    if (router)
        router->go(paths::landing);
}

// Opens the dialog without blocking and returns it. It deletes itself when closed, so a caller
// that keeps the pointer should hold it in a QPointer. `services` is stored as a pointer and must
// outlive the dialog.
TillConfigAlertDialog *showTillConfigAlertDialog(QWidget *parent, const StoreModel &store,
                                                 const TerminalModel &terminal, TerminalStatus status,
                                                 const std::optional<StaffModel> &staff, const ScreenContext &services)
{
    auto *dialog = new TillConfigAlertDialog(store, terminal, status, staff, services, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

} // namespace pos
