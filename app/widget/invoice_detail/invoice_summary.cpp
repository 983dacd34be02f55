/*
 * Works out the money summary of invoices and returns as a list of labelled, styled rows, and
 * builds the detail page that shows it. The row functions for each kind of document choose the
 * figures and share helpers for fees, tax, payment methods and balance. buildInvoiceDetailBody()
 * then sets the header facts, the given line, staff and party widgets and the rows into one
 * scrolling body, giving each row style its look. InvoiceDetailPage keeps a fixed title bar and
 * swaps what is under it between a busy sign, a failure message and such a body.
 */
#include "widget/invoice_detail/invoice_summary.h"

#include "bloc/cart_bloc.h"
#include "model/json.h"
#include "route/navigator.h"
#include "util/enum/enum_traits.h"
#include "util/helper.h"
#include "util/string_extensions.h"
#include "widget/busy_indicator.h"
#include "widget/controls/line_icons.h"
#include "widget/payment/payment_icons.h"

#include <QDateTime>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace pos {

namespace {

using Style = SummaryRow::Style;

QString money(double amount, const StoreModel &store)
{
    return CartBloc::getPriceWithCurrencySymbolAndFloatDigit(amount, store);
}

// Amounts in free-form JSON may be numbers or text, so both are read. Anything else, null
// included, counts as 0 rather than throwing.
double numberOf(const Json &value)
{
    if (value.is_number())
        return value.get<double>();
    if (value.is_string())
        return convertToDouble(QString::fromStdString(value.get<std::string>()));
    return 0;
}

// Adds one row per entry, in the given order, with the sign taken from the entry's type and not
// from its amount. The mode decides two things: whether the rows are coloured and how a percentage
// is written. A percentage of 12.5 reads "12.50%" with styledFixedPercentages, while plainMoney
// writes it as a price.
void feeAndDiscountRows(QList<SummaryRow> &rows, const QList<FeeOrDiscountModel> &entries, const StoreModel &store,
                        EntryRows entryRows)
{
    const bool styled = entryRows != EntryRows::plainMoney;
    for (const FeeOrDiscountModel &entry : entries) {
        const bool discount = entry.discountType == DiscountFeeType::discount;
        QString amount = money(entry.amount, store);
        if (entry.amountType == DiscountFeeAmountType::percentage && entryRows == EntryRows::styledPercentages)
            amount = toCleanString(entry.amount) + QStringLiteral(" %");
        else if (entry.amountType == DiscountFeeAmountType::percentage &&
                 entryRows == EntryRows::styledFixedPercentages)
            amount = QString::number(entry.amount, 'f', 2) + QLatin1Char('%');
        rows.append({(discount ? QStringLiteral("Discount (") : QStringLiteral("Fee (")) + enumName(entry.amountType) +
                         QLatin1Char(')'),
                     (discount ? QStringLiteral("- ") : QStringLiteral("+ ")) + amount,
                     !styled    ? Style::plain
                     : discount ? Style::discount
                                : Style::fee});
    }
}

// Shows one kind of tax at most. With VAT receipts switched on, GST is left out even when the VAT
// is zero and no tax row appears at all.
void taxRow(QList<SummaryRow> &rows, double vat, double gst, const StoreModel &store)
{
    if (store.enableVATReceipt) {
        if (vat > 0)
            rows.append({QStringLiteral("Tax (VAT)"), money(vat, store)});
    } else if (gst > 0) {
        rows.append({QStringLiteral("Tax (GST)"), money(gst, store)});
    }
}

// Expects an object of method name to amount; anything else, such as null, adds no rows. With
// absolute set the sign is dropped, so an entry "cash": "-20" becomes CASH with an amount of 20.
void methodRows(QList<SummaryRow> &rows, const JsonValue &methods, const StoreModel &store, bool absolute)
{
    const Json &map = methods.get();
    if (!map.is_object())
        return;
    for (auto it = map.begin(); it != map.end(); ++it) {
        const double amount = numberOf(it.value());
        rows.append({QString::fromStdString(it.key()).toUpper(), money(absolute ? std::abs(amount) : amount, store),
                     Style::method});
    }
}

// A positive balance is still owed. Zero or less is shown as change without its sign, so -5 reads
// as 5 given back, and an exactly settled invoice shows "Change Given" with 0.
void balanceRow(QList<SummaryRow> &rows, double balance, const StoreModel &store)
{
    rows.append({balance > 0 ? QStringLiteral("Balance") : QStringLiteral("Change Given"),
                 money(std::abs(balance), store), balance > 0 ? Style::balance : Style::change});
}

QLabel *summaryLine(const QString &text, QWidget *parent, const QString &objectName)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Takes over the content by making it a child of the new box. The stretch at the end keeps heading
// and content at the top when a neighbouring section is taller.
QWidget *section(const QString &title, QWidget *content, QWidget *parent, const QString &objectName = QString())
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    auto *heading = new QLabel(title, box);
    if (!objectName.isEmpty())
        heading->setObjectName(objectName);
    QFont font = heading->font();
    font.setBold(true);
    heading->setFont(font);
    column->addWidget(heading);
    content->setParent(box);
    column->addWidget(content);
    column->addStretch(1);
    return box;
}

} // namespace

// Sets the order of rows shared by most of the summaries. The figures are shown as passed in:
// nothing is added up or checked here, so the caller must already have taken the VAT out of the
// subtotal where that is wanted.
QList<SummaryRow> totalsSummaryRows(const SummaryTotals &totals, const QList<FeeOrDiscountModel> &entries,
                                    const JsonValue &methods, const StoreModel &store, EntryRows entryRows)
{
    QList<SummaryRow> rows;
    rows.append({QStringLiteral("Subtotal"), money(totals.subtotal, store)});
    feeAndDiscountRows(rows, entries, store, entryRows);
    taxRow(rows, totals.vat, totals.gst, store);
    rows.append({QStringLiteral("Total"), money(totals.total, store), Style::total});
    rows.append({QStringLiteral("Paid"), money(totals.paid, store)});
    methodRows(rows, methods, store, false);
    balanceRow(rows, totals.balance, store);
    return rows;
}

namespace {

// Everything on the cost side; with VAT receipts the subtotal is without the VAT.
template<typename Document>
QList<SummaryRow> costSummary(const Document &document, const StoreModel &store)
{
    // Works for invoices and invoice returns alike, as both have members of these names. A cost of
    // 120 with 20 VAT gives a subtotal of 100 and a total of 120 with VAT receipts on; with them
    // off both read 120.
    const double cost = document.totalCostPrice;
    return totalsSummaryRows({store.enableVATReceipt ? cost - document.totalVat : cost, document.totalVat,
                              document.totalGst, cost, document.totalPaid, document.totalBalance},
                             document.feeOrDiscount, document.paymentMethods, store, EntryRows::styledPercentages);
}

} // namespace

QList<SummaryRow> purchaseInvoiceSummaryRows(const InvoiceModel &invoice, const StoreModel &store)
{
    return costSummary(invoice, store);
}

QList<SummaryRow> purchaseReturnSummaryRows(const InvoiceReturnModel &invoiceReturn, const StoreModel &store)
{
    return costSummary(invoiceReturn, store);
}

// Has two forms. Without usable metadata the return is summed up like an ordinary invoice, but
// from its selling prices. With metadata it becomes a settlement of returns against exchanges,
// where each block appears only if its key is present.
QList<SummaryRow> salesReturnSummaryRows(const InvoiceReturnModel &invoiceReturn, const StoreModel &store)
{
    const Json *meta = invoiceReturn.metaData ? &invoiceReturn.metaData->get() : nullptr;
    if (!meta || !meta->is_object() || meta->empty()) {
        const double beforeAdjustments = invoiceReturn.totalPriceBeforeAdjustments;
        return totalsSummaryRows(
            {store.enableVATReceipt ? beforeAdjustments - invoiceReturn.totalVat : beforeAdjustments,
             invoiceReturn.totalVat, invoiceReturn.totalGst, invoiceReturn.totalPrice, invoiceReturn.totalPaid,
             invoiceReturn.totalBalance},
            invoiceReturn.feeOrDiscount, invoiceReturn.paymentMethods, store, EntryRows::styledPercentages);
    }
    QList<SummaryRow> rows;
    // Tells a missing key from a zero: a missing one leaves its rows out, a zero still gets them.
    // The check must come before the lookup, because operator[] on a const object may not be used
    // with a key it does not hold.
    const auto value = [meta](const char *key) -> std::optional<double> {
        if (!meta->contains(key))
            return std::nullopt;
        return numberOf((*meta)[key]);
    };
    if (const std::optional<double> returns = value("totalReturns")) {
        // The VAT is the difference between the two stored totals: 120 returned with 100 before
        // tax shows 20. If the figure before tax is missing, only the total row is added. The
        // exchange block below works the same way.
        if (const std::optional<double> beforeTax = value("totalReturnBeforeTax")) {
            rows.append({QStringLiteral("Return Subtotal"), money(*beforeTax, store)});
            if (store.enableVATReceipt)
                rows.append({QStringLiteral("Return VAT"), money(*returns - *beforeTax, store)});
        }
        rows.append({QStringLiteral("Total Returns"), money(*returns, store), Style::returns});
    }
    if (const std::optional<double> exchanges = value("totalExchanges")) {
        if (const std::optional<double> beforeTax = value("totalExchangeBeforeTax")) {
            rows.append({QStringLiteral("Exchange Subtotal"), money(*beforeTax, store)});
            if (store.enableVATReceipt)
                rows.append({QStringLiteral("Exchange VAT"), money(*exchanges - *beforeTax, store)});
        }
        rows.append({QStringLiteral("Total Exchanges"), money(*exchanges, store), Style::exchanges});
    }
    // The sign gives the direction of the money and the caption puts it in words, so the amount
    // itself is shown without it: -30 reads as 30 collected from the customer. Zero falls under
    // refunded. The paid, method and balance rows belong to this block and are missing when there
    // is no net settlement.
    if (const std::optional<double> net = value("netSettlement")) {
        rows.append({QStringLiteral("Net Settlement"), money(std::abs(*net), store), Style::net});
        rows.append({*net < 0 ? QStringLiteral("Collected from Customer") : QStringLiteral("Refunded to Customer"),
                     QString(), Style::caption});
        rows.append({QStringLiteral("Paid"), money(std::abs(invoiceReturn.totalPaid), store)});
        // Signs are dropped here, unlike in the other summaries, to match the net and paid amounts
        // above.
        methodRows(rows, invoiceReturn.paymentMethods, store, true);
        balanceRow(rows, invoiceReturn.totalBalance, store);
    }
    return rows;
}

// Uses the same cost figures as the other purchase summaries and differs only in writing
// percentages with two fixed decimals.
QList<SummaryRow> buybackPurchaseSummaryRows(const InvoiceModel &invoice, const StoreModel &store)
{
    const double cost = invoice.totalCostPrice;
    return totalsSummaryRows({store.enableVATReceipt ? cost - invoice.totalVat : cost, invoice.totalVat,
                              invoice.totalGst, cost, invoice.totalPaid, invoice.totalBalance},
                             invoice.feeOrDiscount, invoice.paymentMethods, store, EntryRows::styledFixedPercentages);
}

QList<SummaryRow> buybackSalesSummaryRows(const InvoiceModel &invoice, const StoreModel &store)
{
    QList<SummaryRow> rows;
    const double cost = invoice.totalCostPrice;
    rows.append({QStringLiteral("BuyBack Sale"), money(cost, store)});
    // The rate is a percentage of the cost: 200 at a rate of 10 gives a fee of 20 and a repurchase
    // price of 220. Without a rate the fee, the repurchase price and the divider are all left out.
    if (invoice.buyBackCommissionRate) {
        const double rate = *invoice.buyBackCommissionRate;
        rows.append({QStringLiteral("BuyBack Fee"), money(cost * rate / 100, store), Style::fee});
        rows.append({QStringLiteral("BuyBack Repurchase"), money(cost + rate / 100 * cost, store), Style::bold});
        rows.append({QString(), QString(), Style::divider});
    }
    // From here on the figures are those of the selling price, while the rows above are worked out
    // from the cost, so the two parts are not meant to add up to each other.
    rows.append({QStringLiteral("Subtotal"), money(invoice.totalPriceBeforeAdjustments, store)});
    feeAndDiscountRows(rows, invoice.feeOrDiscount, store, EntryRows::styledFixedPercentages);
    // Only GST gets a row here. taxRow() would also add one for VAT when VAT receipts are on.
    if (!store.enableVATReceipt && invoice.totalGst > 0)
        rows.append({QStringLiteral("Tax (GST)"), money(invoice.totalGst, store)});
    rows.append({QStringLiteral("Total"), money(invoice.totalPrice, store), Style::total});
    rows.append({QStringLiteral("Paid"), money(invoice.totalPaid, store)});
    methodRows(rows, invoice.paymentMethods, store, false);
    balanceRow(rows, invoice.totalBalance, store);
    return rows;
}

// Copies the facts over without filling gaps. Values that are not set stay unset, and
// buildInvoiceDetailBody() picks the wording for them or leaves the line out.
InvoiceDetailHeader invoiceDetailHeaderOf(const InvoiceModel &invoice)
{
    InvoiceDetailHeader header;
    header.location = invoice.location;
    header.channel = invoice.channel;
    header.notes = invoice.notes;
    header.reference = invoice.reference;
    if (invoice.terminalData)
        header.terminalName = invoice.terminalData->name;
    header.number = QStringLiteral("#") + QString::number(invoice.number);
    header.createdOn = invoice.createdOn;
    return header;
}

QWidget *guestCustomerView(QWidget *parent)
{
    auto *guest = new QWidget(parent);
    guest->setObjectName(QStringLiteral("guestCustomer"));
    auto *row = new QHBoxLayout(guest);
    auto *icon = new QLabel(guest);
    icon->setFixedSize(48, 48);
    icon->setAlignment(Qt::AlignCenter);
    // The radius is half the fixed size of 48, which makes the grey background a circle.
    icon->setStyleSheet(QStringLiteral("QLabel { background: #bdbdbd; border-radius: 24px; }"));
    icon->setObjectName(QStringLiteral("personIcon"));
    icon->setPixmap(lineIcon(LineIcon::person, Qt::white).pixmap(24, 24));
    row->addWidget(icon);
    row->addWidget(new QLabel(QStringLiteral("Guest customer"), guest), 1);
    return guest;
}

// The line, staff and party widgets must not be null; they are taken into the new body and are
// destroyed with it, so a caller cannot use them for a second body. The people header may be null.
// The result is a scroll area under the given parent, ready for InvoiceDetailPage::setBody().
QWidget *buildInvoiceDetailBody(const InvoiceDetailHeader &facts, QWidget *lines, QWidget *staff,
                                const QString &partyHeading, QWidget *party, const QList<SummaryRow> &summary,
                                QWidget *parent, QWidget *peopleHeader)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(QStringLiteral("invoiceDetailBody"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto *body = new QWidget(scroll);
    body->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(24);

    auto *header = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(
        summaryLine(QStringLiteral("Location: ") + (facts.location ? convertCamelOrPascalToTitleCase(*facts.location)
                                                                   : QStringLiteral("In store")),
                    body, QStringLiteral("location")));
    left->addWidget(
        summaryLine(QStringLiteral("Channel: ") +
                        (facts.channel ? convertCamelOrPascalToTitleCase(*facts.channel) : QStringLiteral("Direct")),
                    body, QStringLiteral("channel")));
    left->addWidget(
        summaryLine(QStringLiteral("Notes: ") + facts.notes.value_or(QString()), body, QStringLiteral("notes")));
    left->addWidget(summaryLine(QStringLiteral("Reference: ") + facts.reference.value_or(QString()), body,
                                QStringLiteral("reference")));
    header->addLayout(left, 1);
    auto *right = new QVBoxLayout;
    // Without a terminal no line is added at all, unlike the facts on the left, which keep their
    // label and show a default or nothing after it.
    if (facts.terminalName) {
        QLabel *terminal = summaryLine(*facts.terminalName, body, QStringLiteral("terminalName"));
        terminal->setAlignment(Qt::AlignRight);
        right->addWidget(terminal);
    }
    QLabel *number = summaryLine(facts.number, body, QStringLiteral("number"));
    QFont large = number->font();
    large.setBold(true);
    large.setPixelSize(26);
    number->setFont(large);
    number->setAlignment(Qt::AlignRight);
    right->addWidget(number);
    // The time is stored in milliseconds since the epoch and shown in the computer's local time.
    // The fixed English locale keeps month names and AM/PM the same whatever language the system
    // uses.
    QLabel *created = summaryLine(
        QLocale(QLocale::English)
            .toString(QDateTime::fromMSecsSinceEpoch(facts.createdOn), QStringLiteral("dd MMM yyyy h:mm AP")),
        body, QStringLiteral("createdOn"));
    created->setAlignment(Qt::AlignRight);
    right->addWidget(created);
    header->addLayout(right);
    column->addLayout(header);

    lines->setParent(body);
    column->addWidget(lines);

    auto *people = new QHBoxLayout;
    people->setSpacing(16);
    // The header has to span the staff and party sections but not the summary, so the three are
    // grouped in a column of their own. That column has stretch 2, the same as the two single
    // sections together in the other branch, so the summary keeps half of the stretch either way.
    if (peopleHeader) {
        auto *left = new QVBoxLayout;
        peopleHeader->setParent(body);
        left->addWidget(peopleHeader);
        auto *pair = new QHBoxLayout;
        pair->setSpacing(16);
        pair->addWidget(section(QStringLiteral("Staff"), staff, body), 1);
        pair->addWidget(section(partyHeading, party, body, QStringLiteral("partyHeading")), 1);
        left->addLayout(pair);
        people->addLayout(left, 2);
    } else {
        people->addWidget(section(QStringLiteral("Staff"), staff, body), 1);
        people->addWidget(section(partyHeading, party, body, QStringLiteral("partyHeading")), 1);
    }
    auto *box = new QFrame(body);
    box->setObjectName(QStringLiteral("invoiceSummary"));
    box->setStyleSheet(QStringLiteral("#invoiceSummary { background: #f5f5f5; border-radius: 8px; }"));
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(16, 12, 16, 12);
    // Counts grid rows, not summary rows: a rule above a total takes a grid row of its own, so the
    // two drift apart.
    int r = 0;
    for (const SummaryRow &row : summary) {
        // Both labels are made before the style is known, so a style that shows no text has to
        // remove them again.
        auto *name = new QLabel(row.label, box);
        name->setObjectName(QStringLiteral("summaryLabel"));
        auto *amount = new QLabel(row.value, box);
        amount->setObjectName(QStringLiteral("summaryValue"));
        amount->setAlignment(Qt::AlignRight);
        QString style;
        switch (row.style) {
        case Style::plain:
            break;
        case Style::discount:
            style = QStringLiteral("color: #c62828;");
            break;
        case Style::fee:
            style = QStringLiteral("color: black;");
            break;
        case Style::total:
        case Style::net: {
            // The increment comes first in effect: the rule takes the current grid row and the
            // labels land in the one after it.
            auto *rule = new QFrame(box);
            rule->setFrameShape(QFrame::HLine);
            grid->addWidget(rule, r++, 0, 1, 2);
            style = QStringLiteral("font-weight: bold; font-size: 18px;");
            break;
        }
        case Style::method:
            name->setContentsMargins(16, 0, 0, 0);
            style = QStringLiteral("color: #757575; font-size: 12px;");
            break;
        case Style::balance:
        case Style::returns:
            style = QStringLiteral("color: #c62828; font-weight: bold;");
            break;
        case Style::change:
        case Style::exchanges:
            style = QStringLiteral("color: black; font-weight: bold;");
            break;
        case Style::caption:
            style = QStringLiteral("font-size: 12px; font-style: italic;");
            break;
        case Style::bold:
            style = QStringLiteral("font-weight: bold;");
            break;
        case Style::divider: {
            auto *rule = new QFrame(box);
            rule->setObjectName(QStringLiteral("thinDivider"));
            rule->setFrameShape(QFrame::HLine);
            rule->setStyleSheet(QStringLiteral("color: #e0e0e0;"));
            grid->addWidget(rule, r++, 0, 1, 2);
            // The labels already belong to the box, and without a place in the grid they would be
            // drawn over its corner. The continue goes on to the next summary row and skips the
            // code after the switch, which would use the deleted labels.
            delete name;
            delete amount;
            continue;
        }
        }
        name->setStyleSheet(style);
        amount->setStyleSheet(style);
        grid->addWidget(name, r, 0);
        grid->addWidget(amount, r, 1);
        ++r;
    }
    people->addWidget(section(QStringLiteral("Invoice Summary"), box, body), 2);
    column->addLayout(people);
    column->addStretch(1);
    // Handed over only now, when the body has its layout and contents, as a scroll area needs the
    // layout to be there before it can size the widget. It also becomes the owner of the body.
    scroll->setWidget(body);
    return scroll;
}

// Builds only the title bar; the space under it stays empty until setBody(), showBusy() or
// showFailure() is called. The actions widget may be null, and otherwise becomes part of the bar.
InvoiceDetailPage::InvoiceDetailPage(const QString &title, QWidget *actions, QWidget *parent)
    : QWidget(parent)
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("titleBar"));
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 8, 16, 8);
    auto *back = new QToolButton(bar);
    back->setObjectName(QStringLiteral("backButton"));
    back->setIcon(paymentIcon(PaymentIcon::back, QColor(0x21, 0x21, 0x21)));
    back->setIconSize(QSize(22, 22));
    back->setAutoRaise(true);
    barRow->addWidget(back);
    auto *heading = new QLabel(title, bar);
    heading->setObjectName(QStringLiteral("pageTitle"));
    QFont titleFont = heading->font();
    titleFont.setBold(true);
    titleFont.setPixelSize(20);
    heading->setFont(titleFont);
    barRow->addWidget(heading, 1);
    if (actions) {
        actions->setParent(bar);
        barRow->addWidget(actions);
    }
    m_column->addWidget(bar);
    connect(back, &QToolButton::clicked, this, [this] { Navigator::closeScreen(this); });
}

// Replaces whatever is under the title bar and takes ownership of the new widget, which must not
// be null. Do not pass the current body again, since it would be kept as the body and still be
// deleted.
void InvoiceDetailPage::setBody(QWidget *body)
{
    // Deletion waits for the event loop, so the body can be swapped from a handler that is running
    // inside one of its own children.
    if (m_body)
        m_body->deleteLater();
    m_body = body;
    body->setParent(this);
    m_column->addWidget(body, 1);
}

// The busy sign is an ordinary body, so there is no call to hide it: the next setBody() or
// showFailure() takes it away.
void InvoiceDetailPage::showBusy()
{
    auto *busy = new QWidget(this);
    busy->setObjectName(QStringLiteral("viewBusy"));
    auto *layout = new QVBoxLayout(busy);
    layout->addWidget(new BusyIndicator(40, QColor(), busy), 0, Qt::AlignCenter);
    setBody(busy);
}

// Goes through setBody() as well, so the message replaces the busy sign or the earlier content.
// Long messages wrap instead of widening the page.
void InvoiceDetailPage::showFailure(const QString &message)
{
    auto *failure = new QLabel(message, this);
    failure->setObjectName(QStringLiteral("viewFailure"));
    failure->setAlignment(Qt::AlignCenter);
    failure->setWordWrap(true);
    setBody(failure);
}

} // namespace pos
