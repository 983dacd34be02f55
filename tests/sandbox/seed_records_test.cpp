// Every record the sandbox seeds passes the application's own readers: the API's records through fromJson, and the
// documents the sandbox writes to the document database, read back from the emulator, through the document readers.

#include "model/business.h"
#include "model/customer.h"
#include "model/job_model.h"
#include "model/payment_methord_model.h"
#include "model/product/category_model.h"
#include "model/product/offer.h"
#include "model/product/product_model.h"
#include "model/product_batch_model.h"
#include "model/product_condition.h"
#include "model/reconciliation/reconciliation_item_model.h"
#include "model/reconciliation/reconciliation_model.h"
#include "model/reconciliation/reconciliation_scan_history_model.h"
#include "model/staff.h"
#include "model/staff_role.h"
#include "model/store.h"
#include "model/store_type.h"
#include "model/terminal.h"
#include "model/user.h"
#include "sandbox/sandbox_fixture.h"
#include "sandbox_seed.h"
#include "sandbox_store.h"
#include "support/run_task.h"
#include "support/test_paths.h"

#include <QDir>
#include <QFile>

#include "model/json.h"

#include <functional>

namespace pos::test {
namespace {

using pos::Json;

// Adds nothing to SandboxTest, which supplies the running server and the document database used
// below. The suite name still matters: "AuthEmulator" in it marks the suites that use the run's
// sign-in emulator.
class SandboxSeedAuthEmulator : public SandboxTest
{
};

TEST_F(SandboxSeedAuthEmulator, EverySeededRecordPassesTheApplicationsReaders)
{
    using Reader = std::function<void(const Json &)>;
    // Pairs each collection with the reader the application uses for it. The parsed model is
    // thrown away, because a record that does not fit shows itself by an exception.
    const struct
    {
        const char *collection;
        // A lower bound, so the seed may grow without a change here. It also keeps an empty
        // collection from passing, since the loop over its records would then check nothing.
        int atLeast;
        Reader read;
    } apiRecords[] = {
        {"Product", 12, [](const Json &j) { (void)ProductModel::fromJson(j); }},
        {"ProductBatch", 12, [](const Json &j) { (void)ProductBatchModel::fromJson(j); }},
        {"Category", 3, [](const Json &j) { (void)CategoryModel::fromJson(j); }},
        {"Customer", 1, [](const Json &j) { (void)CustomerModel::fromJson(j); }},
        {"Offer", 1, [](const Json &j) { (void)OfferModel::fromJson(j); }},
        {"Terminal", 1, [](const Json &j) { (void)TerminalModel::fromJson(j); }},
        {"Staff", 3, [](const Json &j) { (void)StaffModel::fromJson(j); }},
        {"Store", 1, [](const Json &j) { (void)StoreModel::fromJson(j); }},
        {"User", 1, [](const Json &j) { (void)UserModel::fromJson(j); }},
        {"Reconciliation", 3, [](const Json &j) { (void)ReconciliationModel::fromJson(j); }},
        {"ReconciliationItem", 12, [](const Json &j) { (void)ReconciliationItemModel::fromJson(j); }},
        {"ReconciliationScanHistory", 3, [](const Json &j) { (void)ReconciliationScanHistoryModel::fromJson(j); }},
        {"Job", 1, [](const Json &j) { (void)JobModel::fromJson(j); }},
    };
    for (const auto &row : apiRecords) {
        const QList<Json> records = server->store().all(QString::fromLatin1(row.collection));
        // An expectation and not an assertion: one short collection is reported by name and the
        // collections after it are still read.
        EXPECT_GE(records.size(), row.atLeast) << row.collection;
        for (const Json &record : records)
            EXPECT_NO_THROW(row.read(record)) << row.collection << ": " << record.dump();
    }

    // The documents, as the application reads them from the emulator.
    using DocumentReader = std::function<void(const DocumentSnapshot &)>;
    // The same idea for the document database, where some models read the snapshot itself and
    // others only its data. No minimum is kept here beyond one document for each collection.
    const struct
    {
        const char *collection;
        DocumentReader read;
    } documents[] = {
        {"Business", [](const DocumentSnapshot &d) { (void)BusinessModel::fromDocumentSnapshot(d); }},
        {"Store", [](const DocumentSnapshot &d) { (void)StoreModel::fromDocumentSnapshot(d); }},
        {"Terminal", [](const DocumentSnapshot &d) { (void)TerminalModel::fromDocumentSnapshot(d); }},
        {"Staff", [](const DocumentSnapshot &d) { (void)StaffModel::fromDocumentSnapshot(d); }},
        {"User", [](const DocumentSnapshot &d) { (void)UserModel::fromJson(d.data()); }},
        {"PaymentMethod", [](const DocumentSnapshot &d) { (void)PaymentMethodModel::fromJson(d.data()); }},
        {"StoreType", [](const DocumentSnapshot &d) { (void)StoreTypeModel(d); }},
        {"StaffRole", [](const DocumentSnapshot &d) { (void)StaffRoleModel(d); }},
        {"ProductCondition", [](const DocumentSnapshot &d) { (void)ProductConditionModel(d); }},
        // The job screen reads a job and its timeline from their documents.
        {"Job", [](const DocumentSnapshot &d) { (void)JobModel::fromJson(d.data()); }},
        {"JobTimeline",
         [](const DocumentSnapshot &d) {
             // The defaults are picked so that a missing field fails. An absent comment or
             // createdOn becomes null, which is neither a string nor an integer, and an absent
             // deleted or blocked counts as true. An entry passes only with both flags present and
             // false.
             if (!d.data().value("comment", Json()).is_string() ||
                 !d.data().value("createdOn", Json()).is_number_integer() || d.data().value("deleted", true) ||
                 d.data().value("blocked", true))
                 throw std::runtime_error("not an entry the job screen shows");
         }},
    };
    for (const auto &row : documents) {
        const QList<DocumentSnapshot> found =
            runTask(database->runQuery(DocumentQuery(QString::fromLatin1(row.collection))));
        // Without this a collection that was never written would pass, as the loop below would
        // have nothing to read.
        EXPECT_FALSE(found.isEmpty()) << row.collection;
        for (const DocumentSnapshot &document : found)
            EXPECT_NO_THROW(row.read(document)) << document.path().toStdString() << ": " << document.data().dump();
    }

    // The store the administrator's list shows: theirs, live, in pounds to 2 decimals, with 127.0.0.1 printers only.
    const StoreModel store =
        StoreModel::fromDocumentSnapshot(runTask(database->getDocument(QStringLiteral("Store/") + sandbox::kStoreId)));
    // Compares the whole list, so a second administrator on the store fails as much as a missing
    // one.
    EXPECT_EQ(store.admin, QStringList{server->adminUid()});
    EXPECT_EQ(store.currencyCode, QStringLiteral("GBP"));
    EXPECT_EQ(store.decimal, 2);
    // The query asks for no order, so the names are sorted before they are compared. The expected
    // list below has to stay in alphabetical order for the same reason.
    const QStringList methods = [&] {
        QStringList names;
        for (const DocumentSnapshot &d : runTask(database->runQuery(DocumentQuery(QStringLiteral("PaymentMethod")))))
            names.append(PaymentMethodModel::fromJson(d.data()).name);
        names.sort();
        return names;
    }();
    EXPECT_EQ(methods, (QStringList{QStringLiteral("Bank Direct"), QStringLiteral("Card"), QStringLiteral("Cash")}));
    // The conditions as the drop-downs ask for them (live ones, by position): all of them, in the seed's order.
    QStringList conditionNames;
    DocumentQuery liveConditions(QStringLiteral("ProductCondition"));
    // The filter matches a stored false, so a condition written without the deleted field would
    // drop out of the list and fail the comparison below.
    liveConditions.where(QStringLiteral("deleted"), FieldOperator::equal, Json(false));
    liveConditions.orderedBy(QStringLiteral("position"));
    for (const DocumentSnapshot &d : runTask(database->runQuery(liveConditions)))
        conditionNames.append(ProductConditionModel(d).name);
    // Not sorted here, unlike the payment methods: the order that position gives is part of what
    // is checked.
    EXPECT_EQ(conditionNames,
              (QStringList{QStringLiteral("New"), QStringLiteral("Used - Grade A"), QStringLiteral("Used - Grade B")}));
    for (const DocumentSnapshot &d : runTask(database->runQuery(DocumentQuery(QStringLiteral("Terminal"))))) {
        const TerminalModel terminal = TerminalModel::fromDocumentSnapshot(d);
        EXPECT_EQ(terminal.receiptThermalPrinterIP, QStringLiteral("127.0.0.1"));
        EXPECT_EQ(terminal.labelThermalPrinterIP, QStringLiteral("127.0.0.1"));
        // The port is asked of the running server and not written as a number, so the seeded
        // terminals have to point at the printer port of this very run.
        EXPECT_EQ(terminal.receiptThermalPrinterPort, server->printerPort());
    }

    // Batches in several conditions, some with IMEIs; no staff PIN kept as it was typed.
    QStringList conditions;
    // Counts batches and not serial numbers: a batch with five of them adds 1, one with none adds
    // 0.
    int serialised = 0;
    for (const Json &json : server->store().all(QStringLiteral("ProductBatch"))) {
        const ProductBatchModel batch = ProductBatchModel::fromJson(json);
        // Gathers the distinct conditions. Batches without a condition share the empty string and
        // so add one entry between them, however many they are.
        if (!conditions.contains(batch.condition.value_or(QString())))
            conditions.append(batch.condition.value_or(QString()));
        serialised += batch.serialNumberIndexes.isEmpty() ? 0 : 1;
    }
    EXPECT_GE(conditions.size(), 3);
    EXPECT_GE(serialised, 4);
    for (const sandbox::DemoStaff &member : sandbox::demoStaff()) {
        // Each demo member needs a Staff record under the same id, because the result is
        // dereferenced without a check.
        const StaffModel staff = StaffModel::fromJson(*server->store().get(QStringLiteral("Staff"), member.id));
        EXPECT_NE(staff.password, member.pin);
        // The stored password differs from the PIN and yet has to match it through secretMatches.
        // The refusal below guards against a check that accepts anything, and it relies on no demo
        // member having 9999 as PIN.
        EXPECT_TRUE(sandbox::secretMatches(member.pin, staff.password));
        EXPECT_FALSE(sandbox::secretMatches(QStringLiteral("9999"), staff.password));
    }
}

// A newcomer learns every PIN of the first state from the README and from what tools/run-app prints, and has time
// to look round before the inactivity question.
TEST_F(SandboxSeedAuthEmulator, TheReadmeAndRunAppNameEveryPinOfTheSeed)
{
    // The repository's root, taken as two levels above the test data directory.
    const QDir root(testDataDir() + QStringLiteral("/../.."));
    const auto contents = [&](const QString &name) {
        QFile file(root.filePath(name));
        // An assertion cannot be used in a lambda that returns a value. If the file does not open,
        // the text comes back empty and the searches below fail as well.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        return QString::fromUtf8(file.readAll());
    };
    const QString readme = contents(QStringLiteral("README.md"));
    const QString runApp = contents(QStringLiteral("tools/run-app"));
    const QList<Json> terminals = server->store().all(QStringLiteral("Terminal"));
    ASSERT_FALSE(terminals.isEmpty());
    for (const Json &json : terminals) {
        const TerminalModel terminal = TerminalModel::fromJson(json);
        // An empty PIN has to stop the test here: the text searched for in run-app would shrink to
        // its punctuation, which could be found without any PIN being printed.
        ASSERT_FALSE(terminal.pin.isEmpty()) << terminal.id.toStdString();
        // The closing backtick is part of the search so that a PIN cannot match the start of a
        // longer one: 123 is not found in "till PIN `1234`". The closing quote does the same for
        // run-app below.
        const QString line = QStringLiteral("till PIN `") + terminal.pin + QLatin1Char('`');
        EXPECT_TRUE(readme.contains(line)) << line.toStdString();
        EXPECT_TRUE(runApp.contains(QStringLiteral("): ") + terminal.pin + QLatin1Char('"')))
            << terminal.pin.toStdString();
    }
    for (const sandbox::DemoStaff &member : sandbox::demoStaff()) {
        // Name, role in brackets and the bar that ends the table cell, built from the seed's own
        // data. Renaming a member or changing a role therefore fails until the README is changed
        // too.
        const QString row = member.name + QStringLiteral(" (") + member.role + QStringLiteral(") |");
        EXPECT_TRUE(readme.contains(row)) << row.toStdString();
        // The PIN may stand anywhere in the README between backticks; it is not tied to the
        // member's row.
        EXPECT_TRUE(readme.contains(QLatin1Char('`') + member.pin + QLatin1Char('`'))) << member.pin.toStdString();
    }
    const StoreModel store = StoreModel::fromJson(server->store().all(QStringLiteral("Store")).first());
    // Asked before the count runs out (else never), and not within the first minute.
    EXPECT_LT(store.terminalSessionShowInActivityDialogDuration.toDouble(),
              double(store.terminalSessionTimeoutSeconds()));
    // Exactly 60 passes, whereas the check above is strict: a question due at the very second of
    // the timeout fails.
    EXPECT_GE(store.terminalSessionShowInActivityDialogDuration.toDouble(), 60.0);
    // Ties the README's sentence to the seeded value. With a duration of 240 the README has to
    // contain "240, which", so changing either the number or the wording around it means changing
    // the other side.
    EXPECT_TRUE(readme.contains(QString::number(store.terminalSessionShowInActivityDialogDuration.toInteger()) +
                                QStringLiteral(", which")));
}

} // namespace
} // namespace pos::test
