#pragma once

// The sales screens' set-up: the isolated environment with the backend on a loopback server and the toasts
// recorded, the cart owner with every flow's cart started for store "s1", terminal "t1" and staff member "st1", and
// records for products and batches built from the record fixtures; and the sales screen itself on a navigator.

#include "bloc/cart_bloc.h"
#include "model/product/product_model.h"
#include "model/product_batch_model.h"
#include "model/staff.h"
#include "model/store.h"
#include "model/terminal.h"
#include "route/navigator.h"
#include "route/screen_context.h"
#include "support/session_fixture.h"

#include <QApplication>
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "model/json.h"

#include <memory>

class QPushButton;

namespace pos {
class SalesHomeScreen;
}

namespace pos::test::sales {

// A stocked product "p1" (no serial numbers unless `serials`), with `remainingBatches` batch ids.
Json productJson(const QString &id, bool serials, const QStringList &remainingBatches, double remainingStock = 4);
// A batch of product `productId` with its stock, creation time, price and available serial numbers.
Json batchJson(const QString &id, const QString &productId, double availableStock, qint64 createdOn, double price = 10,
               const QStringList &serials = {});
// {"result": result}
QByteArray resultReply(const Json &result);

class SalesTest : public IsolatedTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The requests that reached `path` (encoded), in order.
    QList<RecordedRequest> requestsTo(const QString &path) const;
    // Waits until the flow's cart holds `count` lines (or the time runs out).
    bool waitForLines(CartType cartType, int count);
    const CartModel &cart(CartType cartType) const { return cartBloc->currentCart(cartType); }

    std::unique_ptr<CartBloc> cartBloc;
    StoreModel store;
    StaffModel staff;
    TerminalModel terminal;
};

// The sales screens with a session in memory: the store, the terminal and (when asked) a customer put into it the
// way the session's own operations do, no document database needed.
class SalesScreenTest : public SalesTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes `customer` the session's current customer (Json from the record fixture, `changes` replacing fields).
    void chooseCustomer(const Json &changes = Json());
    // A line of `quantity` units of a product at `price`, committed to the flow's cart.
    void putLine(CartType cartType, const QString &productId, const QString &batchId, double quantity, double price);

    std::shared_ptr<MemorySessionPreferences> preferences;
    std::unique_ptr<AuthenticationProvider> session;
    ScreenContext context;
};

// The sales screen of a flow on a navigator, as the routes show it, with the listing's replies served: the
// category "Phones" and the products "p1" (one batch), "p2" (serial-numbered, one batch) and "p3" (two batches).
class SalesWidgetTest : public SalesScreenTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    SalesHomeScreen *openScreen(CartType cartType);
    void serveBatches(const QString &productId, const Json &batches);

    std::unique_ptr<Navigator> navigator;
};

// The visible top-level window (a dialog) with that object name, or null.
template<typename T>
T *visibleTopLevel(const QString &name)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == name && widget->isVisible())
            return qobject_cast<T *>(widget);
    }
    return nullptr;
}

// The push button of `parent` that reads `text`, or null.
QPushButton *buttonNamed(QWidget *parent, const QString &text);

} // namespace pos::test::sales
