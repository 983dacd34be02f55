#pragma once

// What one cart flow is, said once: one row per CartType. The engine (CartBloc) and the screens that serve every
// flow (payment, checkout, the post-checkout dialog, the billing panels) read a flow's row instead of switching on
// its type. What is data is a field here; a behaviour that is an algorithm stays a function (cart_lines,
// cart_totals, cart_returns, the checkout and print routines) and the row names the variant it takes.

#include "bloc/cart_controllers/cart_line_rules.h"
#include "bloc/cart_controllers/cart_totals_rules.h"
#include "util/api/api_response.h"
#include "util/enum/enums.h"

#include <QCoroTask>

#include <array>

namespace pos {

struct CartFlow
{
    // Who the cart is for.
    enum class Party { none, customer, supplier };
    // Which discount and fee entries count in the cart's figures.
    enum class Charges {
        none,
        entries,                  // the manual entries
        entriesAndProductDiscount // the manual entries and the products' own discounts (the sales)
    };
    // Whether a new discount or fee entry is confirmed with a toast.
    enum class EntryToast { never, always, whenAsked };
    // What the cart comes to before its payments.
    enum class PaymentDue {
        chargesAndOffers, // subtotal − discount − offers + fee
        subtotal,
        ownRules // the returns and saleback settle through their own figures: nothing is due here
    };
    // Where a return finds the document it returns.
    enum class SourceInvoice {
        none,
        salesReturnStream,      // the customer sales return's source-invoice stream
        guestSalesReturnStream, // the walk-in sales return's
        cart                    // the cart's own `invoice`
    };
    // What a party-keeping clear takes over from the held cart besides the party, reference and notes.
    enum ClearKeeps : unsigned {
        keepsParty = 0,
        keepsInvoice = 1,
        keepsLocationAndChannel = 2,
        keepsCustomerRecord = 4,
    };
    enum class KeepingClear {
        none,   // the flow has no party-keeping clear (the walk-in flows)
        header, // an empty cart with the kept fields (clearKeeps)
        job     // the job as the server holds it, less what the cashier added, deposits kept
    };

    // The checkout: the endpoint the cart is posted to and what happens around the post.
    enum class LeftToPay {
        refuse,      // the flow's toast
        reserve,     // the cart goes to the reserve dialog
        collect,     // "Please collect balace amount of " and the balance
        settleReturn // "Please return/collect balance amount of " and the balance with the symbol
    };
    struct Checkout
    {
        QCoro::Task<ApiResponse> (*post)(const CartModel &) = nullptr; // none: the flow pays elsewhere (saleback)
        LeftToPay leftToPay = LeftToPay::refuse;
        const char *refusal = nullptr; // the toast of LeftToPay::refuse
        const char *success = nullptr;
        // The crash-report tag of a refusal by the backend; none for the flows that report nothing.
        const char *sentryTag = nullptr;
        bool prepareOffers = false;
        // Sales and walk-in sales: applied and suppressed offers are dropped after a success.
        bool clearsOffers = false;
        // An exception is reported too (walk-in sale only).
        bool reportsExceptions = false;
    };

    // The post-checkout dialog: which documents it prints and whether it opens the drawer.
    enum class Receipt {
        sales,
        salesReturn,
        purchaseCustomer,
        customerPurchaseReturn,
        purchase,
        purchaseReturn,
        buyback
    };
    enum class Label { none, salesReturn, product, buyback };
    struct Print
    {
        const char *title = nullptr; // none: the flow has no dialog here (saleback)
        const char *message = nullptr;
        Receipt receipt = Receipt::sales;
        bool returnDocument = false; // the PDF link and the change come from invoiceReturn
        Label label = Label::none;
        bool drawer = false;
    };

    CartType type;
    // Adding and removing lines.
    CartLineRules lines;
    // Totals: what a line counts at, which entries count.
    cart_totals::LineValue lineValue;
    Charges charges;
    // Discount and fee entries may be added (every flow with charges, and saleback); their confirmation.
    bool takesEntries;
    EntryToast entryToast;
    // The commit runs the automatic-offer pass; clearing resets the offer state.
    bool takesAutoOffer;
    // A sale to a customer at the counter (walk-in sale, sale, job): scanned lines, location and channel, the
    // bank-direct rules.
    bool sells;
    // The sales side, which the sales screens serve: lines picked from the product list, the sales receipts.
    bool salesSide;
    // A walk-in flow: no party; after its dialog the terminal goes back to picking a customer.
    bool walkIn;
    // The purchase side: buying from a supplier or a customer, its returns, and buyback.
    bool purchaseSide;
    PaymentDue due;
    Party party;
    // The party's record travels in the cart (customerData) when the party changes.
    bool partyRecord;
    SourceInvoice source;
    // Clearing.
    KeepingClear keepingClear;
    unsigned clearKeeps;
    // The posted cart is emptied the moment the backend accepts it (saleback empties its own).
    bool emptiedOnPost;
    // The cart mirrors one on the server (the job): a clear or a new cart overtakes a sync still out.
    bool syncsWithServer;
    // Payment entries named as deposits were taken before the cart and cannot be removed (the job).
    bool keepsDeposits;
    Checkout checkout;
    Print print;

    InvoiceType invoiceType() const { return invoiceTypeOfCart(type); }
    // The two sales returns, whose source invoice is held beside the cart.
    bool isSalesReturn() const
    {
        return source == SourceInvoice::salesReturnStream || source == SourceInvoice::guestSalesReturnStream;
    }
    // The four return flows, which work on a posted document.
    bool isReturn() const { return source != SourceInvoice::none; }
};

// The row of a flow.
const CartFlow &cartFlow(CartType type);
// Every row, in CartType order.
const std::array<CartFlow, enumCount<CartType>()> &cartFlows();

} // namespace pos
