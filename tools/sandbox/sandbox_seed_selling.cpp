// The selling side's own first records: a supplier the store buys its stock from, and stock a stock-take could
// not find (two cases of one batch, one phone by its serial number).

#include "model/supplier.h"
#include "sandbox_seed.h"
#include "sandbox_store.h"

#include "model/json.h"

namespace pos::sandbox {

void seedSelling(SandboxStore &store, qint64 nowMs)
{
    SupplierModel supplier;
    supplier.id = kSupplierId;
    supplier.name = QStringLiteral("Northgate Mobile Supplies");
    supplier.company = supplier.name;
    supplier.email = QStringLiteral("orders@northgate.example.com");
    supplier.phone = QStringLiteral("07000 000101");
    supplier.address = QStringLiteral("4 Dock Road");
    supplier.townOrCity = QStringLiteral("Leeds");
    supplier.postalCode = QStringLiteral("LS1 4AB");
    supplier.store = kStoreId;
    supplier.serverTimestamp = nowMs;
    supplier.createdOn = nowMs;
    supplier.updatedOn = nowMs;
    supplier.serverId = supplier.id;
    supplier.env = QStringLiteral("productionRelease");
    store.put(QStringLiteral("Supplier"), supplier.id, supplier.toJson());

    for (const Json &batch : store.all(QStringLiteral("ProductBatch"))) {
        const std::string product = batch.value("product", std::string());
        const QString id = QString::fromStdString(batch.value("_id", std::string()));
        if (product == "p-case-aurora")
            markLost(store, id, 2, {});
        else if (product == "p-nimbus-12" && batch.value("condition", std::string()) == "used-b")
            markLost(store, id, 1, {QStringLiteral("490154203237534")});
    }
}

} // namespace pos::sandbox
