/*
 * A dialog that cancels all or part of a buyback purchase. The constructor builds the widgets and
 * starts lookUp, which fetches the invoice and turns what is left of its lines into m_items;
 * showItems then makes one row per item. Ticks are stored in m_items and stepper counts in
 * m_counts, and chosenEntries joins both into the request. The cancel button opens a question
 * whose "Yes" runs confirm, which posts the request and closes both dialogs on success. The dialog
 * can be deleted while a request is running, so both coroutines check for that before touching it
 * again.
 */
#include "screen/buyback_purchase_reports/buyback_purchase_cancel_alert_dialog.h"

#include "model/json.h"
#include "model/sales_model_api.h"
#include "model/whole_number.h"
#include "platform/platform_helpers.h"
#include "route/loading_widget.h"
#include "util/api/invoice_api.h"
#include "util/api/posting.h"
#include "util/toast.h"
#include "widget/busy_indicator.h"
#include "widget/cart_action_buttons/cart_action_icons.h"
#include "widget/controls/audio_feedback.h"
#include "widget/returns/return_dispatch.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>

namespace pos {

namespace {

const QColor kRed900(0xB7, 0x1C, 0x1C);

QFrame *rowDivider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: #e0e0e0;"));
    return line;
}

} // namespace

BuyBackPurchaseCancelAlertDialog::BuyBackPurchaseCancelAlertDialog(BuyBackPurchaseCancelInputs inputs, QWidget *parent)
    : QDialog(parent)
    , m_inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("buyBackPurchaseCancelAlertDialog"));
    // Closing deletes the dialog, which is why lookUp and confirm hold a guarded pointer to it
    // across their waits.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setWindowTitle(QStringLiteral("Cancel BuyBack Purchase"));
    // Four fifths of the parent's window: over 1500 x 1000 the dialog is 1200 x 800. Without a
    // parent it takes a fixed size.
    if (QWidget *over = parent ? parent->window() : nullptr)
        resize(over->width() * 8 / 10, over->height() * 8 / 10);
    else
        resize(960, 640);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);

    auto *header = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("Cancel BuyBack Purchase"), this);
    title->setObjectName(QStringLiteral("cancelDialogTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 18px;"));
    header->addWidget(title, 1);
    m_cancelPurchase = new QPushButton(cancelledCircleIcon(Qt::white), QStringLiteral("Cancel BuyBack Purchase"), this);
    m_cancelPurchase->setObjectName(QStringLiteral("cancelBuyBackPurchase"));
    m_cancelPurchase->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; "
                                                   "padding: 8px 14px; font-weight: 600; }")
                                        .arg(kRed900.name()));
    connect(m_cancelPurchase, &QPushButton::clicked, this, [this] { askToCancel(); });
    header->addWidget(m_cancelPurchase);
    column->addLayout(header);

    auto *border = new QFrame(this);
    border->setObjectName(QStringLiteral("cancelItemsArea"));
    border->setStyleSheet(QStringLiteral("QFrame#cancelItemsArea { border: 1px solid #bdbdbd; }"));
    auto *borderLayout = new QVBoxLayout(border);
    // The order of the pages matters: 0 busy, 1 placeholder, 2 rows. The busy page is current from
    // the start, and showItems picks the rows by their number.
    m_area = new QStackedWidget(border);
    m_area->addWidget(new LoadingWidget(m_area));
    m_placeholder = new QLabel(m_area);
    m_placeholder->setObjectName(QStringLiteral("cancelPlaceholder"));
    m_placeholder->setAlignment(Qt::AlignCenter);
    m_area->addWidget(m_placeholder);
    auto *scroll = new QScrollArea(m_area);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_rows = new QWidget(scroll);
    m_rowsLayout = new QVBoxLayout(m_rows);
    scroll->setWidget(m_rows);
    m_area->addWidget(scroll);
    borderLayout->addWidget(m_area);
    column->addWidget(border, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    m_exit = new QPushButton(QStringLiteral("Exit"), this);
    m_exit->setObjectName(QStringLiteral("exitCancelDialog"));
    m_exit->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border: none; padding: 8px 18px; }")
            .arg(getPrimaryColor().name()));
    // Rejecting ends the dialog the same way as closing it, so it is deleted here too.
    connect(m_exit, &QPushButton::clicked, this, &QDialog::reject);
    bottom->addWidget(m_exit);
    column->addLayout(bottom);

    // Must stay last: the coroutine starts running at once, up to its first wait, and works on the
    // widgets made above. Nobody waits for its result, so it reports its own errors.
    lookUp();
}

// Empty unless the placeholder is the page on show, so an old text is not reported while the busy
// page or the rows are visible.
QString BuyBackPurchaseCancelAlertDialog::placeholderText() const
{
    return m_area->currentWidget() == m_placeholder ? m_placeholder->text() : QString();
}

QCoro::Task<void> BuyBackPurchaseCancelAlertDialog::lookUp()
{
    // Becomes null when the dialog is deleted during the request; after the wait it is tested
    // before any member is used.
    QPointer<BuyBackPurchaseCancelAlertDialog> self(this);
    const int number = m_inputs.invoice.number;
    const QString storeId = m_inputs.store.id;
    try {
        const ApiResponse response = co_await api::getInvoiceByNumber(number, storeId);
        if (!self)
            co_return;
        // A refused request and a thrown error show the same placeholder, but only the thrown one
        // adds a toast.
        if (!response.isSuccess()) {
            m_placeholder->setText(QStringLiteral("No product found"));
            m_area->setCurrentWidget(m_placeholder);
            co_return;
        }
        const SalesModelAPI bundle = SalesModelAPI::fromValue(response.data);
        // Without lines the busy page stays: there is nothing to build the rows from.
        if (bundle.purchases.isEmpty() || !m_notYetBuilt)
            co_return;
        // A line with serial numbers left gives one item per serial, a line with just a quantity
        // left gives one item for all of it, and a line with neither gives none. Two serials left
        // make two rows of quantity 1 under the same purchase id; a quantity of 3 left makes one
        // row.
        for (const PurchaseModel &line : bundle.purchases) {
            const QString id = line.id.value_or(QString());
            if (!line.buyBackSerialNumberRemaining.isEmpty()) {
                for (const QString &serial : line.buyBackSerialNumberRemaining) {
                    BuybackPurchaseCancelItemModel item;
                    item.id = id;
                    item.name = line.name;
                    item.sn = serial;
                    item.enableSerialNumber = true;
                    item.quantity = 1;
                    m_items.append(item);
                }
            } else if (line.buyBackQuantityRemaining > 0) {
                BuybackPurchaseCancelItemModel item;
                item.id = id;
                item.name = line.name;
                item.sn = QString();
                item.enableSerialNumber = false;
                // This becomes both the quantity shown in the row and the upper limit of its
                // stepper.
                item.quantity = wholeIntOf(line.buyBackQuantityRemaining);
                m_items.append(item);
            }
            // Set even for a line with nothing left to cancel. confirm tests just whether it holds
            // a value, as the sign that the lookup brought lines.
            m_lastLoaded = line;
        }
        // Cleared before the rows are made, so the items cannot be added a second time.
        m_notYetBuilt = false;
        showItems();
    } catch (const std::exception &error) {
        // The error may arrive after the wait, when the dialog can already be gone.
        if (!self)
            co_return;
        m_placeholder->setText(QStringLiteral("No product found"));
        m_area->setCurrentWidget(m_placeholder);
        toast(errorMessage(error));
    }
}

// Called once, after lookUp has filled m_items. No items means the lines were found but nothing of
// them is left.
void BuyBackPurchaseCancelAlertDialog::showItems()
{
    if (m_items.isEmpty()) {
        m_placeholder->setText(QStringLiteral("No item left to cancel."));
        m_area->setCurrentWidget(m_placeholder);
        return;
    }
    for (int i = 0; i < m_items.size(); ++i) {
        const BuybackPurchaseCancelItemModel &item = m_items.at(i);
        if (i > 0)
            m_rowsLayout->addWidget(rowDivider(m_rows));
        auto *row = new QWidget(m_rows);
        row->setObjectName(item.enableSerialNumber ? QStringLiteral("serialCancelRow")
                                                   : QStringLiteral("countCancelRow"));
        row->setProperty("purchaseId", item.id);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(8, 4, 8, 4);
        if (item.enableSerialNumber) {
            auto *tick = new QCheckBox(row);
            tick->setObjectName(QStringLiteral("cancelTick"));
            // The row remembers its position in m_items, which holds because this code adds or
            // removes no items after the rows are built.
            connect(tick, &QCheckBox::toggled, this, [this, i](bool on) { setSelected(i, on); });
            line->addWidget(tick);
        }
        auto *texts = new QVBoxLayout;
        auto *name = new QLabel(item.name, row);
        name->setObjectName(QStringLiteral("cancelItemName"));
        name->setStyleSheet(QStringLiteral("font-weight: 600;"));
        texts->addWidget(name);
        auto *subtitle =
            new QLabel(item.enableSerialNumber ? QStringLiteral("SN: ") + item.sn.value_or(QString())
                                               : QStringLiteral("Quantity: ") + QString::number(item.quantity),
                       row);
        subtitle->setObjectName(QStringLiteral("cancelItemSubtitle"));
        texts->addWidget(subtitle);
        line->addLayout(texts, 1);
        // Serial rows are chosen by their tick, so only rows with a quantity get a stepper.
        if (!item.enableSerialNumber)
            line->addWidget(_quantityToCancelWidget(item, row));
        m_rowsLayout->addWidget(row);
    }
    // Takes up the spare height, so a few rows stay together at the top.
    m_rowsLayout->addStretch(1);
    m_area->setCurrentIndex(2);
}

QWidget *BuyBackPurchaseCancelAlertDialog::_quantityToCancelWidget(const BuybackPurchaseCancelItemModel &item,
                                                                   QWidget *parent)
{
    auto *stepper = new QWidget(parent);
    stepper->setObjectName(QStringLiteral("quantityToCancel"));
    auto *row = new QHBoxLayout(stepper);
    row->setContentsMargins(0, 0, 0, 0);
    // The buttons keep a copy of the id, because `item` is a reference and they are pressed long
    // after this call.
    const QString id = item.id;
    auto *count = new QLabel(QString::number(countToCancel(id)), stepper);
    count->setObjectName(QStringLiteral("countToCancel"));
    count->setMinimumWidth(28);
    count->setAlignment(Qt::AlignCenter);
    QPointer<QLabel> shown(count);
    // After a press the label is read back from countToCancel, so it shows the limited count:
    // pressing minus at 0 still shows 0.
    auto *minus = new CartAudioFeedbackFloatingActionButton(
        [this, id, shown] {
            decrease(id);
            if (shown)
                shown->setText(QString::number(countToCancel(id)));
        },
        cartActionIcon(CartActionIcon::remove, Qt::white), stepper);
    minus->setObjectName(QStringLiteral("decreaseCount"));
    auto *plus = new CartAudioFeedbackFloatingActionButton(
        [this, id, shown] {
            increase(id);
            if (shown)
                shown->setText(QString::number(countToCancel(id)));
        },
        cartActionIcon(CartActionIcon::add, Qt::white), stepper);
    plus->setObjectName(QStringLiteral("increaseCount"));
    row->addWidget(minus);
    row->addWidget(count);
    row->addWidget(plus);
    return stepper;
}

// Ignores a position outside the list and rows that go by quantity, whose choice is the count in
// m_counts.
void BuyBackPurchaseCancelAlertDialog::setSelected(int item, bool selected)
{
    if (item >= 0 && item < m_items.size() && m_items.at(item).enableSerialNumber)
        m_items[item].selected = selected;
}

// Finds the limit in the item with this id. With a quantity of 2 the count goes 0, 1, 2 and then
// stays; an id that matches no quantity item changes nothing.
void BuyBackPurchaseCancelAlertDialog::increase(const QString &purchaseId)
{
    for (const BuybackPurchaseCancelItemModel &item : m_items) {
        if (item.id == purchaseId && !item.enableSerialNumber) {
            if (countToCancel(purchaseId) < item.quantity)
                m_counts[purchaseId] = countToCancel(purchaseId) + 1;
            return;
        }
    }
}

// Needs no look at the items, since the lower limit is 0 for all of them.
void BuyBackPurchaseCancelAlertDialog::decrease(const QString &purchaseId)
{
    if (countToCancel(purchaseId) > 0)
        m_counts[purchaseId] = countToCancel(purchaseId) - 1;
}

// Builds one entry per purchase id, in the order of the items. With serials S1 and S2 of purchase
// A ticked and a count of 2 for purchase B, the result is A with [S1, S2] and no count, then B
// with no serials and count 2.
QList<api::BuyBackCancelEntry> BuyBackPurchaseCancelAlertDialog::chosenEntries() const
{
    QList<api::BuyBackCancelEntry> entries;
    // Maps a purchase id to its position in `entries`, so further serials of the same purchase
    // join the entry already made.
    QHash<QString, qsizetype> at;
    for (const BuybackPurchaseCancelItemModel &item : m_items) {
        if (item.enableSerialNumber) {
            if (!item.selected)
                continue;
            if (!at.contains(item.id)) {
                at.insert(item.id, entries.size());
                // Serial entries leave the count unset; quantity entries carry a count and an
                // empty serial list.
                entries.append({item.id, {}, std::nullopt});
            }
            entries[at.value(item.id)].serialNumbers.append(item.sn.value_or(QString()));
        } else {
            // A count of 0 cancels nothing and is not sent.
            const int count = countToCancel(item.id);
            if (count <= 0)
                continue;
            if (!at.contains(item.id)) {
                at.insert(item.id, entries.size());
                entries.append({item.id, {}, count});
            } else {
                // Counts are kept per purchase id, so a second quantity item with the same id
                // reads the same number. Replacing the entry keeps that number from being counted
                // twice.
                entries[at.value(item.id)] = {item.id, {}, count};
            }
        }
    }
    return entries;
}

// Opens the question and returns at once; the answer comes through the buttons. Nothing is checked
// here, so confirm has to handle an empty selection.
void BuyBackPurchaseCancelAlertDialog::askToCancel()
{
    try {
        auto *question = new QDialog(this);
        question->setObjectName(QStringLiteral("cancelBuyBackConfirmation"));
        question->setAttribute(Qt::WA_DeleteOnClose);
        // Blocks the dialog behind it, so the selection cannot change while the question is open.
        question->setModal(true);
        question->setWindowTitle(QStringLiteral("Cancel BuyBack Purchase"));
        auto *column = new QVBoxLayout(question);
        auto *title = new QLabel(QStringLiteral("Cancel BuyBack Purchase"), question);
        title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px;"));
        column->addWidget(title);
        column->addWidget(new QLabel(QStringLiteral("Are you sure you want to cancel selected buybacks ?"), question));
        auto *actions = new QHBoxLayout;
        actions->addStretch(1);
        auto *no = new QPushButton(QStringLiteral("No"), question);
        no->setObjectName(QStringLiteral("confirmNo"));
        no->setFlat(true);
        connect(no, &QPushButton::clicked, question, &QDialog::reject);
        actions->addWidget(no);
        // "Yes" and the busy indicator share one place, so showBusy can swap them without moving
        // the other widgets.
        auto *yesPlace = new QStackedWidget(question);
        auto *yes = new QPushButton(QStringLiteral("Yes"), yesPlace);
        yes->setObjectName(QStringLiteral("confirmYes"));
        yes->setFlat(true);
        yes->setStyleSheet(QStringLiteral("QPushButton { color: #b00020; font-weight: bold; }"));
        // Does not close the question: confirm closes it on success, and after a failure it stays
        // open for another try.
        connect(yes, &QPushButton::clicked, this, [this] { confirm(); });
        yesPlace->addWidget(yes);
        auto *busy = new BusyIndicator(24, QColor(), yesPlace);
        busy->setObjectName(QStringLiteral("confirmBusy"));
        yesPlace->addWidget(busy);
        // "No" can close the question while a request is still running; a question opened again
        // then starts with the busy indicator instead of a "Yes" that would be ignored.
        yesPlace->setCurrentIndex(m_busy ? 1 : 0);
        // Sized to the button, but at least 40 x 32, so the 24 pixel indicator fits.
        yesPlace->setFixedSize(yes->sizeHint().expandedTo(QSize(40, 32)));
        actions->addWidget(yesPlace);
        column->addLayout(actions);
        m_confirmation = question;
        m_yesPlace = yesPlace;
        question->show();
    } catch (const std::exception &error) {
        handleError(error);
    }
}

// Shows the current m_busy, so callers change the flag first. Does nothing when there is no
// question to update.
void BuyBackPurchaseCancelAlertDialog::showBusy()
{
    if (m_yesPlace)
        m_yesPlace->setCurrentIndex(m_busy ? 1 : 0);
}

QCoro::Task<void> BuyBackPurchaseCancelAlertDialog::confirm()
{
    // A second click while a request runs is dropped here. Each way out below that still has the
    // dialog must clear m_busy and call showBusy, or "Yes" stays blocked.
    if (m_busy)
        co_return;
    m_busy = true;
    showBusy();
    // True while the lookup is still running, and after it failed or brought no lines.
    if (!m_lastLoaded) {
        toast(QStringLiteral("Please go back and try again!"));
        m_busy = false;
        showBusy();
        co_return;
    }
    // Taken once, before the wait. The request below captures this list and the two ids by
    // reference; they live in the coroutine's frame, so they stay valid even if the dialog is
    // deleted.
    const QList<api::BuyBackCancelEntry> entries = chosenEntries();
    if (entries.isEmpty()) {
        toast(QStringLiteral("Please select the items to cancel"));
        m_busy = false;
        showBusy();
        co_return;
    }
    QPointer<BuyBackPurchaseCancelAlertDialog> self(this);
    const QString staffId = m_inputs.staff.id;
    const QString terminalId = m_inputs.terminal.id;
    try {
        // A cancel pays the pledge's money back and takes its units out of stock: a posting, named by the pledge,
        // so that a lost answer is resolved under its key and the pledge is cancelled once.
        QCoro::Task<ApiResponse> posting = api::postExactlyOnce(
            api::postingIdentity({terminalId, QStringLiteral("buybackCancel"), m_inputs.invoice.id}),
            [&] { return api::putBuyBackPurchaseCancel(entries, staffId, terminalId); },
            [] { toast(api::answerLostText()); });
        const ApiResponse response = co_await std::move(posting);
        // From here on members are used, so the dialog must still exist.
        if (!self)
            co_return;
        m_busy = false;
        showBusy();
        if (response.isSuccess()) {
            toast(QStringLiteral("Buyback Purchase Cancelled Successfully"), true);
            // The question is a child of this dialog, so it is closed before its parent goes.
            if (m_confirmation)
                m_confirmation->close();
            close();
        } else {
            // A refusal leaves the question open and the selection untouched.
            toast(response.message);
        }
    } catch (const std::exception &error) {
        // The same check as after the wait, since an error also resumes the coroutine later.
        if (!self)
            co_return;
        m_busy = false;
        showBusy();
        toast(errorMessage(error));
    }
}

} // namespace pos
