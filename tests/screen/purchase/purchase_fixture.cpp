/*
 * Builds the records and surroundings the buying-screen tests share: product and batch JSON
 * derived from stored models, a session with its store, staff and terminal, and a cart owner and
 * navigator. SetUp scripts the backend's replies, fills the session and finally clears the
 * recorded requests and toasts, so a test counts what it caused itself. A test then chooses a
 * party, puts lines into a flow's cart and reads the outcome from the cart, the requests or the
 * open windows. The screen context holds plain pointers into the fixture, so TearDown removes
 * dialogs and pages before the cart owner and the session.
 */
#include "screen/purchase/purchase_fixture.h"

#include "bloc/cart_unique_key_generator.h"
#include "model/customer.h"
#include "model/model_fixture.h"
#include "model/supplier.h"
#include "provider/authentication.h"
#include "support/run_task.h"

#include <QDialog>

namespace pos::test::purchase {

// Starts from a stored product and overrides the fields the tests depend on, whatever the stored
// file holds. The id also makes the name: "p3" becomes "Handset p3", which a toast is later
// compared with.
Json productJson(const QString &id, bool serials, const QString &testLabel)
{
    Json product = loadModelJson("products_page.json")["products"][0];
    product["_id"] = id.toStdString();
    product["name"] = ("Handset " + id).toStdString();
    product["type"] = "product";
    product["enableStock"] = true;
    product["enableSerialNumber"] = serials;
    product["productUnitType"] = "unit";
    product["testLabelZPLCustom"] = testLabel.toStdString();
    return product;
}

// `productId` should be the id of the product the batch is put into a line with; the batch's own
// id makes its name, so "b1" becomes "Batch b1".
Json batchJson(const QString &id, const QString &productId, double cost, double vat)
{
    Json batch = loadModelJson("product_batch.json");
    batch["_id"] = id.toStdString();
    batch["product"] = productId.toStdString();
    batch["name"] = ("Batch " + id).toStdString();
    batch["costPrice"] = cost;
    batch["vat"] = vat;
    return batch;
}

void PurchaseTest::SetUp()
{
    SessionFixture::SetUp();
    // A failed ASSERT in the base SetUp returns from that function alone, so without this check
    // the set-up would go on with no session.
    if (HasFatalFailure())
        return;
    // Created before the terminal is filled, since its port is copied into both printer settings.
    // Receipts and labels therefore share one list of connections.
    printer = std::make_unique<LoopbackPrinter>();
    store = StoreModel::fromJson(loadModelJson("store.json"));
    // Fixed ids let the tests spell out backend paths such as /products/scan/s1/P1.
    store.id = QStringLiteral("s1");
    store.decimal = 2;
    store.currencySymbol = QStringLiteral("£");
    staff = StaffModel::fromJson(loadModelJson("staff.json"));
    staff.id = QStringLiteral("st1");
    terminal = TerminalModel::fromJson(loadModelJson("terminal.json"));
    terminal.id = QStringLiteral("t1");
    terminal.receiptPrinterType = QStringLiteral("network");
    terminal.receiptThermalPrinterIP = QStringLiteral("127.0.0.1");
    terminal.receiptThermalPrinterPort = printer->port();
    terminal.labelPrinterType = QStringLiteral("network");
    terminal.labelPrinterDeviceCommand = QStringLiteral("zpl");
    terminal.labelThermalPrinterIP = QStringLiteral("127.0.0.1");
    terminal.labelThermalPrinterPort = printer->port();
    terminal.labelPaperSize = 58;
    // Registered before the carts are started, so that a request for offers already finds an empty
    // list.
    apiServer.on(QStringLiteral("GET"), QStringLiteral("/products/offer/available/s1"),
                 ScriptedReply::json(200, resultReply(Json::array())));
    cartBloc = std::make_unique<CartBloc>();
    runTask(cartBloc->initAllCarts(staff.id, store.id, terminal.id));
    // The session's staff member comes from the terminal's document, as on a till; the store and the terminal
    // are then replaced by this fixture's records.
    writeBoundTerminal();
    startBoundSession();
    ASSERT_TRUE(session->staff().has_value());
    // The party panels' figures, so that no panel toasts a failure at some later turn of the event loop.
    const Json noFigures = {{"totalPurchases", 0}, {"totalPurchaseReturns", 0}, {"totalPurchasesInReserves", 0}};
    apiServer.on(QStringLiteral("GET"), QStringLiteral("/suppliers/quick-insights/sup1"),
                 ScriptedReply::json(200, resultReply(noFigures)));
    const Json noCustomerFigures = {{"totalSales", 0},    {"totalSalesReturns", 0}, {"totalPurchases", 0},
                                    {"totalBuyBacks", 0}, {"totalSaleBacks", 0},    {"totalPendingReserves", 0},
                                    {"totalServices", 0}};
    apiServer.on(QStringLiteral("GET"), QStringLiteral("/customers/quick-insights/c1"),
                 ScriptedReply::json(200, resultReply(noCustomerFigures)));
    session->updateStore(store);
    session->updateTerminal(terminal);
    // These are borrowed pointers, valid until TearDown resets the cart owner and the base class
    // ends the session.
    context.session = session.get();
    context.cartBloc = cartBloc.get();
    navigator = std::make_unique<Navigator>();
    navigator->resize(1280, 800);
    // Comes last: tests compare exact request counts and toast lists, which leftovers of the
    // set-up would spoil.
    apiServer.clearRequests();
    toasts.clear();
}

void PurchaseTest::TearDown()
{
    // Dialogs a test left open are closed while the objects behind them still exist. deleteLater()
    // is used because deleting one dialog at once could also destroy another that this copied list
    // still holds.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QDialog *>(widget)) {
            widget->close();
            widget->deleteLater();
        }
    }
    navigator.reset();
    // Lets events queued by the closing run while the cart owner, the printer and the session are
    // still there.
    QApplication::processEvents();
    cartBloc.reset();
    printer.reset();
    SessionFixture::TearDown();
}

// runTask() drives the session's task to its end, so the supplier is in place on return. The id
// must stay "sup1", the one whose quick figures SetUp answers; "c1" plays that part for the
// customer.
void PurchaseTest::chooseSupplier()
{
    Json supplier = loadModelJson("supplier.json");
    supplier["_id"] = "sup1";
    supplier["name"] = "Northwind Parts";
    runTask(session->setupSupplier(SupplierModel::fromJson(supplier)));
}

void PurchaseTest::chooseCustomer()
{
    Json customer = loadModelJson("customer.json");
    customer["_id"] = "c1";
    customer["name"] = "Cal Reed";
    runTask(session->setupCustomer(CustomerModel::fromJson(customer)));
}

// Copies the flow's current cart, adds the line and commits the whole cart, so a screen that is
// already open is told as it would be of a real change. Product p1 with batch b1 gets the key
// "p1#b1".
void PurchaseTest::putLine(CartType cartType, const Json &productJson, const Json &batchJson, double quantity,
                           const QStringList &serials)
{
    const ProductModel product = ProductModel::fromJson(productJson);
    const ProductBatchModel batch = ProductBatchModel::fromJson(batchJson);
    CartModel next = cart(cartType);
    CartItemModel line;
    line.id = CartUniqueKeyGenerator::generate(product, batch);
    // Serial numbers win over `quantity`: three serials with a quantity of 0 make a line of 3.
    line.quantity = Number(serials.isEmpty() ? quantity : double(serials.size()));
    line.product = product;
    line.productBatch = batch;
    line.sn = serials;
    line.lineType = CartItemType::sale;
    next.items.insert(line.id, line);
    cartBloc->commitCartUpdate(next, cartType);
}

// The path must match in full, so a request to /products/scan/s1/P1 is not counted under
// /products.
QList<RecordedRequest> PurchaseTest::requestsTo(const QString &path) const
{
    QList<RecordedRequest> found;
    for (const RecordedRequest &request : apiServer.requests()) {
        if (request.path == path)
            found.append(request);
    }
    return found;
}

// Visibility is checked as well as the name, since a closed window can stay in Qt's list until it
// is deleted.
QWidget *PurchaseTest::visibleTopLevel(const QString &name)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == name && widget->isVisible())
            return widget;
    }
    return nullptr;
}

// Compares the whole caption and returns the first match. Null means no such button, which a test
// can use as proof that a flow does not offer it; `parent` itself must not be null.
QPushButton *PurchaseTest::buttonNamed(QWidget *parent, const QString &text)
{
    for (QPushButton *button : parent->findChildren<QPushButton *>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

} // namespace pos::test::purchase
