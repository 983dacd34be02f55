// A stock transfer between the business's two stores through the tills' screens: at Demo Store the manager picks
// three cases in the transfer picker, sends them to Demo Store North and finds the transfer pending in the sent list
// and the cases gone from the batch's stock; then on the other store's computer the administrator sets up North Till,
// its manager logs in, ticks the transfer's line in the received list and accepts the three. The result is read back
// on other screens: the received list shows the transfer transferred and nothing pending, and North's product
// batches list shows the three cases in stock.

#include "e2e/e2e_fixture.h"
#include "model/product_batch_model.h"
#include "model/store.h"
#include "platform/preferences.h"
#include "route/app_router.h"
#include "sandbox_seed.h"
#include "sandbox_store.h"
#include "screen/product_batch/product_batches_listing_screen.h"
#include "shell/app.h"
#include "util/device_info.h"
#include "widget/tiles/gradient_card.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>

namespace pos::test {
namespace {

using namespace std::chrono_literals;

const QString kTransferredCases = QStringLiteral("p-case-aurora");

class TransferRoadE2EAuthEmulator : public ApplicationRoadTest
{
protected:
    // The store's batch of the cases, as stored: at the sending store of the seeded product, at the receiving one of
    // its own product of the same barcode.
    std::optional<ProductBatchModel> batchIn(const QString &storeId) const
    {
        const std::optional<Json> cases = server->store().get(QStringLiteral("Product"), kTransferredCases);
        const Json barcode = cases ? cases->value("eanOrUpc", Json()) : Json();
        for (const Json &json : server->store().all(QStringLiteral("ProductBatch"))) {
            const ProductBatchModel batch = ProductBatchModel::fromJson(json);
            if (batch.store != storeId)
                continue;
            const std::optional<Json> product =
                server->store().get(QStringLiteral("Product"), batch.product.value_or(QString()));
            if (batch.product == kTransferredCases ||
                (product && product->value("store", Json()) == Json(storeId.toStdString()) &&
                 product->value("eanOrUpc", Json()) == barcode))
                return batch;
        }
        return std::nullopt;
    }

    QString skuOf(const ProductBatchModel &batch, const QString &storeId) const
    {
        const StoreModel store = StoreModel::fromJson(*server->store().get(QStringLiteral("Store"), storeId));
        return batch.skuCode(store.barcodeSuffix.toUpper());
    }

    // The inventory's stock transfer menu, then its tile of that title.
    void openTransfers(const QString &tile, const QString &path)
    {
        openSection(QStringLiteral("Inventory"));
        ASSERT_FALSE(HasFatalFailure());
        GradientCard *hub = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            return location() == QLatin1String("/terminal/inventory/stock-transfer") ||
                   (hub = menuTile(QStringLiteral("Stock\nTransfer"))) != nullptr;
        })) << where();
        if (hub)
            click(hub);
        ASSERT_TRUE(settlesAt(QStringLiteral("/terminal/inventory/stock-transfer"))) << where();
        GradientCard *entry = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (entry = menuTile(tile)) != nullptr; })) << where();
        click(entry);
        ASSERT_TRUE(settlesAt(path)) << where();
    }

    // A confirmation of the transfer screens answered with its button of that text.
    void confirmWith(const QString &answer)
    {
        QWidget *question = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (question = shownDialog(QStringLiteral("transferConfirmation"))); }))
            << where();
        click(buttonWithText(question, answer));
    }

    // The other store's computer: this one put away, a second one (its own machine id, no terminal set up on it)
    // started on the sign-in page.
    void startSecondComputer()
    {
        window.reset();
        root = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(!QFile::exists(Preferences::defaultFileName()) || QFile::remove(Preferences::defaultFileName()));
        setDeviceUniqueIdForTesting(QStringLiteral("sandbox-road-north-machine"));
        // Its till's printers on this test's loopback printer too.
        runTask(server->writeDocument(QStringLiteral("Terminal"), sandbox::kSecondTerminalId));
        window = std::make_unique<QMainWindow>();
        window->resize(1280, 720);
        startApplication();
    }
};

TEST_F(TransferRoadE2EAuthEmulator, ATransferSentFromOneStoreIsAcceptedInTheOtherAndBothStocksAndListsShowIt)
{
    const std::optional<ProductBatchModel> sending = batchIn(sandbox::kStoreId);
    ASSERT_TRUE(sending);
    ASSERT_FALSE(batchIn(sandbox::kSecondStoreId)) << "North holds no cases yet";
    const double casesBefore = sending->remainingStock;
    const QString sendingSku = skuOf(*sending, sandbox::kStoreId);
    openTerminalAs(QStringLiteral("st-alex"), QStringLiteral("1111"));
    ASSERT_FALSE(HasFatalFailure());

    // 1. Sent from Demo Store: the cases found in the picker and ticked, three of them to Demo Store North.
    openTransfers(QStringLiteral("Create\ntransfer"), QStringLiteral("/terminal/inventory/stock-transfer/list"));
    ASSERT_FALSE(HasFatalFailure());
    QLineEdit *search = shownSoon<QLineEdit>(window.get(), QStringLiteral("searchProduct"));
    ASSERT_NE(search, nullptr) << where();
    click(search);
    type(search, QStringLiteral("Clear Case"));
    QCheckBox *tick = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] { return (tick = shown<QCheckBox>(window.get(), QStringLiteral("stockTransferCheckBox:") + sendingSku)); },
        20s))
        << sendingSku.toStdString() << " not in\n"
        << shownTableRows(window.get()).join(QLatin1Char('\n')).toStdString() << "; " << where();
    click(tick);
    QPushButton *proceed = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        return (proceed = shown<QPushButton>(window.get(), QStringLiteral("proceedTransfer")));
    })) << where();
    click(proceed);
    ASSERT_TRUE(settlesAt(QStringLiteral("/terminal/inventory/stock-transfer/create"))) << where();
    QComboBox *destination = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            destination = shown<QComboBox>(window.get(), QStringLiteral("destinationStore"));
            return destination && destination->findText(QStringLiteral("Demo Store North")) >= 0;
        },
        20s))
        << where();
    chooseInComboBox(destination, QStringLiteral("Demo Store North"));
    ASSERT_FALSE(HasFatalFailure());
    QWidget *line = shownSoon<QWidget>(window.get(), QStringLiteral("transferLine:") + sendingSku);
    ASSERT_NE(line, nullptr) << where();
    QLineEdit *quantity = shownSoon<QLineEdit>(line, QStringLiteral("quantityField"));
    ASSERT_NE(quantity, nullptr) << where();
    click(quantity);
    quantity->selectAll();
    type(quantity, QStringLiteral("3"));
    shoot(window.get(), QStringLiteral("e2e_transfer_create"));
    click(shown<QPushButton>(window.get(), QStringLiteral("transferActionButton")));
    confirmWith(QStringLiteral("Confirm"));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(settlesAt(QStringLiteral("/terminal/inventory/stock-transfer"), 20s)) << where();
    // The newest transfer is the one sent now.
    Json sent = Json::object();
    for (const Json &transfer : server->store().all(QStringLiteral("StockTransfer")))
        if (transfer.value("transferId", 0) > sent.value("transferId", 0))
            sent = transfer;
    ASSERT_TRUE(sent.contains("transferId"));
    EXPECT_EQ(sent.value("status", std::string()), "pending");
    const QString reference = QStringLiteral("TR%1").arg(sent.value("transferId", 0));

    // The sent list shows it on its way; the batch holds three cases fewer.
    openTransfers(QStringLiteral("Sent"), QStringLiteral("/terminal/inventory/stock-transfer/sent"));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitUntil(
        [&] {
            return showsRowWith(window.get(),
                                {reference, QStringLiteral("Demo Store North"), QStringLiteral("PENDING")});
        },
        20s))
        << shownTableRows(window.get()).join(QLatin1Char('\n')).toStdString() << "; " << where();
    shoot(window.get(), QStringLiteral("e2e_transfer_sent"));
    ProductBatchesListingScreen *batches = openProductBatches();
    ASSERT_FALSE(HasFatalFailure());
    expectBatchStock(batches, sendingSku, casesBefore - 3);

    // 2. Received at Demo Store North, on its own computer: its till set up, its manager logged in, the transfer's
    // line ticked in the received list and the three accepted.
    startSecondComputer();
    ASSERT_FALSE(HasFatalFailure());
    signInAsAdministrator();
    ASSERT_FALSE(HasFatalFailure());
    linkTerminal(sandbox::kSecondStoreId);
    ASSERT_FALSE(HasFatalFailure());
    staffLogsIn(sandbox::kSecondStoreManager.id, sandbox::kSecondStoreManager.pin);
    ASSERT_FALSE(HasFatalFailure());
    openTransfers(QStringLiteral("Received"), QStringLiteral("/terminal/inventory/stock-transfer/received"));
    ASSERT_FALSE(HasFatalFailure());
    QPushButton *update = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            update = shown<QPushButton>(window.get(),
                                        QStringLiteral("transferIdButton:%1").arg(sent.value("transferId", 0)));
            return update != nullptr;
        },
        20s))
        << shownTableRows(window.get()).join(QLatin1Char('\n')).toStdString() << "; " << where();
    click(update);
    ASSERT_TRUE(settlesAt(QStringLiteral("/terminal/inventory/stock-transfer/received-item-list"))) << where();
    QCheckBox *item = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            for (QCheckBox *box : window->findChildren<QCheckBox *>())
                if (box->isVisible() && box->objectName().startsWith(QLatin1String("itemTickBox:")))
                    item = box;
            return item != nullptr;
        },
        20s))
        << shownTableRows(window.get()).join(QLatin1Char('\n')).toStdString() << "; " << where();
    click(item);
    QPushButton *accept = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        return (accept = shown<QPushButton>(window.get(), QStringLiteral("acceptTicked"))) && accept->isEnabled();
    })) << where();
    click(accept);
    ASSERT_TRUE(settlesAt(QStringLiteral("/terminal/inventory/stock-transfer/received-item-list-action"))) << where();
    QLineEdit *accepted = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (accepted = shown<QLineEdit>(window.get(), QStringLiteral("quantityField"))); }))
        << where();
    click(accepted);
    accepted->selectAll();
    type(accepted, QStringLiteral("3"));
    shoot(window.get(), QStringLiteral("e2e_transfer_accept"));
    click(shown<QPushButton>(window.get(), QStringLiteral("transferActionButton")));
    confirmWith(QStringLiteral("Yes, Accept"));
    ASSERT_FALSE(HasFatalFailure());
    QWidget *done = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (done = shownDialog(QStringLiteral("transferPrintDialog"))); }, 20s)) << where();
    shoot(done, QStringLiteral("e2e_transfer_completed_dialog"));
    QWidget *close = shown<QWidget>(done, QStringLiteral("closeButton"));
    click(close ? close : buttonWithText(done, QStringLiteral("Cancel")));
    ASSERT_TRUE(waitUntil([&] { return !shownDialog(QStringLiteral("transferPrintDialog")); })) << where();
    // Closed, it leads back to the stock transfer menu.
    ASSERT_TRUE(settlesAt(QStringLiteral("/terminal/inventory/stock-transfer"), 20s)) << where();

    // 3. Read back at North: the batch received holds the three cases, and the received list shows the transfer
    // transferred with nothing pending.
    const std::optional<ProductBatchModel> received = batchIn(sandbox::kSecondStoreId);
    ASSERT_TRUE(received) << "no batch of the cases at North";
    EXPECT_NE(received->product, kTransferredCases) << "the received batch is of a product of North's own";
    EXPECT_DOUBLE_EQ(received->remainingStock, 3);
    EXPECT_DOUBLE_EQ(batchIn(sandbox::kStoreId)->remainingStock, casesBefore - 3);
    batches = openProductBatches();
    ASSERT_FALSE(HasFatalFailure());
    expectBatchStock(batches, skuOf(*received, sandbox::kSecondStoreId), 3);
    shoot(window.get(), QStringLiteral("e2e_transfer_received_batch"));
    openTransfers(QStringLiteral("Received"), QStringLiteral("/terminal/inventory/stock-transfer/received"));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitUntil(
        [&] {
            return cellText(window.get(), QStringLiteral("Reference"), reference, QStringLiteral("Status")) ==
                       QLatin1String("TRANSFERRED") &&
                   cellText(window.get(), QStringLiteral("Reference"), reference, QStringLiteral("Pending")) ==
                       QLatin1String("0");
        },
        20s))
        << shownTableRows(window.get()).join(QLatin1Char('\n')).toStdString() << "; " << where();
    EXPECT_EQ(cellText(window.get(), QStringLiteral("Reference"), reference, QStringLiteral("From")),
              QStringLiteral("Demo Store"));
    shoot(window.get(), QStringLiteral("e2e_transfer_received_list_transferred"));
}

} // namespace
} // namespace pos::test
