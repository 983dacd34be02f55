/*
 * Builds the JSON records and page replies the stock-transfer tests feed to the loopback backend,
 * and runs the router and widgets those tests act on. SetUp writes the terminal and business
 * settings, starts the session, then hands its pointers to the router through the screen context;
 * TearDown takes the router down before the session. The remaining helpers open screens, find
 * dialogs by object name and press buttons, pausing where the event loop must catch up. Tests then
 * read back what was sent with requestsTo and bodyOf.
 */
#include "screen/transfer_stock/transfer_fixture.h"

#include "model/model_fixture.h"
#include "route/route_paths.h"
#include "screen/transfer_stock/transfer_stock_routes.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "widget/grid/paged_grid_view.h"

namespace pos::test::transfer {

QByteArray pageReply(const char *key, const QList<Json> &records, int page)
{
    Json list = Json::array();
    for (const Json &record : records)
        list.push_back(record);
    return resultReply(Json{{key, list}, {"page", page}});
}

// The changes go in last, so they win over the id and name set here. They replace top-level fields
// whole and do not merge into nested ones.
Json batchJson(const QString &id, int batchId, const Json &changes)
{
    Json json = loadModelJson("product_batch.json");
    json["_id"] = id.toStdString();
    json["batchId"] = batchId;
    json["name"] = "Handset " + std::to_string(batchId);
    json["image"] = "";
    for (const auto &[key, value] : changes.items())
        json[key] = value;
    return json;
}

// The line runs from "s2" Riverside to "s1" High Street, whichever list it is served to. That is
// why the sent tests see High Street as destination and the received ones see Riverside as origin.
Json itemJson(const QString &id, const Json &changes)
{
    Json json = loadModelJson("stock_transfer_item.json");
    json["_id"] = id.toStdString();
    json["image"] = "";
    json["fromProduct"] = loadModelJson("products_page.json")["products"][0];
    json["fromProductBatch"] = loadModelJson("product_batch.json");
    json["fromInChargeStaff"] = loadModelJson("staff.json");
    Json from = loadModelJson("store.json");
    from["_id"] = "s2";
    from["name"] = "Riverside";
    json["fromStore"] = from;
    Json to = loadModelJson("store.json");
    to["_id"] = "s1";
    to["name"] = "High Street";
    json["toStore"] = to;
    for (const auto &[key, value] : changes.items())
        json[key] = value;
    return json;
}

StockTransferItemModel item(const QString &id, const Json &changes)
{
    return StockTransferItemModel::fromJson(itemJson(id, changes));
}

Json transferJson(const QString &id, int transferId, const QString &status)
{
    Json json = loadModelJson("stock_transfer.json");
    json["_id"] = id.toStdString();
    json["transferId"] = transferId;
    json["status"] = status.toStdString();
    return json;
}

// The marker tells a missing key from one sent empty: "transferId=" gives an empty string, no
// transferId at all gives "<absent>".
QString queryValue(const RecordedRequest &request, const QString &key)
{
    for (const auto &[name, value] : request.queryItems()) {
        if (name == key)
            return value;
    }
    return QStringLiteral("<absent>");
}

Json bodyOf(const RecordedRequest &request)
{
    return Json::parse(request.body.toStdString());
}

void TransferTest::SetUp()
{
    SessionFixture::SetUp();
    if (HasFatalFailure())
        return;
    // Both printer roles share the one loopback port, so label and receipt jobs are counted
    // together.
    writeBoundTerminal({{"labelPrinterType", "network"},
                        {"receiptPrinterType", "network"},
                        {"receiptThermalPrinterIP", "127.0.0.1"},
                        {"labelThermalPrinterIP", "127.0.0.1"},
                        {"receiptThermalPrinterPort", printer.port()},
                        {"labelThermalPrinterPort", printer.port()},
                        {"labelPrinterDeviceCommand", "esc"}},
                       {{"decimal", 2}, {"currencyCode", "GBP"}, {"barcodeSuffix", "ab"}, {"business", "biz-1"}});
    // Comes after the documents are written, since the session starts from them.
    startBoundSession();
    // The next line dereferences the store, so a session that is not fully bound must stop here.
    ASSERT_TRUE(session->store() && session->staff() && session->terminal());
    store = *session->store();

    QList<RouteEntry> routes;
    routes.append({paths::stockTransfer, [](const RouteMatch &) -> QWidget * {
                       auto *hub = new QLabel(QStringLiteral("hub"));
                       hub->setObjectName(QStringLiteral("hubPage"));
                       return hub;
                   }});
    router = std::make_unique<AppRouter>(routes, [](const QString &) { return std::optional<QString>(); });
    // The context holds plain pointers into objects the fixture owns. They must be set before the
    // routes are added below and stay alive as long as the screens do.
    context.session = session.get();
    context.database = database.get();
    context.listener = listener.get();
    context.router = router.get();
    addTransferStockRoutes(*router, context);
    router->go(paths::stockTransfer);
    // The view is really shown because dialogNamed and several tests go by isVisible(), and the
    // clicks need laid-out widgets.
    router->view()->resize(1500, 900);
    router->view()->show();
    // Start-up traffic and messages are dropped, so that a test counts what it caused itself.
    apiServer.clearRequests();
    toasts.clear();
}

void TransferTest::TearDown()
{
    // The condition never holds, so this just runs for 50 ms and lets pending work finish before
    // the widgets go.
    waitUntil([] { return false; }, std::chrono::milliseconds(50));
    // Deleting a dialog can take a child dialog on the same list with it. The guarded pointer then
    // reads null, and deleting null does nothing.
    QList<QPointer<QWidget>> dialogs;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QDialog *>(widget))
            dialogs.append(widget);
    }
    for (const QPointer<QWidget> &dialog : std::as_const(dialogs))
        delete dialog.data();
    // The screens use the session through the context, so they have to go first.
    router.reset();
    SessionFixture::TearDown();
}

QList<RecordedRequest> TransferTest::requestsTo(const QString &method, const QString &path) const
{
    QList<RecordedRequest> found;
    for (const RecordedRequest &request : apiServer.requests()) {
        if (request.method == method && request.path == path)
            found.append(request);
    }
    return found;
}

QWidget *TransferTest::open(const QString &location, const QVariant &extra)
{
    router->openScreen(location, extra);
    settle();
    return top();
}

QWidget *TransferTest::top() const
{
    const auto &pages = router->view()->pages();
    return pages.isEmpty() ? nullptr : pages.last().widget.data();
}

// The visibility test matters because a closed dialog can remain among the top-level widgets until
// it is deleted.
QWidget *TransferTest::dialogNamed(const QString &name)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == name && widget->isVisible())
            return widget;
    }
    return nullptr;
}

// Waits the full time on purpose, as its condition is never true.
void TransferTest::settle(int ms)
{
    waitUntil([] { return false; }, std::chrono::milliseconds(ms));
}

PagedGridView *TransferTest::settledGrid(PagedGridHolder *holder)
{
    waitUntil([holder] { return !holder->isLoading(); });
    settle();
    return holder->grid();
}

// The click goes to the header's viewport, which is what receives mouse events, 20 pixels into the
// first section and halfway down.
void TransferTest::clickHeading(PagedGridView *grid)
{
    QHeaderView *header = grid->table()->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(0) + 20, header->height() / 2));
    settle();
}

// Aims 8 pixels from the left edge, at the box itself, because the middle of a wide widget may lie
// beyond the part that reacts. True means the box was found, not that its state changed.
bool TransferTest::clickTick(QWidget *root, const QString &name)
{
    auto *box = root->findChild<QCheckBox *>(name);
    if (!box)
        return false;
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    settle();
    return true;
}

QPushButton *TransferTest::dialogButton(QWidget *dialog, int index)
{
    return dialog ? dialog->findChild<QPushButton *>(QStringLiteral("dialogButton%1").arg(index)) : nullptr;
}

// The dialog is looked up straight after the press, without waiting. The returned pointer tells
// that one opened; it may be closing already.
QWidget *TransferTest::pressAndConfirm(QPushButton *action)
{
    QTest::mouseClick(action, Qt::LeftButton);
    QWidget *dialog = dialogNamed(QStringLiteral("transferConfirmation"));
    if (dialog)
        QTest::mouseClick(dialogButton(dialog, 1), Qt::LeftButton);
    return dialog;
}

bool TransferTest::confirmationClosed()
{
    return waitUntil([] { return dialogNamed(QStringLiteral("transferConfirmation")) == nullptr; });
}

} // namespace pos::test::transfer
