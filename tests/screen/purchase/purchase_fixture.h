#pragma once

// The buying screens' set-up: the emulator-backed session bound to terminal "t1" with staff member "st1" logged in,
// holding store "s1" (£, 2 decimals) and the terminal with both printers on a loopback printer and labels in ZPL;
// the backend on a loopback server answering the offers and the parties' quick figures; the toasts recorded; the
// cart owner with every flow's cart started, and the buying screen of a flow on a navigator.

#include "bloc/cart_bloc.h"
#include "model/product/product_model.h"
#include "model/product_batch_model.h"
#include "model/staff.h"
#include "model/store.h"
#include "model/terminal.h"
#include "route/navigator.h"
#include "route/screen_context.h"
#include "support/loopback_printer.h"
#include "support/session_fixture.h"

#include <QApplication>
#include <QPushButton>

#include "model/json.h"
#include "support/backend_replies.h"

#include <memory>

namespace pos::test::purchase {

// A stock product (`serials`: serial-numbered) with its test label code.
Json productJson(const QString &id, bool serials = false, const QString &testLabel = QStringLiteral("^XA^FDP^FS^XZ"));
// A batch of that product at cost `cost` (VAT included) and VAT `vat`.
Json batchJson(const QString &id, const QString &productId, double cost, double vat);

class PurchaseTest : public SessionFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    void chooseSupplier();
    void chooseCustomer();
    // A line of the product and batch, with `serials` when given (their count is the quantity then).
    void putLine(CartType cartType, const Json &product, const Json &batch, double quantity,
                 const QStringList &serials = {});
    const CartModel &cart(CartType cartType) const { return cartBloc->currentCart(cartType); }
    QList<RecordedRequest> requestsTo(const QString &path) const;
    // The visible top-level window with that object name, or null.
    static QWidget *visibleTopLevel(const QString &name);
    static QPushButton *buttonNamed(QWidget *parent, const QString &text);

    StoreModel store;
    StaffModel staff;
    TerminalModel terminal;
    std::unique_ptr<LoopbackPrinter> printer;
    std::unique_ptr<CartBloc> cartBloc;
    ScreenContext context;
    std::unique_ptr<Navigator> navigator;
};

} // namespace pos::test::purchase
