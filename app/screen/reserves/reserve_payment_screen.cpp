/*
 * Takes the payment of open reserves, for one invoice or for several together, on a shared page.
 * The layout class owns the widgets and the map of payment method to amount; addPayment and
 * removeEntry change the map and call refresh, which redraws totals, chips and locks from it. Pay
 * runs through pay, a confirmation when a card is used, and _pay, which shows the busy page and
 * awaits the subclass's settle. The single screen posts once and afterwards retries just the
 * read-back; the bulk screen posts each invoice separately and keeps the refused ones for another
 * try.
 */
#include "screen/reserves/reserve_payment_screen.h"

#include "bloc/cart_bloc.h"
#include "custom_alert_dialog/custom_alert_dialog.h"
#include "model/json.h"
#include "model/payment_methord_model.h"
#include "platform/document_database.h"
#include "platform/live_query.h"
#include "platform/platform_helpers.h"
#include "print/open_drawer.h"
#include "print/printer_transport.h"
#include "print/purchase_receipts.h"
#include "print/receipt_frame.h"
#include "print/sales_receipts.h"
#include "provider/authentication.h"
#include "route/app_router.h"
#include "route/navigator.h"
#include "route/route_paths.h"
#include "util/api/invoice_api.h"
#include "util/api/posting.h"
#include "util/helper.h"
#include "util/money.h"
#include "util/regx.h"
#include "util/toast.h"
#include "widget/app_theme.h"
#include "widget/busy_spinner.h"
#include "widget/cart_action_buttons/cart_action_icons.h"
#include "widget/controls/digit_keys.h"
#include "widget/controls/drop_down_widget.h"
#include "widget/controls/line_icons.h"
#include "widget/discount_and_fees/discount_and_fee_calculator_ui.h"
#include "widget/payment/payment_icons.h"
#include "widget/payment/payment_shared.h"

#include <QComboBox>
#include <QCoroSignal>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QResizeEvent>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <stdexcept>

namespace pos {

namespace {

// A refusal of Pay, shown as its text.
struct Refusal : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// The missing reference is refused in _pay for both screens, the missing entry by the single
// screen's settle and the inexact total by the bulk screen's.
const QString kNeedsReference = QStringLiteral("Please provide reference before settling due !");
const QString kNeedsEntry = QStringLiteral("Please add an amount");
const QString kNotExact =
    QStringLiteral("Provide exact total amount to settle due in bulk, no change should be present !");

QLabel *boldValue(QWidget *parent, const QString &objectName)
{
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont font = label->font();
    font.setBold(true);
    font.setPixelSize(28);
    label->setFont(font);
    return label;
}

QLineEdit *labelledField(QWidget *parent, const QString &objectName, const QString &placeholder)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(objectName);
    field->setPlaceholderText(placeholder);
    field->setMinimumHeight(44);
    return field;
}

// Takes a control out of the page at once and deletes it once the event that may be running in it is over.
void retire(QWidget *widget)
{
    widget->hide();
    // The widget lives on until the event loop deletes it, so its names are cleared: a findChild
    // by name in the meantime would otherwise still return the old control.
    widget->setObjectName(QString());
    for (QObject *child : widget->findChildren<QObject *>())
        child->setObjectName(QString());
    widget->deleteLater();
}

} // namespace

QStringList reservePaymentMethods(const QStringList &names, ReserveType reserveType)
{
    // The payment screen's rule: a purchase is offered no card method.
    return offeredPaymentMethods(names, reserveType == ReserveType::purchase ? CartType::purchase : CartType::sales,
                                 false, std::nullopt);
}

// The word goes into the busy text, for example "Settling sales due..." on the single screen and
// "Settling sales dues..." on the bulk one.
QString reserveTypeName(ReserveType reserveType)
{
    return reserveType == ReserveType::sales ? QStringLiteral("sales") : QStringLiteral("purchase");
}

// ---- shared layout ----

ReservePaymentLayout::ReservePaymentLayout(ReserveType reserveType, const ScreenContext &context, QString busyText,
                                           QWidget *parent)
    : QWidget(parent)
    , m_context(&context)
    , m_reserveType(reserveType)
    , m_busyText(std::move(busyText))
{
    // Read once, for formatting: decimals() and priceText() use this store, while the settle
    // methods ask the session again. Without one, amounts are written with no decimals.
    if (m_context->session)
        m_store = m_context->session->store();
}

ReservePaymentLayout::~ReservePaymentLayout()
{
    // The dialog goes with the screen (closeWith); its closing must not reach this screen any more.
    if (m_dialog)
        m_dialog->disconnect(this);
}

// Shows the dialog that follows a booked payment, with a "Change Due" line when change is above 0.
// It does not close the screen itself: afterClose has to, and it runs when the dialog finishes,
// whichever way that happens.
void ReservePaymentLayout::openPaymentAdded(double change, std::function<void()> afterClose)
{
    QPointer<ReservePaymentLayout> self(this);
    // The button callbacks are created before the dialog exists. They share this pointer, which is
    // filled in once the dialog has been made.
    auto holder = std::make_shared<QPointer<CustomAlertDialog>>();
    CustomAlertDialogButtons buttons;
    buttons.push_back(std::make_shared<CancelAlertDialogButton>([holder] {
        if (*holder)
            (*holder)->closeWithoutValue();
    }));
    buttons.push_back(std::make_shared<AlertDialogCustomButton>(
        QStringLiteral("Print Invoice"),
        [self] {
            if (self)
                self->printInvoices();
        },
        lineIcon(LineIcon::print, Qt::white), getPrimaryColor()));
    buttons.push_back(std::make_shared<AlertDialogCustomButton>(
        QStringLiteral("Open Drawer"),
        [self] {
            // The terminal as the session holds it now: none once it has been dropped.
            if (self && self->m_context->session && self->m_context->session->terminal())
                openDrawer(*self->m_context->session->terminal());
        },
        lineIcon(LineIcon::key, Qt::white), QColor(0x43, 0xa0, 0x47)));
    QWidget *changeLine = nullptr;
    if (change > 0) {
        auto *line = new QLabel(QStringLiteral("Change Due: ") + priceText(change));
        line->setObjectName(QStringLiteral("changeDue"));
        line->setAlignment(Qt::AlignCenter);
        line->setStyleSheet(QStringLiteral("font-size: 26px; font-weight: bold;"));
        changeLine = line;
    }
    auto *dialog = new CustomAlertDialog(std::move(buttons), QStringLiteral("Payment added"),
                                         QStringLiteral("Payment added successfully, You can print invoice"),
                                         changeLine, QColor(0x43, 0xa0, 0x47),
                                         paymentIcon(PaymentIcon::tick, QColor(0x2e, 0x7d, 0x32)), {}, false, window());
    dialog->setObjectName(QStringLiteral("paymentAddedDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    *holder = dialog;
    // The buttons can be told apart just by their text here. printInvoices finds them by these
    // object names, which stay the same while the text reads "Printing...".
    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
        if (button->text() == QLatin1String("Print Invoice"))
            button->setObjectName(QStringLiteral("printInvoice"));
        else if (button->text() == QLatin1String("Open Drawer"))
            button->setObjectName(QStringLiteral("openDrawer"));
        else if (button->text() == QLatin1String("Cancel"))
            button->setObjectName(QStringLiteral("cancel"));
    }
    m_dialog = dialog;
    dialog->closeWith(this);
    // Followed by a connection: a dialog deleted unanswered would leave an awaiting frame for good.
    connect(dialog, &QDialog::finished, this, [afterClose = std::move(afterClose)] { afterClose(); });
    // show() returns at once, so the settle that opened the dialog runs to its end and the busy
    // page goes away behind it.
    dialog->show();
}

// Prints the invoices in m_printable, which the settle methods fill from the read-back. The dialog
// stays open, so the user can print again.
QCoro::Task<void> ReservePaymentLayout::printInvoices()
{
    // A second click while a print is still awaited would send the same receipts again.
    if (m_printing)
        co_return;
    if (!m_context->session || !m_context->session->store() || !m_context->session->terminal()) {
        toast(QStringLiteral("No store or terminal is set for this terminal"));
        co_return;
    }
    if (m_printable.isEmpty()) {
        toast(QStringLiteral("The settled invoice could not be read back, so it can't be printed"));
        co_return;
    }
    // The invoices, store, terminal and reserve type are copied before the first co_await, because
    // the screen or the session's terminal may be gone by the time a print ends. The loop below
    // uses these copies alone.
    const QList<SalesModelAPI> bundles = m_printable;
    const StoreModel store = *m_context->session->store();
    const TerminalModel terminal = *m_context->session->terminal();
    const bool sales = reserveType() == ReserveType::sales;
    QPointer<ReservePaymentLayout> self(this);
    // While it prints, the button says so and the dialog cannot be cancelled.
    QPointer<QPushButton> print =
        m_dialog ? m_dialog->findChild<QPushButton *>(QStringLiteral("printInvoice")) : nullptr;
    // The dialog can be deleted during a print, so its buttons are held through guarded pointers
    // and tested again afterwards.
    QPointer<QPushButton> cancel = m_dialog ? m_dialog->findChild<QPushButton *>(QStringLiteral("cancel")) : nullptr;
    m_printing = true;
    if (print)
        print->setText(QStringLiteral("Printing..."));
    if (cancel)
        cancel->setEnabled(false);
    // Each settled invoice in turn; one that fails does not stop the others.
    for (const SalesModelAPI &bundle : bundles) {
        try {
            // Tested before the staff member, since opening the PDF link needs just the invoice
            // id. A sales invoice without its staff member can thus still be opened as a PDF.
            if (sales && printsToPdf(terminal.receiptPrinterType)) {
                co_await api::openInvoicePDFLink(bundle.invoice.id);
            } else if (!bundle.staff) {
                throw std::runtime_error("The invoice came back without its staff member, so it can't be printed");
            } else if (sales) {
                SalesInvoiceFlags flags;
                flags.settleBill = true;
                co_await printSalesInvoice(bundle, store, terminal, PrintOccasion::reprint, flags);
            } else {
                co_await printPurchaseInvoice(bundle, store, terminal, PrintOccasion::reprint, true);
            }
        } catch (const std::exception &error) {
            toast(errorMessage(error));
        }
    }
    if (print)
        print->setText(QStringLiteral("Print Invoice"));
    if (cancel)
        cancel->setEnabled(true);
    // m_printing is a member, so it is reset only if the screen still exists; the buttons above
    // have guards of their own.
    if (self)
        m_printing = false;
}

int ReservePaymentLayout::decimals() const
{
    return m_store ? moneyDecimals(m_store->decimal) : 0;
}

QString ReservePaymentLayout::priceText(double amount) const
{
    return m_store ? CartBloc::getPriceWithCurrencySymbolAndFloatDigit(amount, *m_store) : moneyText(amount, 0);
}

// Above zero is still owed, below zero is change. With a total of 50 and entries of 30 and 30 the
// result is -10, which refresh shows as a change of 10.
double ReservePaymentLayout::getBalanceToPay() const
{
    double paid = 0;
    for (const auto &[name, amount] : m_entries)
        paid += amount;
    return totalDue() - paid;
}

// Called from the subclass constructors, not from the layout's own, because it uses functions that
// the subclasses override.
void ReservePaymentLayout::build()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_loginText = new QLabel(QStringLiteral("Please login in to terminal"), this);
    m_loginText->setObjectName(QStringLiteral("loginToTerminal"));
    m_loginText->setAlignment(Qt::AlignCenter);
    outer->addWidget(m_loginText, 1);
    // Without a session just the login text is built. m_page then stays null, which is what
    // refresh and pay test before touching the other widgets.
    if (!m_context->session)
        return;

    auto *bar = new QFrame(this);
    m_bar = bar;
    bar->setObjectName(QStringLiteral("titleBar"));
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 8, 16, 8);
    auto *closeButton = new QToolButton(bar);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setIcon(cartActionIcon(CartActionIcon::close, appColorScheme().onSurface));
    closeButton->setIconSize(QSize(20, 20));
    closeButton->setAutoRaise(true);
    barRow->addWidget(closeButton);
    auto *title = new QLabel(QStringLiteral("Payment"), bar);
    title->setObjectName(QStringLiteral("title"));
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPixelSize(20);
    title->setFont(titleFont);
    barRow->addWidget(title, 1);
    outer->addWidget(bar);
    connect(closeButton, &QToolButton::clicked, this, [this] {
        // Leaving is refused while a settle is under way, so its answer still finds the screen.
        if (!m_busy)
            close(leaveResult());
    });

    auto *body = new QWidget(this);
    m_body = body;
    // Holds the payment page and the busy page, of which one is visible at a time; setBusy swaps
    // them.
    m_stack = new QStackedLayout(body);
    outer->addWidget(body, 1);

    m_page = new QWidget(body);
    auto *row = new QHBoxLayout(m_page);
    row->setContentsMargins(16, 8, 16, 16);
    row->setSpacing(16);
    row->addWidget(buildSummary(), 3);
    row->addWidget(buildEntryPanel(), 8);
    m_stack->addWidget(m_page);

    m_busyPage = new QWidget(body);
    auto *busyRow = new QHBoxLayout(m_busyPage);
    busyRow->addStretch(1);
    m_busyLine = new QLabel(m_busyText, m_busyPage);
    m_busyLine->setObjectName(QStringLiteral("busyLine"));
    busyRow->addWidget(m_busyLine);
    busyRow->addWidget(new BusySpinner(28, getPrimaryColor(), m_busyPage));
    busyRow->addStretch(1);
    m_stack->addWidget(m_busyPage);
    m_stack->setCurrentWidget(m_page);

    // The list is live: showMethods runs again whenever new names are delivered, also while the
    // cashier is entering amounts.
    m_query =
        followPaymentMethods(m_context->queryListener, this, [this](const QStringList &names) { showMethods(names); });
    // Only the text while the session holds no linked terminal, following the session.
    connect(m_context->session, &AuthenticationProvider::changed, this, [this] { followTerminal(); });
    // Both calls come last because they set the state of widgets created above.
    followTerminal();
    refresh();
}

// The login text and the payment page exclude each other. The page is hidden, not emptied, so
// entries made before the terminal was dropped are there when it is linked again.
void ReservePaymentLayout::followTerminal()
{
    const bool linked = m_context->session && m_context->session->terminal();
    m_loginText->setVisible(!linked);
    if (m_bar)
        m_bar->setVisible(linked);
    if (m_body)
        m_body->setVisible(linked);
}

// Creates the three value labels without text; refresh fills them.
QWidget *ReservePaymentLayout::buildSummary()
{
    auto *panel = new QFrame(m_page);
    panel->setObjectName(QStringLiteral("summaryPanel"));
    panel->setStyleSheet(QStringLiteral("#summaryPanel { background: #f5f5f5; border-radius: 8px; }"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(16, 16, 16, 16);
    auto addRow = [&](const QString &heading, QLabel *value) {
        auto *label = new QLabel(heading, panel);
        label->setAlignment(Qt::AlignRight);
        column->addWidget(label);
        column->addWidget(value);
        column->addSpacing(16);
    };
    m_totalPaying = boldValue(panel, QStringLiteral("totalPaying"));
    m_balance = boldValue(panel, QStringLiteral("balance"));
    m_balance->setStyleSheet(QStringLiteral("color: %1;").arg(appColorScheme().error.name()));
    m_change = boldValue(panel, QStringLiteral("change"));
    addRow(QStringLiteral("Total Paying"), m_totalPaying);
    addRow(QStringLiteral("Balance"), m_balance);
    addRow(QStringLiteral("Change"), m_change);
    column->addStretch(1);
    return panel;
}

QWidget *ReservePaymentLayout::buildEntryPanel()
{
    auto *panel = new QWidget(m_page);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto *entryRow = new QHBoxLayout;
    m_amount = labelledField(panel, QStringLiteral("amountPaying"), QStringLiteral("Amount paying"));
    // The validator checks typed text. Text set by the keypad or a quick amount goes through
    // setText, which does not validate, so those paths have to produce a proper amount themselves.
    m_amount->setValidator(new QRegularExpressionValidator(regx::filterPositiveWholeAndDecimalNumbers(), m_amount));
    m_amount->setReadOnly(!editsAmount());
    entryRow->addWidget(m_amount, 3);
    m_methods = new QComboBox;
    m_methods->setObjectName(QStringLiteral("paymentOption"));
    m_methods->setPlaceholderText(QStringLiteral("Select Payment Option"));
    m_methodsBox = new DropDownWidget(m_methods, QString(), std::nullopt, false, 44, panel);
    m_methodsBox->hide();
    entryRow->addWidget(m_methodsBox, 3);
    // An empty box until the live list has delivered a method.
    m_methodsPlaceholder = new QFrame(panel);
    m_methodsPlaceholder->setObjectName(QStringLiteral("paymentOptionPlaceholder"));
    m_methodsPlaceholder->setMinimumHeight(44);
    // The placeholder has the same stretch and height as the drop-down, and showMethods makes one
    // of the two visible, so the row keeps its proportions when the methods arrive.
    entryRow->addWidget(m_methodsPlaceholder, 3);
    m_add = new QPushButton(QStringLiteral("Add Payment"), panel);
    m_add->setObjectName(QStringLiteral("addPayment"));
    m_add->setMinimumHeight(44);
    m_add->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 5px;"
                                        " padding: 0 18px; font-weight: bold; }")
                             .arg(getPrimaryColor().name()));
    entryRow->addWidget(m_add, 2);
    column->addLayout(entryRow);
    // activated fires for a choice by the user and not for setCurrentIndex, so refilling the box
    // in showMethods does not overwrite m_selected.
    connect(m_methods, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < m_offered.size())
            m_selected = m_offered.at(index);
    });
    connect(m_add, &QPushButton::clicked, this, [this] { addPayment(); });

    auto *notesRow = new QGridLayout;
    notesRow->addWidget(new QLabel(QStringLiteral("Reference"), panel), 0, 0);
    notesRow->addWidget(new QLabel(QStringLiteral("Notes"), panel), 0, 1);
    m_reference = labelledField(panel, QStringLiteral("reference"), QStringLiteral("Reference No."));
    m_notes = labelledField(panel, QStringLiteral("notes"), QStringLiteral("Notes"));
    notesRow->addWidget(m_reference, 1, 0);
    notesRow->addWidget(m_notes, 1, 1);
    column->addLayout(notesRow);

    m_chips = new QHBoxLayout;
    m_chips->setSpacing(8);
    column->addLayout(m_chips);
    // A null result means that the screen has no extra row; the bulk screen returns its list of
    // failed invoices.
    if (QWidget *extra = makeExtraRow())
        column->addWidget(extra);

    m_quickRow = new QWidget(panel);
    m_quick = new QHBoxLayout(m_quickRow);
    m_quick->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_quickRow);

    m_keys = new QGridLayout;
    m_keys->setSpacing(8);
    const int height = paymentKeyHeight(this);
    const AppColorScheme &scheme = appColorScheme();
    // The lambda is called with the grid place, label and object name of a key. An empty label
    // marks the backspace key, which gets an icon instead of text.
    addPaymentKeys([&](int r, int c, const QString &label, const QString &objectName) {
        auto *button = new QPushButton(label, panel);
        button->setObjectName(objectName);
        button->setMinimumHeight(height);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        QFont font = button->font();
        font.setPixelSize(20);
        font.setBold(true);
        button->setFont(font);
        if (label == QLatin1String("Pay") || label == QLatin1String("Back")) {
            const QColor fill = label == QLatin1String("Pay") ? getPrimaryColor() : scheme.outline;
            button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 5px; }"
                                                 "QPushButton:disabled { background: #bdbdbd; }")
                                      .arg(fill.name(), scheme.surface.name()));
        } else {
            button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"
                                                 "QPushButton:disabled { color: #bdbdbd; }"));
        }
        if (label.isEmpty()) {
            button->setIcon(cartActionIcon(CartActionIcon::backspace, scheme.onSurface));
            button->setIconSize(QSize(28, 28));
        }
        // pressKey works on this text, so the key without a label needs a word of its own.
        const QString key = label.isEmpty() ? QStringLiteral("backspace") : label;
        connect(button, &QPushButton::clicked, this, [this, key] { pressKey(key); });
        m_keys->addWidget(button, r, c);
        return button;
    });
    column->addLayout(m_keys);
    column->addStretch(1);
    return panel;
}

void ReservePaymentLayout::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The keys' height follows the window class.
    if (!m_keys)
        return;
    const int height = paymentKeyHeight(this);
    for (int i = 0; i < m_keys->count(); ++i) {
        if (QWidget *button = m_keys->itemAt(i)->widget())
            button->setMinimumHeight(height);
    }
}

QPushButton *ReservePaymentLayout::key(const QString &objectName) const
{
    return findChild<QPushButton *>(objectName);
}

// For choosing a method from code. A name that is not offered leaves the selection as it was.
void ReservePaymentLayout::selectMethod(const QString &name)
{
    const int index = int(m_offered.indexOf(name));
    if (index < 0)
        return;
    // Set by hand because setCurrentIndex does not emit activated, the signal that records the
    // user's choice.
    m_selected = name;
    m_methods->setCurrentIndex(index);
}

void ReservePaymentLayout::showMethods(const QStringList &names)
{
    m_offered = reservePaymentMethods(names, m_reserveType);
    // A method no longer offered is dropped: the cashier chooses again.
    if (!m_offered.contains(m_selected))
        m_selected.clear();
    m_methods->clear();
    for (const QString &name : m_offered)
        m_methods->addItem(name);
    // The selection is restored by name because its place may have changed: a method chosen at
    // index 0 may now stand at index 2. Index -1 brings back the "Select Payment Option" text.
    m_methods->setCurrentIndex(m_selected.isEmpty() ? -1 : int(m_offered.indexOf(m_selected)));
    m_methodsBox->setVisible(!m_offered.isEmpty());
    m_methodsPlaceholder->setVisible(m_offered.isEmpty());
}

void ReservePaymentLayout::pressKey(const QString &key)
{
    if (m_busy || !m_amount)
        return;
    // Handled before the test for an editable amount, so Pay also works where the amount is fixed.
    // The other keys, Back included, need an editable amount; refresh disables the same keys.
    if (key == QLatin1String("Pay")) {
        pay();
        return;
    }
    if (!editsAmount())
        return;
    if (key == QLatin1String("Back")) {
        close(leaveResult());
        return;
    }
    // No value means that the key does not apply to the present text, which is then left alone.
    if (const std::optional<QString> next = discountAndFeeAmountAfterKey(m_amount->text(), key))
        m_amount->setText(*next);
    m_amount->setCursorPosition(int(m_amount->text().size()));
}

// Turns the typed amount into an entry. With no method or no usable amount it says so and leaves
// the entries and the field untouched.
void ReservePaymentLayout::addPayment()
{
    if (m_busy || !m_amount || locksEntries())
        return;
    if (m_selected.isEmpty()) {
        toast(QStringLiteral("Please select a payment method"));
        return;
    }
    const double amount = convertToDouble(m_amount->text());
    // Too many digits read as infinity: no amount at all.
    if (amount == 0 || !std::isfinite(amount)) {
        toast(QStringLiteral("Please enter an amount"));
        return;
    }
    // What happens to earlier entries is up to the subclass: the single screen replaces the amount
    // of the same method, the bulk screen drops the other methods as well.
    setEntry(m_selected, amount);
    m_amount->clear();
    refresh();
}

// Called from a chip's own remove button. The refresh at the end rebuilds the chips and so retires
// the chip whose click is still being handled.
void ReservePaymentLayout::removeEntry(const QString &name)
{
    if (m_busy || locksEntries())
        return;
    m_entries.remove(name);
    refresh();
}

QStringList ReservePaymentLayout::chipTexts() const
{
    QStringList texts;
    for (const auto &[name, amount] : m_entries)
        texts.append(name + QLatin1Char(' ') + priceText(amount));
    return texts;
}

// Rebuilds the whole row from the entries instead of adjusting it, so the chips cannot drift from
// the map.
void ReservePaymentLayout::showChips()
{
    while (QLayoutItem *item = m_chips->takeAt(0)) {
        // A chip may go from its own remove button's click: out of sight now, deleted afterwards.
        if (QWidget *widget = item->widget())
            retire(widget);
        // takeAt hands over the layout item, and deleting it leaves its widget alive; that is why
        // the widget is retired separately. The trailing stretch comes out here too and has no
        // widget.
        delete item;
    }
    // Twenty pixels less than a key, but at least 40: a key height of 56 gives 40, one of 70 gives
    // 50.
    const int height = qMax(40, paymentKeyHeight(this) - 20);
    for (const auto &[name, amount] : m_entries) {
        QFrame *chip = makePaymentEntryTile(name, name + QLatin1Char(' ') + priceText(amount), height / 2, m_page,
                                            [this, name = name] { removeEntry(name); });
        chip->setFixedHeight(height);
        // Matches the test in removeEntry, so a locked chip also looks locked.
        if (auto *remove = chip->findChild<QToolButton *>(QStringLiteral("removePayment")))
            remove->setEnabled(!locksEntries());
        m_chips->addWidget(chip);
    }
    m_chips->addStretch(1);
}

// Offers amounts for what is still owed. The row disappears when the balance is zero or below, and
// when the amount cannot be edited.
void ReservePaymentLayout::showQuickAmounts()
{
    while (QLayoutItem *item = m_quick->takeAt(0)) {
        if (QWidget *widget = item->widget())
            retire(widget);
        delete item;
    }
    const double balance = getBalanceToPay();
    const bool shown = editsAmount() && balance > 0;
    m_quickRow->setVisible(shown);
    if (!shown)
        return;
    // The balance is rounded first so that the remains of floating-point sums do not enter the
    // suggestions.
    for (const double amount : getQuickCheckoutPaymentPredictions(decimals(), roundMoney(balance, decimals()))) {
        auto *button = new QPushButton(priceText(amount), m_quickRow);
        button->setObjectName(QStringLiteral("quickAmount"));
        button->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 16px;"
                                             " padding: 6px 14px; background: white; }")
                                  .arg(getPrimaryColor().name()));
        connect(button, &QPushButton::clicked, this, [this, amount] {
            // Written as a decimal number ("25.0"), as the amount field reads it.
            QString text = moneyText(amount, qMax(1, decimals()));
            // Trailing zeros go, but one digit stays after the point: with two decimals "25.00"
            // becomes "25.0" and "12.50" becomes "12.5". Text without a point is left alone, as
            // cutting zeros there would turn 100 into 1.
            if (text.contains(QLatin1Char('.'))) {
                while (text.endsWith(QLatin1Char('0')) && !text.endsWith(QLatin1String(".0")))
                    text.chop(1);
            }
            // This fills the field and adds no entry; the cashier still has to press "Add
            // Payment".
            m_amount->setText(text);
            m_amount->setCursorPosition(int(text.size()));
        });
        m_quick->addWidget(button);
    }
    m_quick->addStretch(1);
}

// Brings the page in line with the entries, the total and the locks. Call it after changing any of
// them, as the widgets do not follow by themselves.
void ReservePaymentLayout::refresh()
{
    if (!m_page)
        return;
    const double balance = getBalanceToPay();
    m_totalPaying->setText(priceText(totalDue()));
    // At most one of the two values differs from zero. A total of 50 with 60 entered shows a
    // balance of 0 and a change of 10.
    m_balance->setText(priceText(balance >= 0 ? balance : 0));
    m_change->setText(priceText(balance < 0 ? -balance : 0));
    m_amount->setReadOnly(!editsAmount());
    // On a screen whose amount follows the total, the field is overwritten at each refresh, so it
    // tracks a total that has become smaller.
    if (amountFollowsTotal())
        m_amount->setText(moneyText(totalDue(), decimals()));
    for (int i = 0; i < m_keys->count(); ++i) {
        // Pay stays enabled even when the amount is locked, since it is also the way to retry
        // after a failed read-back.
        if (auto *button = qobject_cast<QPushButton *>(m_keys->itemAt(i)->widget()))
            button->setEnabled(button->objectName() == QLatin1String("keyPay") || editsAmount());
    }
    m_add->setEnabled(!locksEntries());
    m_reference->setReadOnly(locksEntries());
    m_notes->setReadOnly(locksEntries());
    showChips();
    showQuickAmounts();
}

// The flag turns away keys, entries and a second Pay, while the page swap takes the controls out
// of sight.
void ReservePaymentLayout::setBusy(bool busy)
{
    m_busy = busy;
    if (m_stack)
        m_stack->setCurrentWidget(busy ? m_busyPage : m_page);
}

// Can be reached from the title bar, the Back key and the payment dialog; the first call wins and
// its result is the one reported.
void ReservePaymentLayout::close(bool result)
{
    if (m_closing)
        return;
    // Set before the signal goes out, so a receiver that calls close again returns at once.
    m_closing = true;
    emit closed(result);
    Navigator::closeScreen(this, result);
}

// Entry point of the Pay key. Errors of the settlement are handled in _pay, not here.
QCoro::Task<void> ReservePaymentLayout::pay()
{
    if (m_busy || !m_page)
        co_return;
    if (PaymentMethordChecker::containsCard(m_entries)) {
        // The absolute value keeps a minus sign out of the amount shown for confirmation.
        const QString amount = priceText(std::abs(PaymentMethordChecker::getAllCardPaymentAmount(m_entries)));
        QPointer<ReservePaymentLayout> self(this);
        try {
            // The settlement is left to the callback and pay returns without waiting for it. The
            // page is not busy in the meantime, and the screen may be gone when the callback runs,
            // hence the guarded pointer.
            CardPaymentConfirmationAlertDailog::showOver(this, amount, [self]() -> QCoro::Task<void> {
                if (self)
                    co_await self->_pay();
            });
        } catch (const std::exception &error) {
            toast(errorMessage(error));
        }
        co_return;
    }
    co_await _pay();
}

// Wraps the subclass's settle in the busy state. A refusal and a failed request are both shown as
// text and lead back to the payment page with the entries kept.
QCoro::Task<void> ReservePaymentLayout::_pay()
{
    // Tested again although pay has done so: with a card, time passes between that test and this
    // call.
    if (m_busy)
        co_return;
    QPointer<ReservePaymentLayout> self(this);
    setBusy(true);
    try {
        // Spaces alone are no reference.
        // Once booked, only the read-back is retried: the reference is no longer sent.
        if (!locksEntries() && m_reference->text().trimmed().isEmpty())
            throw Refusal(kNeedsReference.toStdString());
        co_await settle();
    } catch (const std::exception &error) {
        // After a co_await the screen may have been destroyed, in which case neither the toast nor
        // the members below are for it to touch.
        if (!self)
            co_return;
        toast(errorMessage(error));
    }
    if (!self)
        co_return;
    setBusy(false);
    // settle may have changed the entries, the total or the locks, so the page is redrawn after
    // success and failure alike.
    refresh();
}

// ---- one invoice ----

ReservePaymentScreen::ReservePaymentScreen(ReserveType reserveType, InvoiceModel invoice, const ScreenContext &context,
                                           QWidget *parent)
    : ReservePaymentLayout(reserveType, context,
                           QStringLiteral("Settling ") + reserveTypeName(reserveType) + QStringLiteral(" due..."),
                           parent)
    , m_invoice(std::move(invoice))
{
    setObjectName(QStringLiteral("reservePaymentScreen"));
    // Has to run here and not in the base constructor: virtual calls made there would not reach
    // this class, and m_invoice would not be set yet.
    build();
}

// Entries are frozen once the payment is booked, because they are then a record of what was sent.
void ReservePaymentScreen::setEntry(const QString &name, double amount)
{
    if (m_settled)
        return;
    // A method already present takes the new amount in place of the old one.
    m_entries.insert(name, amount);
}

// Works in two phases with m_settled as the switch: post the payment, then read the invoice back.
// A retry after booking skips the whole first phase and so cannot post again.
QCoro::Task<void> ReservePaymentScreen::settle()
{
    QPointer<ReservePaymentScreen> self(this);
    if (!m_settled) {
        // A settle with no entry would book nothing and still report the payment as added; only a reserve that
        // owes nothing at the store's precision is closed without one.
        if (m_entries.isEmpty() && roundMoney(totalDue(), decimals()) != 0)
            throw Refusal(kNeedsEntry.toStdString());
        // A missing store, terminal or staff member is reported before anything is sent, so the
        // entries can be used once it is back.
        AuthenticationProvider *session = m_context->session;
        if (!session || !session->store())
            throw std::runtime_error("No store is set for this terminal");
        if (!session->terminal())
            throw std::runtime_error("No terminal is linked");
        if (!session->staff())
            throw std::runtime_error("No staff member is logged in to this terminal");
        // Copied while the screen and the session are known to be there; the request works with
        // these values even if the fields or the session change while it is under way.
        const QString terminalId = session->terminal()->id;
        const QString staffId = session->staff()->id;
        const PaidAmounts entries = m_entries;
        const QString reference = referenceField()->text();
        const QString notes = notesField()->text();
        const QString invoiceId = m_invoice.id;
        const bool sales = reserveType() == ReserveType::sales;
        // Named by the invoice it settles, never by its balance (read again when the screen opens again): a lost
        // answer is resolved under the same key, a later settle is a new one.
        const QString identity = api::postingIdentity({terminalId, QStringLiteral("settleDue"), invoiceId});
        // The request lambda refers to locals of this coroutine, so the awaited posting has to end
        // before they go out of scope.
        QCoro::Task<ApiResponse> posting = api::postExactlyOnce(
            identity,
            [&] {
                return sales ? api::postSalesSettleDue(invoiceId, notes, entries, reference, staffId, terminalId)
                             : api::postPurchaseSettleDue(invoiceId, notes, entries, reference, staffId, terminalId);
            },
            [] { toast(api::answerLostText()); });
        const ApiResponse response = co_await std::move(posting);
        // With the screen gone there is nobody to show the invoice to, so the read-back is
        // skipped.
        if (!self)
            co_return;
        // m_settled stays false here, so the entries remain editable and Pay posts again.
        if (!response.isSuccess()) {
            toast(response.message);
            co_return;
        }
        // From here on the payment is booked: Pay only reads the invoice back.
        m_settled = true;
    }
    // Reached straight after the booking and also on each later Pay while the invoice has not been
    // read back.
    co_await _readBack();
}

// Fetches the settled invoice for printing and opens the closing dialog. On failure m_settled
// stays true, so pressing Pay again comes back here without another posting.
QCoro::Task<void> ReservePaymentScreen::_readBack()
{
    QPointer<ReservePaymentScreen> self(this);
    if (!m_context->session || !m_context->session->store())
        throw std::runtime_error("No store is set for this terminal");
    const QString storeId = m_context->session->store()->id;
    std::optional<SalesModelAPI> bundle;
    QString failure;
    // A refused answer, a failed request and data that cannot be parsed all end as a failure text
    // with no bundle.
    try {
        const ApiResponse response = co_await api::getInvoiceByNumber(m_invoice.number, storeId);
        if (!self)
            co_return;
        if (!response.isSuccess())
            failure = response.message;
        else
            bundle = SalesModelAPI::fromValue(response.data);
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        failure = errorMessage(error);
    }
    // Not thrown as an error, since the payment is booked: the text says so first, to keep the
    // cashier from taking the money twice.
    if (!bundle) {
        toast(QStringLiteral("Payment added, but the invoice could not be shown: ") + failure);
        co_return;
    }
    m_readBack = bundle;
    // printInvoices takes a list, so the single screen hands it a list of one.
    m_printable = {*bundle};
    toast(QStringLiteral("Payment added Successfully"), 3, true);
    showPaymentAdded();
}

void ReservePaymentScreen::showPaymentAdded()
{
    QPointer<ReservePaymentScreen> self(this);
    // The change is the overpaid part: a balance of -10 gives 10, while a balance of zero or more
    // gives 0 and no change line.
    openPaymentAdded(getBalanceToPay() < 0 ? -getBalanceToPay() : 0, [self] {
        if (!self)
            return;
        // The router and the destination are taken before close, because the screen should not be
        // used once it has been closed. Navigation comes last, after the screen has left.
        QPointer<AppRouter> router(self->m_context->router);
        const QString destination =
            self->reserveType() == ReserveType::sales ? paths::terminalCustomer : paths::terminalSupplier;
        self->m_entries.clear();
        self->amountField()->clear();
        self->close(true);
        if (router)
            router->go(destination);
    });
}

// ---- several invoices ----

ReservePaymentScreenInBulk::ReservePaymentScreenInBulk(ReserveType reserveType, QList<InvoiceModel> invoices,
                                                       const ScreenContext &context, QWidget *parent)
    : ReservePaymentLayout(reserveType, context,
                           QStringLiteral("Settling ") + reserveTypeName(reserveType) + QStringLiteral(" dues..."),
                           parent)
    , m_pending(std::move(invoices))
{
    setObjectName(QStringLiteral("reservePaymentScreenInBulk"));
    build();
}

// Sums the invoices still pending, so the total shrinks when some of them have been settled.
double ReservePaymentScreenInBulk::getTotalBalance() const
{
    double total = 0;
    for (const InvoiceModel &invoice : m_pending)
        total += invoice.totalBalance;
    return total;
}

void ReservePaymentScreenInBulk::setEntry(const QString &name, double amount)
{
    // One method pays for all.
    m_entries.clear();
    m_entries.insert(name, amount);
}

// Called while the page is being built. The label starts hidden and shows up when showFailures has
// something to list.
QWidget *ReservePaymentScreenInBulk::makeExtraRow()
{
    m_failureList = new QLabel(this);
    m_failureList->setObjectName(QStringLiteral("failedInvoices"));
    m_failureList->setWordWrap(true);
    m_failureList->setStyleSheet(QStringLiteral("color: %1;").arg(appColorScheme().error.name()));
    m_failureList->hide();
    return m_failureList;
}

void ReservePaymentScreenInBulk::showFailures()
{
    // The label is missing when the page was built without a session.
    if (!m_failureList)
        return;
    QStringList lines;
    // Goes through the pending invoices and not the failure map, so the lines keep the order of
    // the invoices.
    for (const InvoiceModel &invoice : m_pending) {
        const auto found = m_failures.constFind(invoice.id);
        if (found != m_failures.constEnd())
            lines.append(QStringLiteral("Invoice #%1: %2").arg(invoice.number).arg(*found));
    }
    m_failureList->setVisible(!lines.isEmpty());
    m_failureList->setText(lines.isEmpty() ? QString()
                                           : QStringLiteral("Not settled, press Pay to try these again:\n") +
                                                 lines.join(QLatin1Char('\n')));
}

// Posts each pending invoice on its own and sorts the outcomes afterwards. When all are booked the
// closing dialog opens; otherwise the screen stays with the refused ones.
QCoro::Task<void> ReservePaymentScreenInBulk::settle()
{
    QPointer<ReservePaymentScreenInBulk> self(this);
    // The entries must match the total to the store's precision: no part payment, no change.
    const double left = moneyText(getBalanceToPay(), decimals()).toDouble();
    // Compared after formatting because sums of doubles leave tiny remains: with two decimals a
    // rest of 0.00000001 reads "0.00" and passes, while 0.01 missing or too much is refused.
    if (left != 0)
        throw Refusal(kNotExact.toStdString());
    AuthenticationProvider *session = m_context->session;
    if (!session || !session->store())
        throw std::runtime_error("No store is set for this terminal");
    if (!session->terminal())
        throw std::runtime_error("No terminal is linked");
    if (!session->staff())
        throw std::runtime_error("No staff member is logged in to this terminal");
    const StoreModel store = *session->store();
    const QString terminalId = session->terminal()->id;
    const QString staffId = session->staff()->id;
    // No entry passes the exact total only when the invoices owe nothing: each is then sent an empty map.
    const QString method = m_entries.isEmpty() ? QString() : m_entries.begin()->first;
    const QString reference = referenceField()->text();
    const QString notes = notesField()->text();
    // A copy, since m_pending is replaced below while the outcomes are still being sorted by this
    // list.
    const QList<InvoiceModel> invoices = m_pending;
    // Failures of an earlier attempt must go, or an invoice that succeeds this time would still be
    // counted as refused.
    m_failures.clear();
    // All requests are under way together; the answers are taken as they come.
    std::vector<QCoro::Task<void>> running;
    running.reserve(invoices.size());
    // A QCoro task starts when it is created, so this loop sends the requests without waiting for
    // the one before.
    for (const InvoiceModel &invoice : invoices)
        running.push_back(_settleOne(invoice, method, reference, notes, store, staffId, terminalId));
    // Waiting in list order costs no time, as the tasks already run side by side. _settleOne
    // catches its own errors, so one refused invoice does not end this loop early.
    for (QCoro::Task<void> &task : running)
        co_await task;
    if (!self)
        co_return;
    // Only the refused invoices stay, to be tried again; the settled ones are never sent twice.
    QList<InvoiceModel> refused;
    // Take A, B and C with B refused: m_pending becomes B alone, the total drops to B's balance
    // and the entry below is set to that amount.
    for (const InvoiceModel &invoice : invoices) {
        if (m_failures.contains(invoice.id))
            refused.append(invoice);
    }
    m_pending = refused;
    if (m_pending.isEmpty()) {
        // Said as the single settle says it, with the settled invoices to print before the screen closes.
        m_printable.clear();
        for (const InvoiceModel &invoice : invoices) {
            // An invoice that was booked but could not be read back has no bundle and is left out
            // of the printing.
            const auto found = m_readBacks.constFind(invoice.id);
            if (found != m_readBacks.constEnd())
                m_printable.append(*found);
        }
        toast(QStringLiteral("Payment added Successfully"), 3, true);
        // A bulk settle takes the exact total: there is no change to hand back.
        openPaymentAdded(0, [self] {
            if (self)
                self->close(true);
        });
        co_return;
    }
    // The one entry follows the smaller total, so Pay can go again as it stands.
    m_entries.clear();
    // With no method the invoices owed nothing, and the retry again goes out without an entry.
    if (!method.isEmpty())
        m_entries.insert(method, getTotalBalance());
    showFailures();
}

// Posts one invoice and records the outcome in the members instead of returning it. The parameters
// are taken by value because the coroutine outlives the loop step that started it and needs copies
// of its own.
QCoro::Task<void> ReservePaymentScreenInBulk::_settleOne(InvoiceModel invoice, QString method, QString reference,
                                                         QString notes, StoreModel store, QString staffId,
                                                         QString terminalId)
{
    QPointer<ReservePaymentScreenInBulk> self(this);
    // Each invoice is paid its own balance, whatever the entry holds.
    PaidAmounts own;
    // For invoices of 20 and 30 and a cash entry of 50, the first request carries cash 20 and the
    // second cash 30.
    if (!method.isEmpty())
        own.insert(method, invoice.totalBalance);
    const bool sales = reserveType() == ReserveType::sales;
    QString failure;
    bool settled = false;
    try {
        // Built from the same parts as on the single screen, so another try for the same invoice
        // at this terminal goes out under the same key.
        const QString identity = api::postingIdentity({terminalId, QStringLiteral("settleDue"), invoice.id});
        QCoro::Task<ApiResponse> posting = api::postExactlyOnce(identity, [&] {
            return sales ? api::postSalesSettleDue(invoice.id, notes, own, reference, staffId, terminalId)
                         : api::postPurchaseSettleDue(invoice.id, notes, own, reference, staffId, terminalId);
        });
        const ApiResponse response = co_await std::move(posting);
        settled = response.isSuccess();
        if (!settled)
            failure = response.message;
    } catch (const std::exception &error) {
        failure = errorMessage(error);
    }
    // The booking stands whether or not the screen still exists; just the bookkeeping below needs
    // it.
    if (!self)
        co_return;
    if (!settled) {
        // This entry is what makes settle keep the invoice for the next attempt.
        m_failures.insert(invoice.id, failure);
        toast(failure);
        co_return;
    }
    // Set before the read-back, because the invoice is booked even if reading it fails.
    m_settledAny = true;
    // A failure from here on is shown but not put into m_failures: that would keep the invoice
    // pending and post it a second time.
    try {
        const ApiResponse readBack = co_await api::getInvoiceByNumber(invoice.number, store.id);
        if (!self)
            co_return;
        if (!readBack.isSuccess())
            toast(readBack.message);
        else
            m_readBacks.insert(invoice.id, SalesModelAPI::fromValue(readBack.data));
    } catch (const std::exception &error) {
        if (self)
            toast(errorMessage(error));
    }
}

} // namespace pos
