// A stock-take through the till's screens: the manager opens this week's count from the inventory's stock-take list,
// counts a batch of boxes one short with the scan bar, moves the cable counted beyond the records to found with a
// staff member's PIN (a wrong PIN is refused and changes nothing), and marks the count completed with a note and the
// PIN. The result is read back on other screens: the list shows the count completed, and the product batches list
// shows each batch holding what was counted.

#include "e2e/e2e_fixture.h"
#include "model/reconciliation/reconciliation_item_model.h"
#include "model/store.h"
#include "sandbox_store.h"
#include "screen/product_batch/product_batches_listing_screen.h"
#include "screen/reconciliation/manage_reconciliation.h"
#include "screen/reconciliation/reconciliation_home.h"
#include "shell/app.h"
#include "widget/tiles/gradient_card.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>

#include <functional>

namespace pos::test {
namespace {

using namespace std::chrono_literals;

// Picks two lines of the store's open stock-take by their state instead of by fixed ids, notes the
// stock of their batches before the screens touch anything, and states later expectations as
// changes to those figures. line() supplies the SKU, which finds the row on the screens and,
// through stockOfBatch(), the stored batch. Both dialogs that ask for a PIN go through
// confirmAs(). The cable's stock is checked right after its move and the boxes' stock after
// completion. The take has to be looked up at the start, since openTake() finds one just while it
// is in progress.
const QString kManager = QStringLiteral("ALEX MANAGER    MANAGER");

// The lookups read server->store() anew at each call, so they see what the screens have just
// caused to be stored.
class StockTakeRoadE2EAuthEmulator : public ApplicationRoadTest
{
protected:
    // The stock-take in progress of the store, as stored.
    Json openTake() const
    {
        // Takes the first match. Without one the result is a null Json, which the test asserts
        // against before it reads the id.
        for (const Json &take : server->store().all(QStringLiteral("Reconciliation"))) {
            if (take.value("store", std::string()) == sandbox::kStoreId.toStdString() &&
                take.value("status", std::string()) == "IN PROGRESS")
                return take;
        }
        return Json();
    }

    // Returns the first item of the given take that keep accepts; keep is not called for items of
    // other takes. When nothing fits, the result is a default item, which the test recognises by
    // its empty id.
    ReconciliationItemModel line(const QString &takeId,
                                 const std::function<bool(const ReconciliationItemModel &)> &keep) const
    {
        for (const Json &json : server->store().all(QStringLiteral("ReconciliationItem"))) {
            const ReconciliationItemModel item = ReconciliationItemModel::fromJson(json);
            if (json.value("reconciliation", std::string()) == takeId.toStdString() && keep(item))
                return item;
        }
        return {};
    }

    // The stock of the store's batch that the code names, as stored.
    double stockOfBatch(const QString &sku) const
    {
        // The code is not compared with a stored field: skuCode() works it out for the batch from
        // the store's suffix in upper case, so the store has to be read first.
        const StoreModel store = StoreModel::fromJson(*server->store().get(QStringLiteral("Store"), sandbox::kStoreId));
        for (const Json &json : server->store().all(QStringLiteral("ProductBatch"))) {
            const ProductBatchModel batch = ProductBatchModel::fromJson(json);
            if (batch.store == sandbox::kStoreId && batch.skuCode(store.barcodeSuffix.toUpper()) == sku)
                return batch.remainingStock;
        }
        // ASSERT cannot be used in a function that returns a value, so the failure is recorded and
        // -1 returned. The test goes on but is already marked as failed.
        ADD_FAILURE() << "no batch of the code " << sku.toStdString();
        return -1;
    }

    // In a staff confirmation dialog: the staff member picked once the list has loaded, and the PIN typed.
    void confirmAs(QDialog *dialog, const QString &staff, const QString &pin)
    {
        auto *box = dialog->findChild<QComboBox *>(QStringLiteral("staffBox"));
        ASSERT_NE(box, nullptr);
        // The text has to match an entry exactly, including the run of spaces in kManager. The
        // lambda after << is evaluated when the wait fails, and lists the entries that the box
        // offered at that moment.
        ASSERT_TRUE(waitUntil([&] { return box->isEnabled() && box->findText(staff) >= 0; })) << [&] {
            QStringList offered;
            for (int i = 0; i < box->count(); ++i)
                offered << box->itemText(i);
            return offered.join(QLatin1Char('|')).toStdString();
        }() << "; " << where();
        if (box->currentText() != staff)
            chooseInComboBox(box, staff);
        ASSERT_FALSE(HasFatalFailure());
        auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("pinField"));
        ASSERT_NE(field, nullptr);
        // The dialog for the move is filled in twice. Without clearing, the second PIN could be
        // added to what the refused attempt left, giving 99991111 in place of 1111.
        field->clear();
        click(field);
        type(field, pin);
    }

    // Opens the inventory's "Stock Take" list.
    ReconciliationHomeScreen *openStockTakes()
    {
        openSection(QStringLiteral("Inventory"));
        // This method returns a pointer, so it cannot use ASSERT. It gives back null after a fatal
        // failure and uses EXPECT below; the caller checks the pointer.
        if (HasFatalFailure())
            return nullptr;
        // The section opens where it was left, or on its menu.
        GradientCard *tile = nullptr;
        // When the section opens directly on the list, the first condition ends the wait before
        // the tile is looked up; tile then stays null and the click is left out.
        EXPECT_TRUE(waitUntil([&] {
            return location() == QLatin1String("/terminal/inventory/reconciliation") ||
                   (tile = menuTile(QStringLiteral("Stock\nTake"))) != nullptr;
        })) << where();
        if (tile)
            click(tile);
        EXPECT_TRUE(settlesAt(QStringLiteral("/terminal/inventory/reconciliation"))) << where();
        return shownSoon<ReconciliationHomeScreen>(window.get());
    }
};

TEST_F(StockTakeRoadE2EAuthEmulator, AStockTakeIsCountedCorrectedWithAStaffPinAndFinishedAndTheBatchShowsTheCount)
{
    const Json take = openTake();
    ASSERT_FALSE(take.is_null());
    // Two identifiers are in play: this id links the stored items to the take, while
    // reconciliationId is the number shown in the "Stock Take ID" column.
    const QString takeId = QString::fromStdString(take.value("id", std::string()));
    const QString takeNumber = QString::number(take.value("reconciliationId", 0));
    // The line must not be serial-numbered, because a quantity is typed for it, and must not have
    // been counted yet. At least 2 in stock means that counting one short still leaves something
    // found: 2 gives 1 found and 1 lost.
    const ReconciliationItemModel boxes = line(takeId, [](const ReconciliationItemModel &item) {
        return !item.enableSerialNumber && item.status == QLatin1String("not scanned") && item.quantityInStock >= 2;
    });
    const ReconciliationItemModel cable =
        line(takeId, [](const ReconciliationItemModel &item) { return item.status == QLatin1String("not found"); });
    ASSERT_FALSE(boxes.id.isEmpty());
    ASSERT_FALSE(cable.id.isEmpty());
    const int held = boxes.quantityInStock;
    // The surplus of the count over the records: with 3 in the records and 5 scanned it is 2.
    // line() selected by status alone, so the next line makes sure that there is a surplus to
    // move.
    const int extra = cable.quantityScanned - cable.quantityInStock;
    ASSERT_GT(extra, 0);
    const QString boxesBatch = boxes.sku;
    const QString cableBatch = cable.sku;
    // Both figures are read before the terminal is opened; every later stock expectation is worked
    // out from them.
    const double boxesBefore = stockOfBatch(boxesBatch);
    const double cablesBefore = stockOfBatch(cableBatch);
    ASSERT_GE(boxesBefore, held);

    openTerminalAs(QStringLiteral("st-alex"), QStringLiteral("1111"));
    ASSERT_FALSE(HasFatalFailure());
    ReconciliationHomeScreen *list = openStockTakes();
    ASSERT_NE(list, nullptr) << where();
    ASSERT_TRUE(waitUntil(
        [&] {
            return showsRowWith(list, {takeNumber, QStringLiteral("IN PROGRESS")});
        },
        20s))
        << shownTableRows(list).join(QLatin1Char('\n')).toStdString() << "\n"
        << where();
    ASSERT_TRUE(clickCell(list, QStringLiteral("Stock Take ID"), takeNumber, QStringLiteral("Manage / Take Stock")));
    ManageReconciliationScreen *manage = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (manage = shown<ManageReconciliationScreen>(window.get())) != nullptr; }))
        << where();
    // A filled "Status" cell for the boxes shows that the take's lines have loaded. A code scanned
    // earlier could meet an empty table.
    ASSERT_TRUE(waitUntil(
        [&] { return !cellText(manage, QStringLiteral("SKU"), boxes.sku, QStringLiteral("Status")).isEmpty(); }, 20s))
        << shownTableRows(manage).join(QLatin1Char('\n')).toStdString() << "\n"
        << where();

    // The boxes counted one short: the quantity typed, then the code.
    auto *quantity = shown<QLineEdit>(manage, QStringLiteral("scanQuantity"));
    auto *sku = shown<QLineEdit>(manage, QStringLiteral("scanSku"));
    ASSERT_NE(quantity, nullptr);
    ASSERT_NE(sku, nullptr);
    click(quantity);
    // The field may already hold a number; selecting it makes the typed one replace it.
    quantity->selectAll();
    type(quantity, QString::number(held - 1));
    click(sku);
    type(sku, boxes.sku);
    click(shown<QPushButton>(manage, QStringLiteral("scanSkuButton")));
    // With 5 in the records, 4 are typed and the status has to read "4 FOUND 1 LOST".
    const QString countedStatus = QStringLiteral("%1 FOUND 1 LOST").arg(held - 1);
    ASSERT_TRUE(waitUntil(
        [&] { return cellText(manage, QStringLiteral("SKU"), boxes.sku, QStringLiteral("Status")) == countedStatus; },
        20s))
        << cellText(manage, QStringLiteral("SKU"), boxes.sku, QStringLiteral("Status")).toStdString() << "; "
        << where();
    EXPECT_EQ(cellText(manage, QStringLiteral("SKU"), boxes.sku, QStringLiteral("Items Scanned")),
              QStringLiteral("%1 Units").arg(held - 1));
    shoot(window.get(), QStringLiteral("e2e_stock_take_counted"));

    // The cable beyond the records, moved to found: a wrong PIN is refused, then the manager's PIN.
    ASSERT_EQ(cellText(manage, QStringLiteral("SKU"), cable.sku, QStringLiteral("Troubleshoot")),
              QStringLiteral("Move to Found"));
    ASSERT_TRUE(clickCell(manage, QStringLiteral("SKU"), cable.sku, QStringLiteral("Troubleshoot")));
    QDialog *move = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        return (move = shownDialog<QDialog>(QStringLiteral("MoveToFoundReconciliationAlertDialog")));
    })) << where();
    // Called twice on the same open dialog, so it fills in staff, PIN and quantity afresh each
    // time. Its asserts leave just the lambda, hence the check of HasFatalFailure() after both
    // calls.
    const auto moveWithPin = [&](const QString &pin) {
        confirmAs(move, kManager, pin);
        ASSERT_FALSE(HasFatalFailure());
        auto *count = move->findChild<QLineEdit *>(QStringLiteral("quantityField"));
        ASSERT_NE(count, nullptr);
        click(count);
        count->selectAll();
        type(count, QString::number(extra));
        click(buttonWithText(move, QStringLiteral("Move to Found")));
        QWidget *question = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (question = shownDialog<QWidget>(QStringLiteral("moveToFoundQuestion"))); }))
            << where();
        click(buttonWithText(question, QStringLiteral("Yes")));
    };
    moveWithPin(QStringLiteral("9999"));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitUntil([&] { return shownToasts().contains(QStringLiteral("Incorrect PIN"), Qt::CaseInsensitive); }))
        << where();
    // The second attempt needs the dialog still open and offering its button again, so this is
    // waited for before anything more is typed.
    ASSERT_TRUE(waitUntil([&] { return buttonWithText(move, QStringLiteral("Move to Found")) != nullptr; })) << where();
    EXPECT_EQ(stockOfBatch(cableBatch), cablesBefore);
    moveWithPin(QStringLiteral("1111"));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(
        waitUntil([&] { return !shownDialog<QDialog>(QStringLiteral("MoveToFoundReconciliationAlertDialog")); }, 20s))
        << where();
    // The surplus is in the batch's stock as soon as the dialog has closed, while the stock-take
    // itself is still in progress.
    EXPECT_EQ(stockOfBatch(cableBatch), cablesBefore + extra);
    ASSERT_TRUE(waitUntil(
        [&] {
            // The cell offered "Move to Found" before. Its change to "Print New SKU" shows that
            // the screen has caught up with the move before the count is completed.
            return cellText(manage, QStringLiteral("SKU"), cable.sku, QStringLiteral("Troubleshoot")) ==
                   QStringLiteral("Print New SKU");
        },
        20s))
        << shownTableRows(manage).join(QLatin1Char('\n')).toStdString() << "\n"
        << where();
    shoot(window.get(), QStringLiteral("e2e_stock_take_moved_to_found"));

    // Finished with a note and the manager's PIN.
    click(manage->footerButton(QStringLiteral("Mark as Completed")));
    QDialog *complete = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        return (complete = shownDialog<QDialog>(QStringLiteral("MarkReconciliationCompleteAlertDialog")));
    })) << where();
    confirmAs(complete, kManager, QStringLiteral("1111"));
    ASSERT_FALSE(HasFatalFailure());
    auto *note = complete->findChild<QPlainTextEdit *>(QStringLiteral("noteField"));
    ASSERT_NE(note, nullptr);
    click(note);
    type(note, QStringLiteral("Shop floor counted"));
    shoot(complete, QStringLiteral("e2e_stock_take_complete_dialog"));
    click(buttonWithText(complete, QStringLiteral("Mark as Complete")));
    // The dialog's closing is the sign that the completion went through, so the stored records are
    // read after it.
    ASSERT_TRUE(
        waitUntil([&] { return !shownDialog<QDialog>(QStringLiteral("MarkReconciliationCompleteAlertDialog")); }, 20s))
        << where();
    // Read by id, because openTake() passes over a take that is no longer in progress.
    EXPECT_EQ(QString::fromStdString(
                  server->store().get(QStringLiteral("Reconciliation"), takeId)->value("status", std::string())),
              QStringLiteral("COMPLETED"));
    // One is taken off the batch's own stock instead of expecting held - 1, because the earlier
    // check allows the stock to be larger than the count's figure: with 6 in stock and 5 in the
    // records, 5 are expected to remain.
    EXPECT_EQ(stockOfBatch(boxesBatch), boxesBefore - 1);

    // Read back: the list shows the count completed.
    list = openStockTakes();
    shoot(window.get(), QStringLiteral("e2e_stock_take_list_again"));
    ASSERT_NE(list, nullptr) << where();
    ASSERT_TRUE(waitUntil(
        [&] {
            return showsRowWith(list, {takeNumber, QStringLiteral("COMPLETED")});
        },
        20s))
        << shownTableRows(list).join(QLatin1Char('\n')).toStdString() << "\n"
        << where();
    shoot(window.get(), QStringLiteral("e2e_stock_take_completed"));

    // And the product batches list shows each batch with the stock counted.
    ProductBatchesListingScreen *batches = openProductBatches();
    ASSERT_FALSE(HasFatalFailure());
    // The same figures that were checked in the store are now looked for on the screen: the boxes
    // down by one here, the cable up by extra below.
    expectBatchStock(batches, boxes.sku, boxesBefore - 1);
    shoot(window.get(), QStringLiteral("e2e_stock_take_batch_counted"));
    expectBatchStock(batches, cable.sku, cablesBefore + extra);
}

} // namespace
} // namespace pos::test
