// The selling side's own first records: a second store of the business (with its own terminal and manager) that
// stock is transferred to, a supplier the store buys its stock from, and stock a stock-take could not find (two
// cases of one batch, one phone by its serial number).

#include "model/staff.h"
#include "model/supplier.h"
#include "sandbox_seed.h"
#include "sandbox_store.h"

#include "model/json.h"

namespace pos::sandbox {

// The second store and its terminal are made by copying the first ones and are skipped if those
// are absent, while the manager and the supplier are written either way. The product batches must
// already be stored, since the last step looks through them for stock to mark as lost.
void seedSelling(SandboxStore &store, qint64 nowMs)
{
    if (std::optional<Json> first = store.get(QStringLiteral("Store"), kStoreId)) {
        Json second = *first;
        second["_id"] = kSecondStoreId.toStdString();
        second["serverId"] = kSecondStoreId.toStdString();
        second["name"] = "Demo Store North";
        // Replaces the copied list, so the first store's staff do not also appear as staff of the
        // second.
        second["staff"] = Json::array({kSecondStoreManager.id.toStdString()});
        store.put(QStringLiteral("Store"), kSecondStoreId, second);
    }
    if (std::optional<Json> till = store.get(QStringLiteral("Terminal"), kTerminalId)) {
        Json second = *till;
        second["_id"] = kSecondTerminalId.toStdString();
        second["serverId"] = kSecondTerminalId.toStdString();
        second["name"] = "North Till";
        // Without this the copied terminal would still belong to the first store.
        second["store"] = kSecondStoreId.toStdString();
        store.put(QStringLiteral("Terminal"), kSecondTerminalId, second);
    }
    StaffModel manager;
    manager.id = kSecondStoreManager.id;
    manager.role = kSecondStoreManager.role;
    manager.name = kSecondStoreManager.name;
    // Split at the first space, as for the other staff: the first word is the first name and the
    // rest the last name.
    manager.firstName = manager.name.section(QLatin1Char(' '), 0, 0);
    manager.lastName = manager.name.section(QLatin1Char(' '), 1);
    manager.password = digestSecret(kSecondStoreManager.pin);
    manager.store = kSecondStoreId;
    manager.email = QStringLiteral("dana@example.com");
    manager.createdOn = nowMs;
    manager.updatedOn = nowMs;
    manager.serverTimestamp = nowMs;
    manager.serverId = manager.id;
    store.put(QStringLiteral("Staff"), manager.id, manager.toJson());

    SupplierModel supplier;
    supplier.id = kSupplierId;
    supplier.name = QStringLiteral("Northgate Mobile Supplies");
    supplier.company = supplier.name;
    supplier.email = QStringLiteral("orders@northgate.example.com");
    supplier.phone = QStringLiteral("07000 000101");
    supplier.address = QStringLiteral("4 Dock Road");
    supplier.townOrCity = QStringLiteral("Leeds");
    supplier.postalCode = QStringLiteral("LS1 4AB");
    // The supplier belongs to the first store, unlike the manager above, who belongs to the
    // second.
    supplier.store = kStoreId;
    supplier.serverTimestamp = nowMs;
    supplier.createdOn = nowMs;
    supplier.updatedOn = nowMs;
    supplier.serverId = supplier.id;
    supplier.env = QStringLiteral("productionRelease");
    store.put(QStringLiteral("Supplier"), supplier.id, supplier.toJson());

    for (const Json &batch : store.all(QStringLiteral("ProductBatch"))) {
        // A missing product reads as an empty string and matches neither case. A batch of
        // p-case-aurora loses two units by quantity; a p-nimbus-12 batch loses one, named by its
        // serial number, and only if its condition is used-b.
        const std::string product = batch.value("product", std::string());
        const QString id = QString::fromStdString(batch.value("_id", std::string()));
        if (product == "p-case-aurora")
            markLost(store, id, 2, {});
        else if (product == "p-nimbus-12" && batch.value("condition", std::string()) == "used-b")
            markLost(store, id, 1, {QStringLiteral("490154203237534")});
    }
}

} // namespace pos::sandbox
