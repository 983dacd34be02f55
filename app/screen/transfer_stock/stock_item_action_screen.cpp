/*
 * Shows the ticked transfer items as form lines and sends one accept or cancel request for them.
 * The selection bloc holds the state: an edit or removal in the form goes to the bloc, whose
 * streams then call showRows() to rebuild the lines. The action button starts actionFlow(), which
 * validates the form, asks through the base class's confirm() and has send() build the request
 * from the bloc. After a taken request the flow clears the ticks, offers printing for an
 * acceptance whose reply could be read, and goes to the hub. Coroutines here check a QPointer
 * before touching the screen again after a wait.
 */
#include "screen/transfer_stock/stock_item_action_screen.h"

#include "model/condition_names.h"

#include "custom_alert_dialog/custom_alert_dialog.h"
#include "platform/dialog_wait.h"
#include "platform/platform_helpers.h"
#include "print/product_labels.h"
#include "print/purchase_receipts.h"
#include "print/receipt_frame.h"
#include "provider/authentication.h"
#include "util/api/posting.h"
#include "util/api/stock_api.h"
#include "util/input_validators/stock_transfer_input_validator.h"
#include "util/toast.h"
#include "widget/controls/line_icons.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStyle>
#include <QVBoxLayout>

#include <QCoroSignal>

#include "model/json.h"

namespace pos {

namespace {

const QColor kRed(0xE5, 0x39, 0x35);
const QColor kStockItemActionScreenGreen(0x4C, 0xAF, 0x50);

// False for both cancelSent and cancelReceived; code that must tell those two apart compares the
// action itself.
bool accepting(StockItemAction action)
{
    return action == StockItemAction::acceptReceived;
}

// Returns a copy, or a default StoreModel when there is no session or the session has no store, so
// callers need no null check.
StoreModel sessionStore(const ScreenContext &context)
{
    return context.session && context.session->store() ? *context.session->store() : StoreModel();
}

// Runs while the base class is still being constructed, before m_action and m_bloc are set, so it
// must work from its arguments alone.
TransferLinesForm *makeActionForm(StockItemAction action, const ScreenContext &context)
{
    TransferLinesForm::Validator validator;
    if (action == StockItemAction::cancelSent)
        validator = [](const QString &text, int stock) {
            return StockTransferInputValidator::availableQtyValidatorForSentStock(text, stock);
        };
    else
        validator = [accept = accepting(action)](const QString &text, int stock) {
            // Accepting and cancelling received stock share one validator; the captured flag tells
            // it which of the two applies.
            return StockTransferInputValidator::availableQtyValidatorForReceivedStock(text, accept, stock);
        };
    return new TransferLinesForm(sessionStore(context), QStringLiteral("Select product"),
                                 QStringLiteral("Select stocks to cancel."), kRed, std::move(validator));
}

// The accepted receipt's invoice or its labels; the print dialog stays open, so either may run many times. The
// receipt was taken on this till by the staff member signed in: a reply that leaves them out prints with these.
QCoro::Task<void> printBundle(bool invoice, SalesModelAPI bundle, StoreModel store,
                              std::optional<TerminalModel> terminal, std::optional<StaffModel> staff)
{
    // Both print calls dereference the terminal, so this check has to come first.
    if (!terminal) {
        toast(QStringLiteral("No terminal is linked, so nothing can be printed"));
        co_return;
    }
    // Only gaps are filled: a terminal or staff member named in the reply is kept.
    if (!bundle.terminal)
        bundle.terminal = *terminal;
    if (!bundle.staff && staff)
        bundle.staff = *staff;
    // The print buttons drop the returned task, so nobody awaits it and an exception leaving this
    // coroutine would go unseen. It is reported here instead.
    try {
        if (invoice)
            co_await printPurchaseInvoice(bundle, store, *terminal, PrintOccasion::checkout);
        else
            co_await printProductLabel(bundle, store, *terminal);
    } catch (const std::exception &error) {
        handleError(error);
    }
}

} // namespace

StockItemActionScreen::StockItemActionScreen(StockItemAction action, StockItemSelectionBloc &bloc,
                                             const ScreenContext &context, QWidget *parent)
    : StockTransferActionScreen(accepting(action) ? QStringLiteral("Accept stock transfer")
                                                  : QStringLiteral("Cancel stock transfer"),
                                sessionStore(context), context,
                                action == StockItemAction::cancelSent ? QStringLiteral("Cancel stock tranfer")
                                : accepting(action)                   ? QStringLiteral("Accept stock transfer")
                                                                      : QStringLiteral("Cancel stock transfer"),
                                accepting(action) ? QStringLiteral("Accepting...") : QStringLiteral("Cancelling..."),
                                accepting(action) ? getPrimaryColor() : kRed, makeActionForm(action, context), parent)
    , m_action(action)
    , m_bloc(bloc)
{
    // For cancelSent the label is never created and emptyText() stays null; showRows() touches it
    // only in its branch for the other two actions.
    if (m_action != StockItemAction::cancelSent) {
        m_emptyText = new QLabel(QStringLiteral("No items left to transfer"), this);
        m_emptyText->setObjectName(QStringLiteral("noItemsLeft"));
        m_emptyText->setAlignment(Qt::AlignCenter);
        m_emptyText->hide();
        // Index 0 places the text above the stores card that the base class has already added to
        // the body.
        body()->insertWidget(0, m_emptyText, 1);
    }
    // Either stream leads to a full rebuild of the rows. One removal publishes the selection and
    // then the quantities, so showRows() can run twice for it and must be harmless to repeat.
    QPointer<StockItemActionScreen> self(this);
    follow(m_bloc.selectedStocks(), this, [self](const StockItemSelection &) {
        if (self)
            self->showRows();
    });
    follow(m_bloc.skuAndQtyController(), this, [self](const TransferQuantityMap &) {
        if (self)
            self->showRows();
    });
    // Fills the screen from what the bloc holds now; a stream without a value counts as an empty
    // map.
    showRows();
    // An edit for an item that is no longer ticked is dropped. Passing it on could make
    // changeQtyInController() insert a quantity entry for a line that is not shown.
    connect(form(), &TransferLinesForm::quantityEdited, this, [this](const QString &id, int quantity) {
        if (!m_bloc.selectedStocks().hasValue())
            return;
        if (const StockTransferItemModel *item = m_bloc.selectedStocks().value().find(id))
            m_bloc.changeQtyInController(quantity, id, *item);
    });
    connect(form(), &TransferLinesForm::removeRequested, this,
            [this](const QString &id) { m_bloc.removeFromList(id); });
}

// Rebuilds the store details and all form rows from copies of the two maps, joined by item id. The
// selection decides which rows exist and in what order; a quantity entry without a ticked item
// shows nothing.
void StockItemActionScreen::showRows()
{
    const StockItemSelection selection =
        m_bloc.selectedStocks().hasValue() ? m_bloc.selectedStocks().value() : StockItemSelection();
    const TransferQuantityMap quantities =
        m_bloc.skuAndQtyController().hasValue() ? m_bloc.skuAndQtyController().value() : TransferQuantityMap();
    // The first ticked item supplies the stores for the whole screen; the other items' stores are
    // not compared with it.
    const StockTransferItemModel *first = selection.isEmpty() ? nullptr : &selection.entries().first().second;
    if (m_action == StockItemAction::cancelSent) {
        // When cancelling sent items the origin is this screen's own store, so it shows even with
        // nothing ticked; the destination is then blank.
        origin()->setStore(store());
        destination()->setStore(first ? std::optional<StoreModel>(first->toStore) : std::nullopt);
    } else {
        origin()->setStore(first ? std::optional<StoreModel>(first->fromStore) : std::nullopt);
        destination()->setStore(first ? std::optional<StoreModel>(first->toStore) : std::nullopt);
        // A stream that has not published yet does not count as empty, so the form stays visible
        // until a selection is known to hold nothing.
        const bool empty = m_bloc.selectedStocks().hasValue() && selection.isEmpty();
        m_emptyText->setVisible(empty);
        // The parent of origin() is the card around both stores, so hiding it hides origin,
        // destination and the rule between them together.
        for (QWidget *part : {static_cast<QWidget *>(form()), origin()->parentWidget()})
            part->setVisible(!empty);
    }
    QList<TransferFormRow> rows;
    rows.reserve(selection.size());
    for (const auto &[id, item] : selection) {
        // An id without an entry yields a default entry, so the row is still shown.
        const TransferQuantityEntry entry = quantities.value(id);
        TransferFormRow row;
        row.key = id;
        row.name = item.name;
        row.condition = conditionName(item.condition);
        row.image = item.image;
        row.sku = item.fromSku;
        row.costPrice = item.costPrice;
        // The bound comes from the ticked item and the text from the quantity entry: an item with
        // 5 left to transfer that was just ticked gives stock 5 and quantity "1".
        row.stock = item.quantityToTransfer;
        row.quantity = entry.controller;
        rows.append(std::move(row));
    }
    form()->setRows(rows);
}

void StockItemActionScreen::onAction()
{
    actionFlow();
}

// Builds the request lines from the bloc, not from the form's widgets, so an edit counts once it
// has reached the bloc. With two ticked items, quantities 1 and 3, an acceptance gives two objects
// in selection order with quantityToAccept 1 and 3.
Json StockItemActionScreen::items() const
{
    const StockItemSelection selection =
        m_bloc.selectedStocks().hasValue() ? m_bloc.selectedStocks().value() : StockItemSelection();
    const TransferQuantityMap quantities =
        m_bloc.skuAndQtyController().hasValue() ? m_bloc.skuAndQtyController().value() : TransferQuantityMap();
    Json list = Json::array();
    for (const auto &[id, item] : selection) {
        Json entry = Json::object();
        const int quantity = quantityOf(quantities.value(id).controller);
        if (accepting(m_action)) {
            entry["stockTransferItemId"] = id.toStdString();
            entry["quantityToAccept"] = quantity;
        } else {
            // The transfer item's id, not its transfer's.
            entry["stockTransferId"] = id.toStdString();
            entry["quantityToCancel"] = quantity;
        }
        list.push_back(std::move(entry));
    }
    return list;
}

// Runs one press of the action button from validation to leaving the screen. Each early return
// leaves the ticks as they are, so the user can correct something and press again.
QCoro::Task<void> StockItemActionScreen::actionFlow()
{
    QPointer<StockItemActionScreen> self(this);
    if (!form()->validateAll())
        co_return;
    TransferConfirmation question;
    if (accepting(m_action)) {
        question = {QStringLiteral("Confirm acceptance"),
                    QStringLiteral("Are you sure you want to accept the stock transfer?"),
                    kStockItemActionScreenGreen,
                    style()->standardIcon(QStyle::SP_DialogApplyButton),
                    QStringLiteral("Yes, Accept"),
                    QStringLiteral("Accepting..."),
                    nullptr};
    } else {
        // Starts with the reason typed in an earlier confirmation. Each change is copied to
        // m_reason, which send() reads, so the request does not depend on this editor still
        // existing.
        auto *reason = new QPlainTextEdit(m_reason);
        reason->setObjectName(QStringLiteral("cancelReason"));
        reason->setPlaceholderText(QStringLiteral("Cancel reason"));
        // Room for three text lines plus 16 pixels: with a line spacing of 17 the editor is 67
        // pixels high.
        reason->setFixedHeight(reason->fontMetrics().lineSpacing() * 3 + 16);
        connect(reason, &QPlainTextEdit::textChanged, this, [this, reason] { m_reason = reason->toPlainText(); });
        question = {QStringLiteral("Confirm cancellation"),
                    QStringLiteral("Are you sure you want to cancel the stock transfer?"),
                    kRed,
                    style()->standardIcon(QStyle::SP_DialogCloseButton),
                    QStringLiteral("Yes, Cancel"),
                    QStringLiteral("Cancelling..."),
                    reason};
    }
    // Forgets any earlier reply. If this acceptance succeeds but its reply cannot be read,
    // m_accepted stays empty and the print offer is skipped.
    m_accepted.reset();
    // A named operation: GCC 12 destroys a temporary of a co_await's full expression twice.
    std::function<QCoro::Task<bool>()> send = [self]() -> QCoro::Task<bool> {
        // The function runs later, on the confirm button's press, so it checks the screen by
        // itself.
        if (!self)
            co_return false;
        const bool taken = co_await self->send();
        co_return taken;
    };
    const std::optional<bool> outcome = co_await confirm(question, send);
    // No value means the dialog closed without a finished request, and false means it was refused
    // or failed; both keep the selection. The check of self comes first because the lines below
    // use members.
    if (!self || !outcome || !*outcome)
        co_return;
    // Cleared before the print offer, so closing that dialog in any way cannot bring back ticks
    // for stock already accepted.
    m_bloc.clearSelectedStock();
    if (accepting(m_action) && m_accepted) {
        const SalesModelAPI bundle = *m_accepted;
        co_await _printAlert(bundle);
        // The screen may have been destroyed while the print dialog was open.
        if (!self)
            co_return;
    }
    goToHub();
}

// Checks the session, sends the request and reports the result as a toast. True means that the
// server took the request, even if its reply could not be turned into a receipt; false keeps the
// ticks in actionFlow().
QCoro::Task<bool> StockItemActionScreen::send()
{
    const AuthenticationProvider *session = context().session;
    // Said, not swallowed: the confirmation closes with the ticks kept.
    if (!session || !session->staff()) {
        toast(QStringLiteral("No staff member is logged in to this terminal"));
        co_return false;
    }
    if (accepting(m_action) && !session->terminal()) {
        toast(QStringLiteral("Please login to a terminal to accept the stock transfer !"));
        co_return false;
    }
    // Staff, lines and terminal are copied before the first wait, so a change of session or
    // selection during the request does not alter what is sent.
    const StaffModel staff = *session->staff();
    const Json list = items();
    if (accepting(m_action)) {
        const TerminalModel terminal = *session->terminal();
        // From the wait onwards the acceptance path reaches the screen only through this pointer,
        // as the screen may close before the answer arrives.
        QPointer<StockItemActionScreen> self(this);
        // The identity combines the terminal's id, a fixed action name and a digest of the lines,
        // so changing a quantity changes the digest's input. The request lambda captures by
        // reference: list, staff and terminal must remain locals of this coroutine, whose frame
        // keeps them alive until the wait ends.
        QCoro::Task<ApiResponse> posting = api::postExactlyOnce(
            api::postingIdentity({terminal.id, QStringLiteral("transferAccept"), api::postingDigest(list)}),
            [&] { return api::putAcceptStockTransfer(list, staff, terminal); }, [] { toast(api::answerLostText()); });
        const ApiResponse response = co_await std::move(posting);
        if (!response.isSuccess()) {
            toast(response.message);
            co_return false;
        }
        toast(QStringLiteral("stock transfer accepted successfully"), 3, true);
        try {
            SalesModelAPI bundle = SalesModelAPI::fromValue(response.data);
            if (self)
                self->m_accepted = std::move(bundle);
        } catch (const std::exception &error) {
            // Accepted all the same: only the print offer is lost.
            handleError(error);
        }
        co_return true;
    }
    // Copied so that the request owns its text while the coroutine is suspended.
    const QString reason = m_reason;
    // Both cancelling actions come through here with the same request; unlike accepting, they need
    // no terminal.
    const ApiResponse response = co_await api::putcancelStockTransfer(reason, list, staff);
    if (!response.isSuccess()) {
        toast(response.message);
        co_return false;
    }
    toast(QStringLiteral("stock transfer cancelled successfully"), 3, true);
    co_return true;
}

// Offers printing of the accepted receipt and returns once the dialog has closed. The bundle is
// taken by value because the coroutine outlives the call that started it.
QCoro::Task<void> StockItemActionScreen::_printAlert(SalesModelAPI bundle)
{
    QPointer<StockItemActionScreen> self(this);
    const AuthenticationProvider *session = context().session;
    // Taken once for the whole dialog, so repeated prints use the terminal and staff of this
    // moment.
    const std::optional<TerminalModel> terminal = session ? session->terminal() : std::nullopt;
    const std::optional<StaffModel> staff = session ? session->staff() : std::nullopt;
    const StoreModel shop = store();
    // The cancel button's callback is made before the dialog exists, so it receives this shared
    // holder, which is filled in further down. The QPointer inside turns null if the dialog is
    // destroyed.
    auto holder = std::make_shared<QPointer<CustomAlertDialog>>();
    // Captures copies and not the screen, so a print still running does not depend on the screen
    // or the dialog. The task is not awaited, which leaves the dialog usable meanwhile.
    const std::function<void()> printInvoice = [bundle, shop, terminal, staff] {
        printBundle(true, bundle, shop, terminal, staff);
    };
    const std::function<void()> printLabels = [bundle, shop, terminal, staff] {
        printBundle(false, bundle, shop, terminal, staff);
    };
    CustomAlertDialogButtons buttons{
        std::make_shared<CancelAlertDialogButton>([holder] {
            if (*holder)
                (*holder)->closeWithoutValue();
        }),
        std::make_shared<AlertDialogCustomButton>(QStringLiteral("Print Invoice"), printInvoice,
                                                  lineIcon(LineIcon::print, Qt::white), getPrimaryColor()),
        std::make_shared<AlertDialogCustomButton>(QStringLiteral("Print label"), printLabels,
                                                  lineIcon(LineIcon::print, Qt::white), getPrimaryColor()),
    };
    auto *dialog = new CustomAlertDialog(std::move(buttons), QStringLiteral("Transfer completed"),
                                         QStringLiteral("Transfer completed successfully, You can print label"),
                                         nullptr, kStockItemActionScreenGreen,
                                         style()->standardIcon(QStyle::SP_DialogApplyButton), {}, false, this);
    dialog->setObjectName(QStringLiteral("transferPrintDialog"));
    dialog->closeWith(this);
    *holder = dialog;
    m_printDialog = dialog;
    // The dialog is a child of this screen and may be deleted along with it during the wait; the
    // pointer prevents a second deletion.
    QPointer<CustomAlertDialog> guarded(dialog);
    co_await openDialogAndWait(dialog);
    if (guarded)
        guarded->deleteLater();
}

} // namespace pos
