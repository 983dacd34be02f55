#pragma once

// The money summaries of the purchase, purchase-return and sales-return pages, as label and amount rows with the
// look each row takes; and the page frame the three share: the header facts, the lines, the staff member, the party
// and the summary.

#include "model/invoice.h"
#include "model/invoice_return.h"
#include "model/store.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace pos {

struct SummaryRow
{
    enum class Style {
        plain,
        discount,
        fee,
        total,
        method,
        balance,
        change,
        returns,
        exchanges,
        net,
        caption,
        bold,
        divider
    };
    QString label;
    QString value;
    Style style = Style::plain;

    bool operator==(const SummaryRow &) const = default;
};

// The figures of a summary without settlement rows.
struct SummaryTotals
{
    double subtotal = 0;
    double vat = 0;
    double gst = 0;
    double total = 0;
    double paid = 0;
    double balance = 0;
};
// How the fee and discount entries read: the sales page shows every entry's amount as money in the row's plain
// look; the purchase and return pages show a percentage as its percentage, discounts in red; the buyback pages show
// a percentage with two decimals ("10.00%").
enum class EntryRows { plainMoney, styledPercentages, styledFixedPercentages };
// "Subtotal", a row per fee or discount entry, the tax row ("Tax (VAT)" with VAT receipts, else "Tax (GST)", each
// only above 0), "Total", "Paid", a row per payment method and "Balance" or "Change Given".
QList<SummaryRow> totalsSummaryRows(const SummaryTotals &totals, const QList<FeeOrDiscountModel> &entries,
                                    const JsonValue &methods, const StoreModel &store, EntryRows entryRows);

// A purchase's (and a purchase return's) summary: everything on the cost side.
QList<SummaryRow> purchaseInvoiceSummaryRows(const InvoiceModel &invoice, const StoreModel &store);
QList<SummaryRow> purchaseReturnSummaryRows(const InvoiceReturnModel &invoiceReturn, const StoreModel &store);
// A sales return's: the settlement figures when the return holds them, else the plain totals.
QList<SummaryRow> salesReturnSummaryRows(const InvoiceReturnModel &invoiceReturn, const StoreModel &store);

// A buyback pledge's summary: as a purchase's, its percentage entries with two decimals.
QList<SummaryRow> buybackPurchaseSummaryRows(const InvoiceModel &invoice, const StoreModel &store);
// A buyback sale's: "BuyBack Sale", with a commission rate its fee and repurchase and a thin divider, "Subtotal"
// before adjustments, the entries, GST only without VAT receipts, "Total" and the payment rows.
QList<SummaryRow> buybackSalesSummaryRows(const InvoiceModel &invoice, const StoreModel &store);

// What the frame shows in its header.
struct InvoiceDetailHeader
{
    std::optional<QString> location;
    std::optional<QString> channel;
    std::optional<QString> notes;
    std::optional<QString> reference;
    std::optional<QString> terminalName;
    QString number;
    qint64 createdOn = 0;
};

// The header of an invoice's own page: its place, notes, till, "#" and number, and time.
InvoiceDetailHeader invoiceDetailHeaderOf(const InvoiceModel &invoice);

// The page body: header, `lines` (the items card), the Staff card, the party column under `partyHeading`, and the
// summary box. The body takes ownership of the widgets. With `peopleHeader` the staff and party columns stand
// under it, the three together as wide as the summary.
QWidget *buildInvoiceDetailBody(const InvoiceDetailHeader &header, QWidget *lines, QWidget *staff,
                                const QString &partyHeading, QWidget *party, const QList<SummaryRow> &summary,
                                QWidget *parent, QWidget *peopleHeader = nullptr);
// A page with its title bar (a back arrow, `title`, then `actions` when given) over `body`, which the caller fills
// with setBody.
class InvoiceDetailPage : public QWidget
{
public:
    InvoiceDetailPage(const QString &title, QWidget *actions, QWidget *parent = nullptr);
    // Replaces what the page shows under its title bar.
    void setBody(QWidget *body);
    QWidget *body() const { return m_body; }
    // A centred busy indicator, or the failure's message, in place of the body.
    void showBusy();
    void showFailure(const QString &message);

private:
    QVBoxLayout *m_column = nullptr;
    QWidget *m_body = nullptr;
};

// The party column of a page without a customer: a grey person and "Guest customer".
QWidget *guestCustomerView(QWidget *parent);

} // namespace pos
