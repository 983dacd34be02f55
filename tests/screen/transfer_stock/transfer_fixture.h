#pragma once

// The stock-transfer screens' set-up: the emulator-backed session bound to terminal "t1" of store "s1" (business
// "biz-1", barcode suffix "ab" in lower case) with staff member "st1", both printers on a loopback printer, and a
// router holding the stock-transfer routes over a stand-in hub page, so that the screens' pushes and their way back
// to the hub are the router's own.

#include "model/product_batch_model.h"
#include "model/stock_transfer/stock_transfer_item_model.h"
#include "route/app_router.h"
#include "route/screen_context.h"
#include "support/loopback_printer.h"
#include "support/run_task.h"
#include "support/session_fixture.h"

#include <QByteArray>
#include <QString>

#include "model/json.h"
#include "support/backend_replies.h"

class QPushButton;

namespace pos {
class PagedGridHolder;
class PagedGridView;
} // namespace pos

#include <memory>

namespace pos::test::transfer {

// {"result": {key: records, "page": page}}
QByteArray pageReply(const char *key, const QList<Json> &records, int page);
// A batch of the store, `changes` replacing fields.
Json batchJson(const QString &id, int batchId, const Json &changes = Json::object());
// A transfer line with every record it carries, `changes` replacing fields.
Json itemJson(const QString &id, const Json &changes = Json::object());
StockTransferItemModel item(const QString &id, const Json &changes = Json::object());
Json transferJson(const QString &id, int transferId, const QString &status);
QString queryValue(const RecordedRequest &request, const QString &key);
Json bodyOf(const RecordedRequest &request);

class TransferTest : public SessionFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    QList<RecordedRequest> requestsTo(const QString &method, const QString &path) const;
    // Goes to `location` through the router, over the hub, and returns the screen shown.
    QWidget *open(const QString &location, const QVariant &extra = QVariant());
    // The screen on top of the router's stack.
    QWidget *top() const;
    QString location() const { return router->location(); }
    // The visible dialog of that object name, or null.
    static QWidget *dialogNamed(const QString &name);
    static void settle(int ms = 20);
    // Waits for the holder's first page; its grid, or null when it shows none.
    static PagedGridView *settledGrid(PagedGridHolder *holder);
    // Presses the heading of the grid's first column (the select-all control).
    static void clickHeading(PagedGridView *grid);
    // Clicks the tick box `name` under `root` (placed by the grid once its row is in view).
    static bool clickTick(QWidget *root, const QString &name);
    // The dialog's button `index` (0: the first of its bar).
    static QPushButton *dialogButton(QWidget *dialog, int index);
    // Presses `action`, then the confirm button of the confirmation it opens: that confirmation, or null when none
    // opened.
    static QWidget *pressAndConfirm(QPushButton *action);
    // Waits until no confirmation is shown.
    static bool confirmationClosed();

    StoreModel store;
    LoopbackPrinter printer;
    ScreenContext context;
    std::unique_ptr<AppRouter> router;
};

} // namespace pos::test::transfer
