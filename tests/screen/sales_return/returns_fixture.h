#pragma once

// The sales-return screens' set-up: the isolated environment with the backend on a loopback server and the toasts
// recorded, the cart owner with every flow's cart started for store "s1", terminal "t1" and staff member "st1", a
// session in memory holding the store and terminal (and, when a test asks, a customer or a supplier), and posted
// documents built from the record fixtures.

#include "bloc/cart_bloc.h"
#include "model/staff.h"
#include "model/store.h"
#include "model/terminal.h"
#include "route/screen_context.h"
#include "support/session_fixture.h"

#include <QApplication>
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "model/json.h"

#include <memory>
#include <optional>

class QPushButton;

namespace pos::test::returns {

// {"result": result}
QByteArray resultReply(const Json &result);

// A sold line of the fixture: `sold` units of which `returned` went back before, priced `soldValue` each.
Json saleJson(const QString &id, double sold, double returned, double soldValue,
              const QStringList &serials = QStringList());
// A purchased line, with its buyback expiry when given.
Json purchaseJson(const QString &id, std::optional<qint64> buyBackExpireOn = std::nullopt);

// Invoice `number` of `type` as the lookup returns it: the posted-bundle fixture with only the parties asked for
// ("c1" and "sup1"), the given lines, a total before adjustments, a balance and the sale's discount entries.
struct BundleShape
{
    int number = 1001;
    QString type = QStringLiteral("Sales");
    bool customer = false;
    bool supplier = false;
    QList<Json> sales;
    QList<Json> purchases;
    double totalPriceBeforeAdjustments = 100;
    double totalBalance = 0;
    Json feeOrDiscount = Json::array();
};
Json bundleJson(const BundleShape &wanted);
// A discount or fee entry as a sale stores it.
Json feeOrDiscountJson(const char *discountType, const char *amountType, double amount, bool original = true);

class ReturnsTest : public IsolatedTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Serves the lookup of invoice `number` with the bundle.
    void serveInvoice(const Json &bundle, int number = 1001);
    // Makes the party the session's current one ("c1" / "sup1", or the id given).
    void chooseCustomer(const QString &id = QStringLiteral("c1"));
    void chooseSupplier(const QString &id = QStringLiteral("sup1"));
    // Starts the flow's return of `bundle` as the "Return" control does.
    void startReturn(CartType cartType, const Json &bundle);
    const CartModel &cart(CartType cartType) const { return cartBloc->currentCart(cartType); }
    // The requests that reached `path` (encoded), in order.
    QList<RecordedRequest> requestsTo(const QString &path) const;
    // Closes and deletes the dialogs left open.
    static void closeDialogs();

    std::unique_ptr<CartBloc> cartBloc;
    std::shared_ptr<MemorySessionPreferences> preferences;
    std::unique_ptr<AuthenticationProvider> session;
    StoreModel store;
    StaffModel staff;
    TerminalModel terminal;
    ScreenContext context;
    // "Now" as the context reads it: 5 March 2024 15:07:30 UTC.
    static constexpr qint64 kNow = 1709651250000;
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

// The push button under `parent` that reads `text`, or null.
QPushButton *buttonNamed(QWidget *parent, const QString &text);

} // namespace pos::test::returns
