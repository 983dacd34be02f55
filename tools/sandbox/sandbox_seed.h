#pragma once

// The sandbox's first state: one store of a business with one terminal, three staff members, categories, a dozen
// products with batches in several conditions (some with IMEIs), customers, the payment methods and one automatic
// offer. Every record is written with the record's own writer, so the application's readers take it back.

#include <QList>
#include <QString>

namespace pos {
class ProductBatchModel;
}

namespace pos::sandbox {

class SandboxStore;

// The collections of the document database that the sandbox keeps, in the order they are written.
const QStringList &documentCollections();

struct DemoStaff
{
    QString id;
    QString name;
    QString role;
    QString pin; // only the seed knows it; the store keeps a digest
};

inline const QString kBusinessId = QStringLiteral("b-demo");
inline const QString kStoreId = QStringLiteral("s-demo");
inline const QString kTerminalId = QStringLiteral("t-demo");
inline const QString kSupplierId = QStringLiteral("su-northgate");
// The business's second store, its terminal and its manager (PIN 4444).
inline const QString kSecondStoreId = QStringLiteral("s-north");
inline const QString kSecondTerminalId = QStringLiteral("t-north");
inline const QString kLoopbackAddress = QStringLiteral("127.0.0.1");

const QList<DemoStaff> &demoStaff();
inline const DemoStaff kSecondStoreManager{QStringLiteral("st-dana"), QStringLiteral("Dana Manager"),
                                           QStringLiteral("manager"), QStringLiteral("4444")};

// Writes the first state into an empty store. The terminal's printers are at 127.0.0.1:`printerPort`.
// An endpoint group's own seed records come from its seed function, declared below and called in one line at the end
// of seed(), in its transaction, after the base records above.
void seed(SandboxStore &store, qint64 nowMs, int printerPort);
// The selling side's records (sandbox_seed_selling.cpp): a supplier, and lost stock.
void seedSelling(SandboxStore &store, qint64 nowMs);
// The stock-takes (sandbox_seed_stock_takes.cpp): a completed one, one in progress, and one just opened in the
// second store.
void seedStockTakes(SandboxStore &store, qint64 nowMs);
// A repair job in progress with its quote and timeline (sandbox_jobs.cpp).
void seedJobs(SandboxStore &store, qint64 nowMs);
// A transfer on its way from the demo store to the second one (sandbox_stock_transfers.cpp).
void seedStockTransfers(SandboxStore &store, qint64 nowMs);
// A big store's scale on top of the first state (sandbox_seed_large.cpp): 10,000 products with a batch each and
// 50,000 invoices of the last month with their lines, in the caller's transaction.
void seedLarge(SandboxStore &store, qint64 nowMs);
// An active buyback pledge, taken at the front till as its checkout takes one (sandbox_checkout_buyback.cpp).
void seedBuybacks(SandboxStore &store, qint64 nowMs);
// Makes a batch of its product as the batch dialog's post does (sandbox_products.cpp): numbered next, its units and
// counters set, the product's totals brought up to date, its creation logged. The stored batch.
ProductBatchModel createBatch(SandboxStore &store, ProductBatchModel batch, const QString &staff, qint64 nowMs);
// Counts units of the batch lost (out of the stock for sale), with their serial numbers (sandbox_stock.cpp).
void markLost(SandboxStore &store, const QString &batchId, double quantity, const QStringList &serials);

// Makes the signed-in administrator `uid` the owner of the business and its store, with a finished profile: the
// sign-in emulator gives the account a new id at every start.
void adoptAdministrator(SandboxStore &store, const QString &uid, const QString &email, qint64 nowMs);

// Points every terminal's printers at 127.0.0.1:`printerPort` (the port may differ from one start to the next).
void pointPrintersAt(SandboxStore &store, int printerPort);

} // namespace pos::sandbox
