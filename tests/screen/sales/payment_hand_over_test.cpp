// The checkout button hands the cart to the payment screen that the context's factory makes for the flow.

#include "route/navigator.h"
#include "route/pages/payment_pages.h"
#include "screen/sales/sales_billing_section.h"
#include "screen/sales/sales_fixture.h"
#include "support/test_pages.h"

#include <QLabel>

using namespace pos;
using namespace pos::test;
using namespace pos::test::sales;

namespace {

using PaymentHandOverTest = SalesScreenTest;

// The label stands for the real payment screen: finding it on top of the navigator shows that the
// pushed page is the very widget the factory returned, and `asked` shows that the factory was
// called once, with the cart type of these totals.
TEST_F(PaymentHandOverTest, CheckoutOpensThePaymentScreenOfItsFlow)
{
    QList<CartType> asked;
    const CartPaymentScreenFactory factory = [&asked](CartType cartType) -> QWidget * {
        asked.append(cartType);
        return new QLabel(QStringLiteral("payment"));
    };
    providePageForTest(context, pages::cartPaymentScreen, factory);
    Navigator navigator;
    auto *totals = new SalesBillingTotals(store, staff, terminal, CartType::guest_sales, context);
    navigator.pushPage(totals, QStringLiteral("/terminal/customer/guest"));
    // Checkout refuses an empty cart with a toast, so a line must be committed before it is
    // called.
    putLine(CartType::guest_sales, "p1", "b1", 1, 10);
    totals->checkout();
    EXPECT_EQ(asked, QList<CartType>{CartType::guest_sales});
    ASSERT_EQ(navigator.pages().size(), 2);
    auto *shown = qobject_cast<QLabel *>(navigator.pages().last().widget.data());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text(), "payment");
}

} // namespace
