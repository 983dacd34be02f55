/*
 * Shows a customer's or supplier's wallet balance above a paged table of ledger entries, and posts
 * additions to and withdrawals from that wallet. The screen owns the flow: redraw fetches the
 * balance and rebuilds the table, openEntryDialog collects the amounts, and confirm posts them and
 * redraws. The party kind chosen at construction selects the endpoints throughout. Network work
 * runs in coroutines that can outlast the page, so they hold a weak pointer to it and check that
 * after each wait. The posting flag keeps entries one at a time.
 */
#include "screen/ledger/party_ledger.h"

#include "model/customer.h"
#include "model/supplier.h"
#include "platform/platform_helpers.h"
#include "route/navigator.h"
#include "util/api/customer_api.h"
#include "util/api/posting.h"
#include "util/helper.h"
#include "util/money.h"
#include "util/regx.h"
#include "util/toast.h"
#include "widget/busy_spinner.h"
#include "widget/controls/page_top_bar.h"
#include "widget/party_list/party_list.h"

#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include "model/json.h"

namespace pos {

namespace {

const QColor kRed(0xF4, 0x43, 0x36);
const QColor kBlueGrey(0x60, 0x7D, 0x8B);

// Serves the table's first load as well as its later pages. The arguments are taken by value
// because the coroutine still needs them after the caller's own variables are gone.
QCoro::Task<ApiResponse> fetchLedger(LedgerParty party, QString partyId, int page, StoreModel store)
{
    if (party == LedgerParty::customer)
        co_return co_await api::getCustomerLedger(partyId, page, store);
    co_return co_await api::getSupplierLedger(partyId, page, store);
}

// The reply's page to ask for next; the current one when the reply names none.
int nextPageOf(const Json &data, int fallback)
{
    // Only an integer counts: a page of 3 gives 3, while the text "3" or a missing field gives the
    // fallback.
    const auto found = data.find("page");
    if (found != data.end() && found->is_number_integer())
        return found->get<int>();
    return fallback;
}

QString money(const StoreModel &store, double amount)
{
    return store.currencySymbol + moneyText(amount, store.decimal);
}

// The order must match both columns() and the cell list in buildRows, since cellData compares
// these values with plain column positions. A column inserted in one place alone would shift the
// right alignment onto the wrong cells.
enum Column {
    dateColumn,
    timeColumn,
    transactionIdColumn,
    typeColumn,
    creditColumn,
    debitColumn,
    paymentMethodsColumn,
    invoiceColumn,
    invoiceReturnColumn,
    notesColumn,
    staffInChargeColumn,
    terminalColumn,
};

QPushButton *headerButton(const QString &objectName, const QString &text, const QIcon &icon, const QColor &colour,
                          QWidget *parent)
{
    auto *button = new QPushButton(icon, text, parent);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 4px;"
                                         " padding: 6px 12px; font-weight: bold; }"
                                         " QPushButton:disabled { background: #BDBDBD; }")
                              .arg(colour.name()));
    return button;
}

} // namespace

// Lists each method with its amount, joined by commas, such as one part for cash and one for card.
// An entry without methods, or whose methods are not a JSON object, gives an empty text.
QString ledgerPaymentMethodsText(const LedgerModel &entry, const StoreModel &store)
{
    if (!entry.paymentMethods || !entry.paymentMethods->get().is_object())
        return {};
    QStringList parts;
    for (const auto &[name, value] : entry.paymentMethods->get().items()) {
        // Amounts are accepted as numbers or as text, so 2.5 and "2.5" are both read. A value of
        // another kind, such as null, is listed with a zero amount and not dropped.
        const double amount = value.is_number()   ? value.get<double>()
                              : value.is_string() ? convertToDouble(QString::fromStdString(value.get<std::string>()))
                                                  : 0.0;
        parts.append(QString::fromStdString(name) + QStringLiteral(" : ") + money(store, amount));
    }
    return parts.join(QStringLiteral(", "));
}

PartyLedgersDataGridSource::PartyLedgersDataGridSource(LedgerParty party, QString partyId, StoreModel store,
                                                       QList<LedgerModel> entries, QObject *parent)
    : PagedGridSource(columns(), parent)
    , m_party(party)
    , m_partyId(std::move(partyId))
    , m_store(std::move(store))
{
    // Has to wait for the constructor body, because buildRows formats money with m_store, which is
    // set only after the base class.
    setFirstPage(buildRows(entries));
}

// Called while the base class is being constructed, before the members exist, so it must not
// depend on any of them.
QList<GridColumn> PartyLedgersDataGridSource::columns()
{
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    return {
        {QStringLiteral("date"), QStringLiteral("Date"), 140},
        {QStringLiteral("time"), QStringLiteral("Time"), 90},
        {QStringLiteral("transactionId"), QStringLiteral("Transaction ID"), 160},
        {QStringLiteral("type"), QStringLiteral("Transaction Type"), 140},
        {QStringLiteral("credit"), QStringLiteral("Credit"), 100, 0, right},
        {QStringLiteral("debit"), QStringLiteral("Debit"), 100, 0, right},
        {QStringLiteral("paymentMethods"), QStringLiteral("Payment Methods"), 160},
        {QStringLiteral("invoice"), QStringLiteral("Invoice"), 100},
        {QStringLiteral("invoiceReturn"), QStringLiteral("Invoice Return"), 120},
        {QStringLiteral("notes"), QStringLiteral("Notes"), 140},
        {QStringLiteral("staffInCharge"), QStringLiteral("Staff In Charge"), 140},
        {QStringLiteral("terminal"), QStringLiteral("Terminal"), 120},
    };
}

QList<GridRow> PartyLedgersDataGridSource::buildRows(const QList<LedgerModel> &entries) const
{
    // A fixed locale keeps the month names English whatever the system language is.
    static const QLocale english(QLocale::English, QLocale::UnitedKingdom);
    QList<GridRow> rows;
    rows.reserve(entries.size());
    for (const LedgerModel &entry : entries) {
        QString date;
        QString time;
        if (entry.createdOn) {
            // The stamp is in milliseconds since the epoch and is shown in the machine's local
            // time, so 14:05 there reads as 02:05 with its afternoon mark. An entry without a
            // stamp leaves both cells blank.
            const QDateTime at = QDateTime::fromMSecsSinceEpoch(*entry.createdOn, Qt::LocalTime);
            date = english.toString(at, QStringLiteral("dd MMMM yyyy"));
            time = english.toString(at, QStringLiteral("hh:mm AP"));
        }
        QString invoice;
        QString invoiceReturn;
        // The entry's own invoice wins; otherwise the invoice number carried by the return is
        // used. An entry with only a return numbered 7 that names invoice 42 shows #42 under
        // Invoice and #7 under Invoice Return.
        if (entry.invoiceData)
            invoice = QLatin1Char('#') + QString::number(entry.invoiceData->number);
        else if (entry.invoiceReturnData && entry.invoiceReturnData->invoiceNumber)
            invoice = QLatin1Char('#') + QString::number(*entry.invoiceReturnData->invoiceNumber);
        if (entry.invoiceReturnData)
            invoiceReturn = QLatin1Char('#') + QString::number(entry.invoiceReturnData->returnNumber);
        // The entry's id is given twice, once for the row itself and once as the Transaction ID
        // cell. The cells follow the Column order, and absent optional values become empty text so
        // that later cells keep their places.
        rows.append(
            {entry.id,
             {date, time, entry.id, entry.type.value_or(QString()), money(m_store, entry.credit),
              money(m_store, entry.debit), ledgerPaymentMethodsText(entry, m_store), invoice, invoiceReturn,
              entry.notes.value_or(QString()), entry.staffInChargeData ? entry.staffInChargeData->name : QString(),
              entry.terminalData ? entry.terminalData->name : QString()}});
    }
    return rows;
}

QCoro::Task<ApiResponse> PartyLedgersDataGridSource::fetchPage(int page)
{
    return fetchLedger(m_party, m_partyId, page, m_store);
}

// Turns a later page into rows in the same way as the first. When the reply names no next page,
// the source's present page number is kept.
PagedGridSource::Page PartyLedgersDataGridSource::readPage(const JsonValue &data)
{
    const LedgersModel page = LedgersModel::fromJson(data.get());
    return {buildRows(page.ledgers), nextPageOf(data.get(), nextPage())};
}

QVariant PartyLedgersDataGridSource::cellData(int row, int column, int role) const
{
    // Only the two money columns are overridden here, to line their cells up with their
    // right-aligned headings. Other columns and roles go to the base class.
    if (role == Qt::TextAlignmentRole && (column == creditColumn || column == debitColumn))
        return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    return PagedGridSource::cellData(row, column, role);
}

PartyLedgerTableScreen::PartyLedgerTableScreen(LedgerParty party, QString partyId, StoreModel store, QWidget *parent)
    : PagedGridHolder(parent)
    , m_party(party)
    , m_partyId(std::move(partyId))
    , m_store(std::move(store))
{
    setObjectName(party == LedgerParty::customer ? QStringLiteral("CustomerLedgerTableScreen")
                                                 : QStringLiteral("SupplierLedgerTableScreen"));
    setEmptyText(QStringLiteral("No data present for selected duration !"));
}

PartyLedgersDataGridSource *PartyLedgerTableScreen::source() const
{
    // Null while there is no grid, and also when the grid's source is of another type, so callers
    // must check the result.
    return grid() ? qobject_cast<PartyLedgersDataGridSource *>(grid()->source()) : nullptr;
}

void PartyLedgerTableScreen::build()
{
    // The callbacks below capture these copies and not the widget, so they do not read its members
    // when the reply comes.
    const LedgerParty party = m_party;
    const QString partyId = m_partyId;
    const StoreModel store = m_store;
    // Page 0 is the first page; the source created from it fetches the later ones through
    // fetchPage.
    load([party, partyId, store] { return fetchLedger(party, partyId, 0, store); },
         [party, partyId, store](const JsonValue &data) -> PagedGridSource * {
             LedgersModel page = LedgersModel::fromJson(data.get());
             // No entries means no source at all, not a grid with zero rows.
             if (page.ledgers.isEmpty())
                 return nullptr;
             if (party == LedgerParty::customer)
                 return new LedgersDataGridSource(partyId, store, std::move(page.ledgers));
             return new SupplierLedgersDataGridSource(partyId, store, std::move(page.ledgers));
         });
}

// Collects a cash amount, a card amount and a note, starting from the texts passed in. It does no
// posting and no check of the total: it only signals which button was pressed, and the screen that
// opened it decides what follows.
LedgerEntryDialog::LedgerEntryDialog(bool credit, const StoreModel &store, const QString &cash, const QString &card,
                                     const QString &note, QWidget *parent)
    : QDialog(parent)
    , m_credit(credit)
    , m_cash(new QLineEdit(cash, this))
    , m_card(new QLineEdit(card, this))
    , m_note(new QLineEdit(note, this))
    , m_cancel(new QPushButton(QStringLiteral("Cancel"), this))
    , m_confirm(new QPushButton(credit ? QStringLiteral("Add") : QStringLiteral("Withdraw"), this))
{
    setObjectName(QStringLiteral("LedgerEntryDialog"));
    setWindowTitle(credit ? QStringLiteral("Add cash to wallet") : QStringLiteral("Withdraw cash from wallet"));
    setMinimumWidth(420);
    auto *column = new QVBoxLayout(this);
    auto *title = new QLabel(windowTitle(), this);
    title->setObjectName(QStringLiteral("entryTitle"));
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
    column->addWidget(title);
    auto *form = new QFormLayout;
    const QString symbol = store.currencySymbol;
    // The amount fields take a positive whole or decimal number, after the currency symbol.
    const auto amountRow = [this, &symbol](QLineEdit *field, const char *name) {
        field->setObjectName(QString::fromLatin1(name));
        // The field is the validator's parent, so the validator lives exactly as long as the input
        // it restricts.
        field->setValidator(new QRegularExpressionValidator(regx::filterPositiveWholeAndDecimalNumbers(), field));
        auto *row = new QWidget(this);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(new QLabel(symbol, row));
        line->addWidget(field, 1);
        return row;
    };
    form->addRow(QStringLiteral("Cash (%1)").arg(symbol), amountRow(m_cash, "cashField"));
    form->addRow(QStringLiteral("Card (%1)").arg(symbol), amountRow(m_card, "cardField"));
    m_note->setObjectName(QStringLiteral("noteField"));
    form->addRow(QStringLiteral("Note (Optional)"), m_note);
    column->addLayout(form);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel->setObjectName(QStringLiteral("cancelEntry"));
    m_confirm->setObjectName(QStringLiteral("confirmEntry"));
    // Lets Enter confirm the entry.
    m_confirm->setDefault(true);
    m_confirm->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 4px;"
                                            " padding: 6px 14px; font-weight: bold; }"
                                            " QPushButton:disabled { background: #BDBDBD; }")
                                 .arg((credit ? getPrimaryColor() : kRed).name()));
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_confirm);
    column->addLayout(buttons);
    // Neither button closes the dialog. The opener does that in its handlers, which lets it refuse
    // an entry and leave the dialog open with its figures.
    connect(m_cancel, &QPushButton::clicked, this, &LedgerEntryDialog::cancelled);
    connect(m_confirm, &QPushButton::clicked, this, &LedgerEntryDialog::confirmed);
}

PartyLedgerScreen::PartyLedgerScreen(LedgerParty party, QString partyId, StoreModel store,
                                     std::optional<TerminalModel> terminal, std::optional<StaffModel> staff,
                                     QWidget *parent)
    : QWidget(parent)
    , m_party(party)
    , m_partyId(std::move(partyId))
    , m_store(std::move(store))
    , m_terminal(std::move(terminal))
    , m_staff(std::move(staff))
{
    setObjectName(party == LedgerParty::customer ? QStringLiteral("CustomerLedgerScreen")
                                                 : QStringLiteral("SupplierLedgerScreen"));
    // Without this attribute a QWidget subclass does not paint the background given by its style
    // sheet.
    setAttribute(Qt::WA_StyledBackground);
    // Shown over the terminal's white pages and the administration home alike.
    setStyleSheet(QStringLiteral("#%1 { background: white; }").arg(objectName()));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *bar = new PageTopBar(QString(), this, PageTopBar::Leading::back, this);
    m_bar = bar;
    // Leaving after a posted entry tells the opener to reload its wallet cell.
    QToolButton *back = bar->leadingButton();
    // Removes every handler already on the button's click, so that leaving runs only the one
    // below, which carries the result. It passes true after a posted entry and an empty value
    // otherwise.
    disconnect(back, &QToolButton::clicked, nullptr, nullptr);
    connect(back, &QToolButton::clicked, this,
            [this] { Navigator::closeScreen(this, m_changed ? QVariant(true) : QVariant()); });
    // The bar was given an empty title because its label serves as the wallet line, which
    // showWallet fills.
    m_wallet = bar->titleLabel();
    m_wallet->setObjectName(QStringLiteral("walletText"));
    m_wallet->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: bold;"));
    m_add = headerButton(QStringLiteral("addToWallet"), QStringLiteral("Add"), partyWalletIcon(Qt::white),
                         getPrimaryColor(), bar);
    m_withdraw = headerButton(QStringLiteral("withdrawFromWallet"), QStringLiteral("Withdraw"),
                              partyWalletIcon(Qt::white), kRed, bar);
    m_refresh = headerButton(QStringLiteral("refreshLedger"), QStringLiteral("Refresh"), partyRefreshIcon(Qt::white),
                             kBlueGrey, bar);
    bar->addTrailing(m_add);
    bar->addTrailing(m_withdraw);
    bar->addTrailing(m_refresh);
    connect(m_add, &QPushButton::clicked, this, [this] { openEntryDialog(true); });
    connect(m_withdraw, &QPushButton::clicked, this, [this] { openEntryDialog(false); });
    connect(m_refresh, &QPushButton::clicked, this, &PartyLedgerScreen::redraw);
    layout->addWidget(bar);

    auto *body = new QWidget(this);
    // Only one of the two stacked widgets shows at a time: the table, or the spinner that covers a
    // customer's posting.
    m_body = new QStackedLayout(body);
    m_table = new PartyLedgerTableScreen(m_party, m_partyId, m_store, body);
    m_progress = new QWidget(body);
    m_progress->setObjectName(QStringLiteral("postingProgress"));
    auto *centre = new QVBoxLayout(m_progress);
    centre->addWidget(new BusySpinner(36, getPrimaryColor(), m_progress), 0, Qt::AlignCenter);
    m_body->addWidget(m_table);
    m_body->addWidget(m_progress);
    layout->addWidget(body, 1);
    // Comes last because it uses the wallet label, the stack and the table made above.
    redraw();
}

QToolButton *PartyLedgerScreen::backButton() const
{
    return static_cast<PageTopBar *>(m_bar)->leadingButton();
}

// Reloads everything shown. It runs on opening, on Refresh, and both when a posting starts and
// when it ends, so it must cope with a posting under way.
void PartyLedgerScreen::redraw()
{
    // Each fetch gets its own number, so that a slow older answer cannot overwrite a newer
    // balance. If fetches 4 and 5 are both waiting and the answer to 4 comes last, showWallet sees
    // that the current number is 5 and drops it.
    showWallet(++m_walletGeneration);
    // While the customer's entry is posted the body shows the progress indicator and the table waits.
    const bool hideTable = m_posting && m_party == LedgerParty::customer;
    m_body->setCurrentWidget(hideTable ? m_progress : static_cast<QWidget *>(m_table));
    // A supplier's table is rebuilt even during a posting. A customer's is left until the redraw
    // that follows the posting.
    if (!hideTable)
        m_table->build();
}

QCoro::Task<void> PartyLedgerScreen::showWallet(quint64 generation)
{
    m_wallet->setText(QStringLiteral("Wallet : ") + m_store.currencySymbol + QStringLiteral(" ..."));
    // The page may be closed while the request is waiting, so the members must not be touched
    // afterwards before this pointer is checked.
    QPointer<PartyLedgerScreen> self(this);
    std::optional<double> balance;
    try {
        ApiResponse reply;
        if (m_party == LedgerParty::customer)
            reply = co_await api::getCustomerByID(m_partyId);
        else
            reply = co_await api::getSupplierByID(m_partyId);
        // Must come before the lines below, which read m_party and m_store.
        if (!self)
            co_return;
        if (reply.isSuccess()) {
            balance = m_party == LedgerParty::customer
                          ? CustomerModel::fromJson(reply.data.get()).getWalletBalance(m_store)
                          : SupplierModel::getWalletBalance(m_store, SupplierModel::fromJson(reply.data.get()));
        }
    } catch (const std::exception &) {
        // The line keeps its waiting text.
    }
    // Checked again because an exception skips the earlier test. A failed reply leaves no balance,
    // and then the line keeps its waiting text; a balance of zero is still a value and is shown.
    if (!self || generation != m_walletGeneration || !balance)
        co_return;
    m_wallet->setText(QStringLiteral("Wallet : ") + moneyText(*balance, m_store.decimal) + QLatin1Char(' ') +
                      m_store.currencyCode + QLatin1Char(' '));
}

// Refuses to open during a posting, and asks for the terminal login before the staff login, so one
// message shows at a time.
void PartyLedgerScreen::openEntryDialog(bool credit)
{
    if (m_posting)
        return;
    if (!m_terminal) {
        toast(QStringLiteral("Please login to terminal"));
        return;
    }
    if (!m_staff) {
        toast(QStringLiteral("Please login as staff"));
        return;
    }
    // Closing an open dialog runs its finished handler, which stores the typed texts. The dialog
    // made next starts from them, so figures typed under Add carry over to Withdraw.
    if (m_dialog)
        m_dialog->close();
    m_dialog = new LedgerEntryDialog(credit, m_store, m_cash, m_card, m_note, this);
    m_dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The handlers hold this dialog weakly and not through m_dialog, which may already refer to a
    // later one.
    QPointer<LedgerEntryDialog> dialog = m_dialog;
    // The fields keep what was typed between openings; only Cancel and a posted entry empty them.
    connect(m_dialog, &QDialog::finished, this, [this, dialog] {
        if (!dialog)
            return;
        m_cash = dialog->cashField()->text();
        m_card = dialog->cardField()->text();
        m_note = dialog->noteField()->text();
        // Only the current dialog is forgotten here; a newer one must stay known to the screen.
        if (m_dialog == dialog)
            m_dialog = nullptr;
        dialog->deleteLater();
    });
    connect(m_dialog, &LedgerEntryDialog::cancelled, this, [this, dialog] {
        if (!dialog)
            return;
        // The fields are emptied before reject, because reject triggers the finished handler,
        // which copies them into m_cash, m_card and m_note. The other way round, the cancelled
        // figures would come back at the next opening.
        dialog->cashField()->clear();
        dialog->cardField()->clear();
        dialog->noteField()->clear();
        dialog->reject();
    });
    connect(m_dialog, &LedgerEntryDialog::confirmed, this, [this, credit] { confirm(credit); });
    // Returns at once and leaves the event loop running; the results arrive through the handlers
    // connected above.
    m_dialog->open();
}

// Sets the flag that openEntryDialog, confirm and redraw read, together with the buttons that show
// it. The dialog is optional here, as it is gone by the time a posting ends.
void PartyLedgerScreen::showBusy(bool busy)
{
    m_posting = busy;
    m_add->setEnabled(!busy);
    m_withdraw->setEnabled(!busy);
    if (m_dialog)
        m_dialog->confirmButton()->setEnabled(!busy);
}

QCoro::Task<void> PartyLedgerScreen::confirm(bool credit)
{
    // One post at a time: a second press, or the other direction's dialog, waits for this one.
    if (m_posting)
        co_return;
    // Takes the figures from the open dialog; without one, the texts last stored are used.
    if (m_dialog) {
        m_cash = m_dialog->cashField()->text();
        m_card = m_dialog->cardField()->text();
        m_note = m_dialog->noteField()->text();
    }
    const double cash = convertToDouble(m_cash);
    const double card = convertToDouble(m_card);
    // The sum counts, so cash 0 with card 5 passes while two empty or zero fields do not. Written
    // as a negation, the test also refuses a sum that is not a number. The dialog stays open after
    // the message.
    if (!(cash + card > 0)) {
        toast(QStringLiteral("Please enter an amount"));
        co_return;
    }
    // Set before the first wait, so a second press cannot get past the check at the top, and
    // before redraw, which reads the flag to decide whether to hide the table.
    showBusy(true);
    // Accepting runs the finished handler, which stores the texts once more. They survive there
    // until the posting succeeds.
    if (m_dialog)
        m_dialog->accept();
    redraw();
    QPointer<PartyLedgerScreen> self(this);
    // The ids are copied before the wait, so the request does not depend on the page's members
    // while it runs.
    const QString staffId = m_staff ? m_staff->id : QString();
    const QString terminalId = m_terminal ? m_terminal->id : QString();
    try {
        const QString note = m_note;
        const bool customer = m_party == LedgerParty::customer;
        const QString partyId = m_partyId;
        // A wallet move is a posting, named by the wallet and the move, not by its figures: a lost answer is
        // resolved under its key, whatever is typed again meanwhile, so the wallet moves once.
        const QString identity = api::postingIdentity(
            {terminalId, customer ? QStringLiteral("customerLedger") : QStringLiteral("supplierLedger"), partyId,
             credit ? QStringLiteral("credit") : QStringLiteral("withdraw")});
        // The request lambda captures by reference, which holds because what it names are locals
        // in this coroutine's frame, alive until the wait below is over.
        QCoro::Task<ApiResponse> posting = api::postExactlyOnce(
            identity,
            [&] {
                return customer ? api::postCustomerLedger(partyId, credit, note, staffId, terminalId, cash, card)
                                : api::postSupplierLedger(partyId, credit, note, staffId, terminalId, cash, card);
            },
            [] { toast(api::answerLostText()); });
        const ApiResponse reply = co_await std::move(posting);
        // When the page was closed meanwhile, nothing is left to update and no message is shown.
        if (!self)
            co_return;
        // Only success empties the stored texts and marks the wallet as changed for the opener.
        // After a refusal or an exception they stay, so the next dialog opens with the same
        // figures.
        if (reply.isSuccess()) {
            toast(QStringLiteral("Wallet Updated Successfully"), 3, true);
            m_cash.clear();
            m_card.clear();
            m_note.clear();
            m_changed = true;
        } else {
            toast(reply.message);
        }
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        toast(errorMessage(error));
    }
    // The flag must fall before redraw, or a customer's table would stay hidden behind the
    // spinner. Success and failure both come through here, so the balance and entries are fetched
    // again in either case.
    showBusy(false);
    redraw();
}

} // namespace pos
