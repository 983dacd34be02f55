/*
 * Checks how CartBloc rebuilds, commits and publishes a cart when its customer, supplier, source
 * invoice, reference or location changes, and how the job cart is exchanged with the server. The
 * flow tests put a filled cart in place with hold, run one operation and compare the bloc's cart
 * with the copy taken before. The job tests add session records and scripted replies to PUT
 * requests, with delays that let an answer arrive after the cart has moved on. They share the
 * bloc, the toasts and the fake server of the base fixture, so counters are made after the
 * preparing commits and replies are registered before a sync starts.
 */
#include "cart_party_fixture.h"

using namespace pos;
using namespace pos::test;

namespace {

// Compared with the whole toast list, so the wording has to match exactly; server errors and
// unreadable answers are expected to give the same text.
const QString kSyncFailed = QStringLiteral("Failed to sync cart to server");

// Wraps the cart under "result", the key the sync reads its answer from; a bare cart would be
// treated as an unreadable answer.
QByteArray resultBody(const CartModel &cart)
{
    Json body;
    body["result"] = cart.toJson();
    return QByteArray::fromStdString(body.dump());
}

} // namespace

// The held cart of a flow is put there through the flow's own commit; the sales flows' offer pass finds no offers.
class PartyFlowTest : public CartTest
{
protected:
    void SetUp() override
    {
        CartTest::SetUp();
        initCarts();
    }

    // Returns what the bloc holds after the commit, not the cart passed in, because a commit may
    // adjust it, as the offer pass can on the sales flows. The result is a copy, so it stays as
    // the "before" side when the operation replaces the cart. Toasts are cleared so that later
    // checks see the operation's own messages.
    CartModel hold(CartType type)
    {
        CartModel cart = fullCart(bloc.currentCart(type));
        bloc.commitCartUpdate(cart, type);
        toasts.clear();
        return bloc.currentCart(type);
    }

    // Gives the bloc's cart by reference; tests take it after the operation and copy it where the
    // old state has to outlive a change.
    const CartModel &current(CartType type) const { return bloc.currentCart(type); }
};

// Goes through the flows that take a customer and checks three groups of fields: those kept on
// each of them, those whose fate depends on the row, and the coupon codes, which are dropped
// throughout.
TEST_F(PartyFlowTest, ANewCustomerRebuildsEachCustomerFlowAsItsRowSays)
{
    struct Row
    {
        CartType flow;
        // When false, online and marketplace from the held cart have to give way to inStore and
        // direct.
        bool keepsLocationAndChannel;
        // Covers the job, invoice, supplier, staff and terminal records. The customer record
        // follows a rule of its own, since the sales cart takes the new one while dropping these
        // five.
        bool keepsOtherRecords;
    };
    const QList<Row> rows = {
        {CartType::sales, true, false},
        {CartType::job, true, true},
        {CartType::sales_return, false, false},
        {CartType::customer_purchase, false, false},
        {CartType::customer_purchase_return, false, false},
        {CartType::buyback, false, false},
        {CartType::saleback, false, false},
    };
    const CustomerModel customer = customerNamed(QStringLiteral("C2"));
    for (const Row &row : rows) {
        SCOPED_TRACE(enumName(row.flow).toStdString());
        const CartModel held = hold(row.flow);
        bloc.changeCustomerForCart(row.flow, customer);
        const CartModel &next = current(row.flow);

        EXPECT_EQ(next.customer, QStringLiteral("C2"));
        // Kept header, lines, payments, entries and the other party.
        EXPECT_EQ(next.id, held.id);
        EXPECT_EQ(next.createdOn, held.createdOn);
        EXPECT_EQ(next.deleted, held.deleted);
        EXPECT_EQ(next.blocked, held.blocked);
        EXPECT_EQ(next.shippingAddress, held.shippingAddress);
        EXPECT_EQ(next.reference, held.reference);
        EXPECT_EQ(next.notes, held.notes);
        EXPECT_EQ(next.supplier, held.supplier);
        EXPECT_EQ(next.items, held.items);
        EXPECT_EQ(next.paymentMethods, held.paymentMethods);
        EXPECT_EQ(next.feeOrDiscount, held.feeOrDiscount);
        EXPECT_EQ(next.invoice, held.invoice);
        // The job id stays even on the rows that lose jobData, as the supplier id does without
        // supplierData: ids and records follow separate rules.
        EXPECT_EQ(next.job, held.job);
        // The held cart was built with SAVE10, so an empty list shows that the codes went with the
        // old customer.
        EXPECT_TRUE(next.couponCodes.isEmpty());

        if (row.keepsLocationAndChannel) {
            EXPECT_EQ(next.location, QStringLiteral("online"));
            EXPECT_EQ(next.channel, QStringLiteral("marketplace"));
        } else {
            EXPECT_EQ(next.location, QStringLiteral("inStore"));
            EXPECT_EQ(next.channel, QStringLiteral("direct"));
        }
        // The sales and job carts carry the new customer's record; the others carry none.
        if (row.flow == CartType::sales || row.flow == CartType::job)
            EXPECT_EQ(next.customerData, customer);
        else
            EXPECT_FALSE(next.customerData.has_value());
        if (row.keepsOtherRecords) {
            EXPECT_EQ(next.jobData, held.jobData);
            EXPECT_EQ(next.invoiceData, held.invoiceData);
            EXPECT_EQ(next.supplierData, held.supplierData);
            EXPECT_EQ(next.staffData, held.staffData);
            EXPECT_EQ(next.terminalData, held.terminalData);
        } else {
            // The optionals are joined with ||, so the check passes when all five are unset and
            // fails as soon as one is left.
            EXPECT_FALSE(next.jobData || next.invoiceData || next.supplierData || next.staffData || next.terminalData);
        }
    }
    EXPECT_TRUE(toasts.messages().isEmpty());
}

// Calls both setters on flows outside their kind and expects silence: no exception, and no
// publication on any flow, not even of an unchanged cart.
TEST_F(PartyFlowTest, APartyOnAFlowThatTakesNoneOfItsKindChangesNothing)
{
    // Made once before both loops, so the single check at the end covers the customer and the
    // supplier calls together.
    const PublishCounter published(bloc);
    for (CartType flow :
         {CartType::guest_sales, CartType::guest_sales_return, CartType::purchase, CartType::purchase_return})
        bloc.changeCustomerForCart(flow, customerNamed(QStringLiteral("C2")));
    // Walks the whole enum and skips the two supplier flows, so a flow added later is expected to
    // ignore suppliers until it is listed here.
    for (CartType flow : enumValues<CartType>()) {
        if (flow != CartType::purchase && flow != CartType::purchase_return)
            bloc.changeSupplierForCart(flow, supplierNamed(QStringLiteral("P2")));
    }
    EXPECT_EQ(published.total(), 0);
}

// Brings the cart to a state with a matching item but no offer, then changes the customer and
// expects the offer to be back.
TEST_F(PartyFlowTest, ANewCustomerOnTheSalesCartRunsTheAutomaticOffers)
{
    const ProductModel phone = product(QStringLiteral("phone"), 100);
    serveOffers({autoOffer(QStringLiteral("o1"), 10, {QStringLiteral("phone")})});
    bloc.addToCart(line(phone, batch(QStringLiteral("b1"), 100), 1), CartType::sales);
    // Suppressed before it is removed, because the removal recalculates the cart and could
    // otherwise apply o1 again at once.
    bloc.suppressOfferId(QStringLiteral("o1"));
    bloc.removeAppliedOfferAndRecalculate(CartType::sales, QStringLiteral("o1"));
    // Either an unset or an empty list will do as the starting point; without this check the final
    // one could pass on an offer that had never left.
    ASSERT_TRUE(!sales().appliedOffers || sales().appliedOffers->isEmpty());
    // Has to come before the customer change, so that the offer pass is free to take o1 again.
    bloc.clearSuppressedOffers();

    bloc.changeCustomerForCart(CartType::sales, customerNamed(QStringLiteral("C2")));
    // An assertion rather than an expectation, as the next lines read through the optional and
    // would be undefined on an unset one.
    ASSERT_TRUE(sales().appliedOffers.has_value());
    ASSERT_EQ(sales().appliedOffers->size(), 1);
    EXPECT_EQ(sales().appliedOffers->first().id, QStringLiteral("o1"));
}

// Both supplier flows end with the new supplier's id, the old customer's id and a reset location
// and channel, while the held lines, payments and reference stay.
TEST_F(PartyFlowTest, ANewSupplierGoesOnTheSupplierFlowsInStoreWithTheCustomerKept)
{
    for (CartType flow : {CartType::purchase, CartType::purchase_return}) {
        SCOPED_TRACE(enumName(flow).toStdString());
        const CartModel held = hold(flow);
        bloc.changeSupplierForCart(flow, supplierNamed(QStringLiteral("P2")));
        const CartModel &next = current(flow);
        EXPECT_EQ(next.supplier, QStringLiteral("P2"));
        EXPECT_EQ(next.customer, held.customer);
        EXPECT_EQ(next.items, held.items);
        EXPECT_EQ(next.paymentMethods, held.paymentMethods);
        EXPECT_EQ(next.reference, held.reference);
        EXPECT_EQ(next.location, QStringLiteral("inStore"));
        EXPECT_EQ(next.channel, QStringLiteral("direct"));
        // The ids are on the cart, but no records come with them: the old customer's record is
        // dropped, and the new supplier's is not attached either.
        EXPECT_FALSE(next.supplierData || next.customerData || next.jobData);
    }
}

// Starting from an invoice keeps the cart's identity, such as id, creation time, staff and
// terminal, but empties its contents and takes reference and notes from the invoice.
TEST_F(PartyFlowTest, AFlowStartedFromAnInvoiceIsEmptyWithTheInvoicesReferenceAndNotes)
{
    struct Row
    {
        CartType flow;
        // Gives the five operations one signature. The two sales returns yield tasks, which
        // runTask drives to the end inside the lambda, so the checks below always see a finished
        // change.
        std::function<void(const SalesModelAPI &)> start;
        // False for purchase_return alone, where the held customer has to be gone afterwards; the
        // supplier is kept on each row.
        bool keepsCustomer;
    };
    const QList<Row> rows = {
        {CartType::saleback, [&](const SalesModelAPI &i) { bloc.changeBuybackListForSalebackCart(i); }, true},
        {CartType::guest_sales_return,
         [&](const SalesModelAPI &i) { runTask(bloc.changeSalesListForGuestSalesReturnCart(i)); }, true},
        {CartType::sales_return,
         [&](const SalesModelAPI &i) { runTask(bloc.changeSalesListForCustomerSalesReturnCart(i)); }, true},
        {CartType::purchase_return, [&](const SalesModelAPI &i) { bloc.changePurchaseListForPurchaseReturnCart(i); },
         false},
        {CartType::customer_purchase_return,
         [&](const SalesModelAPI &i) { bloc.changePurchaseListForCustomerPurchaseReturnCart(i); }, true},
    };
    // Carries a discount entry on purpose: an operation that copied the invoice's entries to the
    // cart would fail the check for an empty list.
    const SalesModelAPI invoice = postedInvoice(QStringLiteral("INV-9"), {fixedDiscount(10)}, 200);
    for (const Row &row : rows) {
        SCOPED_TRACE(enumName(row.flow).toStdString());
        const CartModel held = hold(row.flow);
        // Made after hold, whose own commit would otherwise bring the count to 2.
        const PublishCounter published(bloc);
        row.start(invoice);
        EXPECT_EQ(published.count(row.flow), 1);
        // With one publication on the row's flow, a total of 1 also proves that no other flow
        // published.
        EXPECT_EQ(published.total(), 1);
        const CartModel &next = current(row.flow);
        EXPECT_EQ(next.id, held.id);
        EXPECT_EQ(next.type, held.type);
        EXPECT_EQ(next.createdOn, held.createdOn);
        EXPECT_EQ(next.staff, held.staff);
        EXPECT_EQ(next.terminal, held.terminal);
        EXPECT_EQ(next.deleted, held.deleted);
        EXPECT_EQ(next.blocked, held.blocked);
        EXPECT_EQ(next.shippingAddress, held.shippingAddress);
        EXPECT_EQ(next.invoice, invoice);
        EXPECT_EQ(next.reference, QStringLiteral("ref of INV-9"));
        EXPECT_EQ(next.notes, QStringLiteral("notes of INV-9"));
        EXPECT_TRUE(next.items.isEmpty());
        EXPECT_TRUE(next.paymentMethods.isEmpty());
        // The invoice's own entries stay on the invoice.
        EXPECT_TRUE(next.feeOrDiscount.isEmpty());
        EXPECT_FALSE(next.job.has_value());
        EXPECT_EQ(next.supplier, held.supplier);
        // An unset optional is expected where the customer is dropped, which is not the same as an
        // empty id.
        EXPECT_EQ(next.customer, row.keepsCustomer ? held.customer : std::nullopt);
        EXPECT_EQ(next.location, QStringLiteral("inStore"));
        EXPECT_EQ(next.channel, QStringLiteral("direct"));
        EXPECT_FALSE(next.customerData || next.jobData || next.invoiceData);
    }
}

// Records both streams in one list to check their order, so that a listener woken by the new cart
// can already read the invoice it came from.
TEST_F(PartyFlowTest, ASalesReturnPublishesItsSourceInvoiceBeforeTheCart)
{
    for (CartType flow : {CartType::sales_return, CartType::guest_sales_return}) {
        SCOPED_TRACE(enumName(flow).toStdString());
        const bool guest = flow == CartType::guest_sales_return;
        QStringList order;
        QObject context;
        auto sourceStream = guest ? bloc.salesModelApiGuestSalesReturnCart() : bloc.salesModelApiSalesReturnCart();
        // Stays false while the listeners are attached, so that values handed over on subscribing
        // do not enter the list.
        bool replayed = false;
        auto sourceListener = sourceStream.subscribe(&context, [&](const std::optional<SalesModelAPI> &invoice) {
            if (replayed && invoice)
                order.append(QStringLiteral("invoice ") + invoice->invoice.id);
        });
        auto cartListener = bloc.cartStream(flow).subscribe(&context, [&](const CartModel &cart) {
            if (replayed)
                order.append(QStringLiteral("cart ") + (cart.invoice ? cart.invoice->invoice.id : QString()));
        });
        replayed = true;
        const SalesModelAPI invoice = postedInvoice(QStringLiteral("INV-7"));
        if (guest)
            runTask(bloc.changeSalesListForGuestSalesReturnCart(invoice));
        else
            runTask(bloc.changeSalesListForCustomerSalesReturnCart(invoice));
        // Comparing the whole list also rules out repeats: a second publication of either the
        // invoice or the cart would fail here.
        EXPECT_EQ(order, (QStringList{QStringLiteral("invoice INV-7"), QStringLiteral("cart INV-7")}));
        EXPECT_EQ(guest ? bloc.getSalesModelApiGuestSalesReturnCart() : bloc.getSalesModelApiSalesReturnCart(),
                  invoice);
    }
}

// The operation changes the caller's cart in place and commits it; the last argument picks the
// field, true for notes and false for reference.
TEST_F(PartyFlowTest, ReferenceAndNotesGoOnTheGivenCartAndCommitOnEveryFlow)
{
    for (CartType flow : enumValues<CartType>()) {
        SCOPED_TRACE(enumName(flow).toStdString());
        CartModel cart = hold(flow);
        const PublishCounter published(bloc);
        bloc.changeCartReferenceOrNotes(QStringLiteral("new notes"), cart, flow, true);
        EXPECT_EQ(cart.notes, QStringLiteral("new notes"));
        // Uses the cart the first call has already changed. A fresh copy of the held cart would
        // put the old notes back with this commit.
        bloc.changeCartReferenceOrNotes(QStringLiteral("new ref"), cart, flow, false);
        EXPECT_EQ(published.count(flow), 2);
        EXPECT_EQ(published.total(), 2);
        EXPECT_EQ(current(flow).notes, QStringLiteral("new notes"));
        EXPECT_EQ(current(flow).reference, QStringLiteral("new ref"));
        // The same cart: nothing else of it is rebuilt.
        EXPECT_EQ(current(flow).couponCodes, cart.couponCodes);
        EXPECT_EQ(current(flow).customerData, cart.customerData);
    }
}

// The flag picks the field, false for channel and true for location. The given cart is changed on
// each flow, but the bloc's own cart follows on three of them only.
TEST_F(PartyFlowTest, LocationAndChannelCommitOnlyOnTheSalesAndJobFlows)
{
    for (CartType flow : enumValues<CartType>()) {
        SCOPED_TRACE(enumName(flow).toStdString());
        CartModel cart = hold(flow);
        const PublishCounter published(bloc);
        bloc.changeSalesLocationOrChannel(QStringLiteral("direct"), false, cart, flow);
        bloc.changeSalesLocationOrChannel(QStringLiteral("inStore"), true, cart, flow);
        EXPECT_EQ(cart.location, QStringLiteral("inStore"));
        EXPECT_EQ(cart.channel, QStringLiteral("direct"));
        // On these flows each of the two calls commits, giving 2 publications; on the others the
        // edit stays in the caller's copy and the count is 0.
        const bool commits = flow == CartType::sales || flow == CartType::guest_sales || flow == CartType::job;
        EXPECT_EQ(published.total(), commits ? 2 : 0);
        // Where nothing is committed, the bloc still has online from the held cart, although the
        // local copy already says inStore.
        EXPECT_EQ(current(flow).location, commits ? QStringLiteral("inStore") : QStringLiteral("online"));
    }
}

// ---- The job cart and the server ----

class JobCartSyncTest : public PartyFlowTest
{
protected:
    void SetUp() override
    {
        PartyFlowTest::SetUp();
        // The sources look at the flags when they are called, so a test can take a record away
        // after SetUp; null stands for a session without that record.
        bloc.setSessionRecordsSource([this] { return terminalPresent ? &terminal : nullptr; },
                                     [this] { return staffPresent ? &staff : nullptr; });
    }

    // A job cart as the job checkout reads it from the server.
    CartModel serverJobCart(const QString &marker) const
    {
        CartModel cart = fullCart(bloc.currentCart(CartType::job));
        cart.id = QStringLiteral("server-cart");
        cart.job = QStringLiteral("J1");
        cart.store = QStringLiteral("T");
        // Staff and terminal differ from the session's S and U, so that a test can tell a cart
        // bound to the session from one taken as the server sent it.
        cart.staff = QStringLiteral("server-staff");
        cart.terminal = QStringLiteral("server-terminal");
        // The notes carry the marker, which lets a test tell which of several carts ended up in
        // the bloc.
        cart.notes = marker;
        cart.appliedOffers.reset();
        cart.couponCodes.clear();
        return cart;
    }

    // Filters by path because the same server also receives the offer fetches, which would upset a
    // plain count of requests.
    QList<RecordedRequest> jobRequests() const
    {
        QList<RecordedRequest> found;
        for (const RecordedRequest &request : apiServer.requests()) {
            if (request.path.startsWith(QStringLiteral("/jobs/cart/")))
                found.append(request);
        }
        return found;
    }

    TerminalModel terminal = terminalRecord(QStringLiteral("U"));
    StaffModel staff = staffRecord(QStringLiteral("S"));
    // Cleared by a test to make the matching source return null.
    bool terminalPresent = true;
    bool staffPresent = true;
};

// Binding replaces the ids and records of staff and terminal, drops coupons and applied offers,
// and leaves the other fields checked here as the server sent them.
TEST_F(JobCartSyncTest, TheServersJobCartIsBoundToTheSessionsTerminalAndStaff)
{
    CartModel fromServer = serverJobCart(QStringLiteral("server"));
    // serverJobCart leaves coupons and offers empty, so both are filled again here; otherwise the
    // checks that they are dropped would prove nothing.
    fromServer.couponCodes = {QStringLiteral("X")};
    fromServer.appliedOffers = QList<AppliedOfferModel>{};
    bloc.updateJobCartWithAPIcart(fromServer);

    const CartModel &job = current(CartType::job);
    EXPECT_EQ(job.terminal, QStringLiteral("U"));
    EXPECT_EQ(job.staff, QStringLiteral("S"));
    EXPECT_EQ(job.terminalData, terminal);
    EXPECT_EQ(job.staffData, staff);
    EXPECT_TRUE(job.couponCodes.isEmpty());
    EXPECT_FALSE(job.appliedOffers.has_value());
    // Everything else is the server's.
    EXPECT_EQ(job.id, fromServer.id);
    EXPECT_EQ(job.items, fromServer.items);
    EXPECT_EQ(job.paymentMethods, fromServer.paymentMethods);
    EXPECT_EQ(job.customerData, fromServer.customerData);
    EXPECT_EQ(job.jobData, fromServer.jobData);
    EXPECT_EQ(job.location, fromServer.location);
    EXPECT_EQ(job.notes, fromServer.notes);
}

// Takes away one record at a time, so each has to be enough by itself to refuse the cart.
TEST_F(JobCartSyncTest, WithoutTheSessionsTerminalOrStaffTheJobCartIsRefused)
{
    for (const auto &[hasTerminal, hasStaff] : {std::pair{false, true}, std::pair{true, false}}) {
        terminalPresent = hasTerminal;
        staffPresent = hasStaff;
        const PublishCounter published(bloc);
        EXPECT_THROW(bloc.updateJobCartWithAPIcart(serverJobCart(QStringLiteral("x"))),
                     CartBloc::SessionRecordsMissing);
        // The refusal has to come before any commit: a cart bound to half a session must not reach
        // the listeners.
        EXPECT_EQ(published.total(), 0);
    }
}

// Checks both directions of a sync: what is sent, and that the answer replaces the local cart
// without a toast.
TEST_F(JobCartSyncTest, ASyncSendsTheJobCartAndTakesTheServersAnswer)
{
    bloc.updateJobCartWithAPIcart(serverJobCart(QStringLiteral("local")));
    // Copied before the sync, since the answer replaces the bloc's cart and the sent body is
    // compared with the old one.
    const CartModel local = current(CartType::job);
    const CartModel answer = serverJobCart(QStringLiteral("answer"));
    apiServer.on("PUT", "/jobs/cart/J1", ScriptedReply::json(200, resultBody(answer)));

    runTask(bloc.updateLocalCartWithServerCart());

    const QList<RecordedRequest> sent = jobRequests();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].method, QStringLiteral("PUT"));
    const Json body = Json::parse(sent[0].body.toStdString());
    // Staff and terminal stand beside the cart in the body and carry the ids the local cart was
    // bound to.
    EXPECT_EQ(body["staff"], "S");
    EXPECT_EQ(body["terminal"], "U");
    EXPECT_EQ(body["cart"], local.toJson());
    // The answer is taken as it stands: staff becomes server-staff again, not S, unlike in
    // updateJobCartWithAPIcart. The expected cart goes through JSON too, so both sides have lost
    // the same things on the way.
    EXPECT_EQ(current(CartType::job), CartModel::fromJson(answer.toJson()));
    EXPECT_TRUE(toasts.messages().isEmpty());
}

// A failed sync does not throw. It leaves the local cart equal to what it was and shows exactly
// one error toast, whether the status or the body is at fault.
TEST_F(JobCartSyncTest, ARefusedOrUnreadableAnswerKeepsTheLocalCartWithAToast)
{
    bloc.updateJobCartWithAPIcart(serverJobCart(QStringLiteral("local")));
    const CartModel local = current(CartType::job);
    const QList<ScriptedReply> replies = {
        ScriptedReply::json(500, R"({"result":"boom"})"),
        ScriptedReply::json(422, R"({"result":"invalid cart"})"),
        // Accepted, but what came back is no cart.
        ScriptedReply::json(200, R"({"result":{"items":"not a map"}})"),
        ScriptedReply::json(200, R"({"result":null})"),
    };
    for (const ScriptedReply &reply : replies) {
        SCOPED_TRACE(reply.body.toStdString());
        apiServer.on("PUT", "/jobs/cart/J1", reply);
        // Cleared for each reply, so that the list compared below holds this sync's toast alone.
        toasts.clear();
        runTask(bloc.updateLocalCartWithServerCart());
        EXPECT_EQ(current(CartType::job), local);
        EXPECT_EQ(toasts.messages(), QStringList{kSyncFailed});
        EXPECT_EQ(toasts.shown().constFirst().toast.type, CustomToastType::error);
    }
}

// The cart from initCarts has no job, and the request path needs one. The call fails with an
// exception, not a toast, and before anything is sent.
TEST_F(JobCartSyncTest, AJobCartWithoutAJobIsNotSent)
{
    EXPECT_THROW(runTask(bloc.updateLocalCartWithServerCart()), CartBloc::JobCartWithoutJob);
    EXPECT_TRUE(jobRequests().isEmpty());
}

// Two syncs overlap and their answers come back in reverse order; the one started last has to win.
TEST_F(JobCartSyncTest, AnAnswerThatALaterSyncOvertookIsDropped)
{
    bloc.updateJobCartWithAPIcart(serverJobCart(QStringLiteral("local")));
    // The first sync's answer arrives last.
    ScriptedReply slow = ScriptedReply::json(200, resultBody(serverJobCart(QStringLiteral("first"))));
    // Long enough for the second sync to start and finish while the first answer is still on its
    // way.
    slow.delay = std::chrono::milliseconds(400);
    const ScriptedReply fast = ScriptedReply::json(200, resultBody(serverJobCart(QStringLiteral("second"))));
    // Replies are dealt out in the order of the requests, so the first request gets the slow one.
    apiServer.onSequence("PUT", "/jobs/cart/J1", {slow, fast});

    auto first = bloc.updateLocalCartWithServerCart();
    // The second sync must not start until the first request has reached the server; otherwise it
    // could be the one to draw the slow reply.
    ASSERT_TRUE(apiServer.waitForRequests(int(apiServer.requests().size()) + 1));
    runTask(bloc.updateLocalCartWithServerCart());
    EXPECT_EQ(current(CartType::job).notes, QStringLiteral("second"));
    // Finishing the first sync lets its late answer arrive, so the check after it shows that the
    // answer was dropped and not merely still pending.
    runTask(std::move(first));
    EXPECT_EQ(current(CartType::job).notes, QStringLiteral("second"));
    // Both syncs did send their request; what is discarded is the older answer, not the sending.
    EXPECT_EQ(jobRequests().size(), 2);
}

// Starts a sync, replaces the job cart while the answer is under way, and expects the replacement
// to survive. Each row is another way of replacing it, and each has to make the pending answer out
// of date.
TEST_F(JobCartSyncTest, ANewOrClearedJobCartIsNotOverwrittenByAnOlderSync)
{
    struct Row
    {
        const char *name;
        std::function<void()> change;
        // Never "stale", the marker of the late answer. Clearing with the customer kept leaves the
        // notes at "local"; the last two rows expect them empty.
        QString expectedNotes;
    };
    const QList<Row> rows = {
        {"new job cart", [&] { bloc.updateJobCartWithAPIcart(serverJobCart(QStringLiteral("next job"))); },
         QStringLiteral("next job")},
        {"cleared, customer kept",
         [&] {
             bloc.clearJobCartWithoutCustomerDrop(current(CartType::job), staff, storeRecord(QStringLiteral("T")),
                                                  terminal);
         },
         QStringLiteral("local")},
        {"cleared, customer dropped",
         [&] { bloc.clearJobCartWithCustomerDrop(staff, storeRecord(QStringLiteral("T")), terminal); }, QString()},
        {"a new staff session",
         [&] {
             // Setting up the carts again brings another offer fetch, which the fixture's expected
             // number has to include.
             ++expectedFetches;
             runTask(bloc.initAllCarts(QStringLiteral("S"), QStringLiteral("T"), QStringLiteral("U")));
         },
         QString()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        bloc.updateJobCartWithAPIcart(serverJobCart(QStringLiteral("local")));
        ScriptedReply slow = ScriptedReply::json(200, resultBody(serverJobCart(QStringLiteral("stale"))));
        // Leaves room for row.change to run before the answer arrives.
        slow.delay = std::chrono::milliseconds(300);
        apiServer.on("PUT", "/jobs/cart/J1", slow);
        // Taken before the sync starts, so that one more request than this means the sync's own
        // PUT has arrived.
        const qsizetype before = apiServer.requests().size();
        auto sync = bloc.updateLocalCartWithServerCart();
        ASSERT_TRUE(apiServer.waitForRequests(int(before) + 1));
        row.change();
        // Runs the sync to its end before the check, so that the stale answer has had its chance
        // to overwrite the cart.
        runTask(std::move(sync));
        // Unset notes and empty notes count as the same here.
        EXPECT_EQ(current(CartType::job).notes.value_or(QString()), row.expectedNotes);
    }
}

// The task outlives the bloc it was started on, or the bloc's use, and still has to end quietly:
// no exception, no toast and no change to the cart.
TEST_F(JobCartSyncTest, AnAnswerArrivingAfterTheBlocWentOrClosedIsIgnored)
{
    for (const bool destroyed : {true, false}) {
        SCOPED_TRACE(destroyed ? "destroyed" : "disposed");
        // A bloc of its own, held by pointer, so that it can be destroyed in the middle of a sync
        // without touching the fixture's.
        auto owner = std::make_unique<CartBloc>();
        // This bloc fetches its offers too, so the expected number goes up once per pass.
        ++expectedFetches;
        runTask(owner->initAllCarts(QStringLiteral("S"), QStringLiteral("T"), QStringLiteral("U")));
        owner->setSessionRecordsSource([this] { return &terminal; }, [this] { return &staff; });
        owner->updateJobCartWithAPIcart(serverJobCart(QStringLiteral("local")));
        ScriptedReply slow = ScriptedReply::json(200, resultBody(serverJobCart(QStringLiteral("late"))));
        slow.delay = std::chrono::milliseconds(200);
        apiServer.on("PUT", "/jobs/cart/J1", slow);
        auto sync = owner->updateLocalCartWithServerCart();
        // Both ways act while the answer is still delayed: reset ends the object itself, dispose
        // closes it but leaves it readable.
        if (destroyed)
            owner.reset();
        else
            owner->dispose();
        EXPECT_NO_THROW(runTask(std::move(sync)));
        EXPECT_TRUE(toasts.messages().isEmpty());
        if (!destroyed) {
            // Readable only in the disposed case, as owner is null after reset. The notes show
            // that the late answer was not applied.
            EXPECT_EQ(owner->jobCart().value().notes, QStringLiteral("local"));
        }
        // Let its offer fetch end while it is still here.
        waitUntil([&] { return apiServer.requests().size() >= expectedFetches; });
        // Handles events still queued from finished replies before owner goes out of scope and the
        // next pass begins.
        QCoreApplication::processEvents();
    }
}
