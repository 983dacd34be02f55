// The flow table: every CartType has its row, each row is whole and agrees with itself, and the operations that
// serve every flow follow the row.

#include "bloc/cart_bloc_checkout.h"
#include "bloc/cart_flow.h"
#include "cart_fixture.h"
#include "model/store.h"

#include <gtest/gtest.h>

namespace pos::test {

namespace {

std::string cartFlowTestName(CartType type)
{
    return enumName(type).toStdString();
}

} // namespace

TEST(CartFlowTable, EveryCartTypeHasACompleteRow)
{
    ASSERT_EQ(cartFlows().size(), enumValues<CartType>().size());
    for (const CartType type : enumValues<CartType>()) {
        SCOPED_TRACE(cartFlowTestName(type));
        const CartFlow &flow = cartFlow(type);
        EXPECT_EQ(flow.type, type);
        EXPECT_EQ(&flow, &cartFlows()[std::size_t(enumIndex(type))]);

        // The saleback pledge checks out and prints in the buyback screens; every other flow posts here and has
        // its dialog.
        const bool postsHere = type != CartType::saleback;
        EXPECT_EQ(flow.checkout.post != nullptr, postsHere);
        EXPECT_EQ(flow.checkout.success != nullptr, postsHere);
        EXPECT_EQ(flow.print.title != nullptr, postsHere);
        EXPECT_EQ(flow.print.message != nullptr, postsHere);
        EXPECT_EQ(flow.emptiedOnPost, postsHere);
        // A refusal has its text, and only a refusal.
        if (postsHere) {
            EXPECT_EQ(flow.checkout.refusal != nullptr, flow.checkout.leftToPay == CartFlow::LeftToPay::refuse);
        }
    }
}

TEST(CartFlowTable, EachRowAgreesWithItself)
{
    for (const CartFlow &flow : cartFlows()) {
        SCOPED_TRACE(cartFlowTestName(flow.type));
        // A walk-in flow has no party and so nothing to keep when it is cleared.
        EXPECT_EQ(flow.walkIn, flow.party == CartFlow::Party::none);
        EXPECT_EQ(flow.keepingClear == CartFlow::KeepingClear::none, flow.walkIn);
        if (flow.partyRecord) {
            EXPECT_EQ(flow.party, CartFlow::Party::customer);
        }
        // The automatic offers, the offer preparation of the post and the crash reports are the sales' own.
        if (flow.takesAutoOffer) {
            EXPECT_TRUE(flow.sells);
            EXPECT_EQ(flow.checkout.prepareOffers, flow.sells);
        }
        EXPECT_EQ(flow.checkout.sentryTag != nullptr, flow.sells);
        EXPECT_EQ(flow.checkout.clearsOffers, flow.takesAutoOffer);
        // Entries that count in the figures can be added and removed.
        if (flow.charges != CartFlow::Charges::none) {
            EXPECT_TRUE(flow.takesEntries);
        }
        // A return works on a posted document: its dialog reads the return record, its party-keeping clear keeps
        // the document, and it settles through its own figures or collects what the other party owes.
        EXPECT_EQ(flow.print.returnDocument, flow.isReturn());
        if (flow.isReturn() && flow.keepingClear != CartFlow::KeepingClear::none) {
            EXPECT_TRUE(flow.clearKeeps & CartFlow::keepsInvoice);
        }
        if (flow.isSalesReturn()) {
            EXPECT_EQ(flow.due, CartFlow::PaymentDue::ownRules);
            EXPECT_EQ(flow.checkout.leftToPay, CartFlow::LeftToPay::settleReturn);
        }
        // Only the job keeps its deposits and mirrors a cart on the server.
        EXPECT_EQ(flow.keepsDeposits, flow.keepingClear == CartFlow::KeepingClear::job);
        EXPECT_EQ(flow.syncsWithServer, flow.keepingClear == CartFlow::KeepingClear::job);
    }
}

class CartFlowOperationsTest : public CartTest
{
};

// One clear for every flow, as its row says: the party-keeping clear keeps the party and drops the lines, and is
// refused (nothing published) where the flow has none; the posted cart is emptied except saleback's.
TEST_F(CartFlowOperationsTest, EveryFlowIsClearedAsItsRowSays)
{
    initCarts();
    StaffModel staff;
    staff.id = QStringLiteral("S2");
    StoreModel store;
    store.id = QStringLiteral("T");
    TerminalModel terminal;
    terminal.id = QStringLiteral("U");
    for (const CartType type : enumValues<CartType>()) {
        SCOPED_TRACE(cartFlowTestName(type));
        const CartFlow &flow = cartFlow(type);
        CartModel held = bloc.currentCart(type);
        held.customer = QStringLiteral("C1");
        held.supplier = QStringLiteral("P1");
        held.items.insert(QStringLiteral("k"), line(product(QStringLiteral("p")), batch(QStringLiteral("b")), 1));
        bloc.commitCartUpdate(held, type, true);

        if (flow.keepingClear == CartFlow::KeepingClear::none) {
            EXPECT_THROW(bloc.clearCartKeepingParty(type, held, staff, store, terminal), CartTypeNotIntegrated);
            EXPECT_EQ(bloc.currentCart(type).items.size(), 1);
        } else {
            bloc.clearCartKeepingParty(type, held, staff, store, terminal);
            const CartModel &kept = bloc.currentCart(type);
            EXPECT_TRUE(kept.items.isEmpty());
            EXPECT_EQ(kept.type, enumName(flow.invoiceType()));
            EXPECT_EQ(kept.customer.has_value(), flow.party == CartFlow::Party::customer);
            // The job's clear keeps the job's cart as the server holds it, both parties with it.
            EXPECT_EQ(kept.supplier.has_value(),
                      flow.party == CartFlow::Party::supplier || flow.keepingClear == CartFlow::KeepingClear::job);
        }

        bloc.commitCartUpdate(held, type, true);
        if (flow.takesAutoOffer)
            ++expectedFetches;
        emptyPostedCart(bloc, type, nullptr);
        const CartModel &after = bloc.currentCart(type);
        EXPECT_EQ(after.items.isEmpty(), flow.emptiedOnPost);
        if (flow.emptiedOnPost) {
            EXPECT_FALSE(after.customer.has_value());
            EXPECT_FALSE(after.supplier.has_value());
            EXPECT_EQ(after.type, enumName(flow.invoiceType()));
        }
    }
}

} // namespace pos::test
