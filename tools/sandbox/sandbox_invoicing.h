#pragma once

// What every post of a cart shares: the lines checked against the stored batches, stock taken out and put back,
// invoice numbers, the ledger entry of a party, money at the store's decimals, and the reply bundle.

#include "model/cart.h"
#include "model/product/product_model.h"
#include "model/product_batch_model.h"
#include "model/sales_model_api.h"
#include "sandbox_routes.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace pos::sandbox {

class SandboxStore;

// Amounts at the store's decimals.
struct Money
{
    explicit Money(int decimals);
    double operator()(double amount) const;
    double scale = 100;
};

// An amount the client sent: finite, not negative and not absurd, or a 422 naming `what`.
double checkedAmount(double amount, const QString &what);

// One cart line against the stored records (never the copies the client sent).
struct StockLine
{
    CartItemModel item;
    ProductBatchModel batch;
    ProductModel product;
    double quantity = 0;
};

// The stored batch and product of a line to be sold from the store: the batch of this store, a valid quantity,
// one distinct sellable serial number per unit, and the stock for it; each batch on one line only. Refuses with a
// clear message otherwise.
StockLine sellableLine(SandboxStore &store, const CartItemModel &item, const QString &storeId,
                       const QList<StockLine> &earlier);

// Takes the line's units out of stock (its serials sold) and stores the batch and the product's stock.
void takeOutOfStock(SandboxStore &store, StockLine &line, qint64 now);
// Puts `quantity` units (the serials among them) back into the batch and the product's stock.
void putBackInStock(SandboxStore &store, ProductBatchModel &batch, double quantity, const QStringList &serials,
                    qint64 now);

// The product's stock summary as its live batches hold it: their remaining stock in all and per condition, the
// conditions with and without stock, the batches that still hold some, and the lowest selling and buying prices of
// those batches ("priceFrom", "costPriceFrom"; the product's own prices when none holds stock). The backend keeps it;
// the records carry it unchanged, so every move of a batch's stock or price works it out again.
void totalProduct(SandboxStore &store, Json &product);
// The stored product's summary worked out again after its batches' stock moved (nothing when there is none).
void retotalProduct(SandboxStore &store, const std::optional<QString> &productId, qint64 now);

// The next invoice number, drawn inside the call's transaction so a refused call leaves no gap.
int nextInvoiceNumber(SandboxStore &store);

// A party's ledger entry for a document: what it owes (`debit`) and what it paid (`credit`). `partyKey` is
// "customer" or "supplier". Kept in the "Ledger" collection, one record per entry, written by LedgerModel. Returns
// the entry's id (empty when there is no party).
QString addLedgerEntry(SandboxStore &store, const char *partyKey, const QString &partyId, const QString &storeId,
                       const QString &invoiceId, const QString &type, double debit, double credit, const Json &payments,
                       const QString &staff, const QString &terminal, qint64 now);

// The payment map of a cart: each amount checked, with its total and the cash part.
struct Payments
{
    Json map = Json::object();
    double total = 0;
    double cash = 0;
};
Payments paymentsOf(const CartModel &cart);

// Adds what the bundle's writer leaves out (the touched batches, this payment) and the stored staff member,
// terminal and customer.
Json bundleReply(SandboxStore &store, SalesModelAPI &bundle, const QString &staffId, const QString &terminalId,
                 const std::optional<QString> &customerId, const Payments &payments, double paid, double balance);

// Settles what is still owed on an invoice of one of `types` (the route's "*" is its id): the balance drops by what
// is paid, never below nothing; the payment goes into the invoice's payments and the party's ledger (`partyKey`
// "customer" or "supplier"), and the till's cash moves in (`cashIn`) or out.
Reply settleDue(Call &call, const QStringList &types, const char *partyKey, bool cashIn);

} // namespace pos::sandbox
