#pragma once

// Picking a paused cart up again: the server is told first (the cart leaves the paused list), and only when it
// agrees is the cart loaded into its flow's live cart, with its customer or supplier as the session's party, and
// the flow's screen shown.

#include "model/cart.h"
#include "model/staff.h"
#include "model/store.h"
#include "model/terminal.h"
#include "route/pages/page_signatures.h"
#include "route/screen_context.h"
#include "util/enum/enums.h"

#include <QPointer>
#include <QString>

#include <QCoroTask>

#include <optional>

namespace pos {

class AppRouter;
class AuthenticationProvider;
class CartBloc;

// The long-lived objects resuming works with, taken from the root's screen context; guarded, since a resume's
// coroutine may outlive them.
struct ResumeCartServices
{
    CartBloc *cartBloc = nullptr;
    QPointer<AuthenticationProvider> session;
    QPointer<AppRouter> router;
    // Where the customer picker finds the customer create page it offers, looked up as it opens: the module that
    // provides the page may make its routes after these. Null: none.
    const ScreenContext *context = nullptr;

    // The customer create page, when a module provides it.
    const NamedStorePageFactory *createCustomer() const;

    static ResumeCartServices fromContext(const ScreenContext &context);
};

// Where a paused cart goes: the flow it is loaded into and the screen shown afterwards.
struct ResumeTarget
{
    CartType flow = CartType::sales;
    QString location;
    // The session's party is the cart's customer (sales, customer purchase, buyback) or its supplier (purchase).
    bool customerParty = false;
    bool supplierParty = false;

    bool operator==(const ResumeTarget &) const = default;
};

// By the paused cart's type; a sale is a customer sale when the cart names a customer (its `customer` id), whether
// or not the record came populated. None for a type that has no flow to resume into.
std::optional<ResumeTarget> resumeTargetOf(const CartModel &paused);

// The live cart a paused one becomes: its lines, party, payments, discounts and header, carried by the resuming
// store, terminal and staff member, with no coupon codes, notes or applied offers.
CartModel resumedCartFrom(const CartModel &paused, const StaffModel &staff, const StoreModel &store,
                          const TerminalModel &terminal);

// Fills in the cart's customer or supplier record when the cart names one the server did not populate. Throws
// std::runtime_error with the server's message when it cannot be had.
QCoro::Task<CartModel> withPartyRecord(CartModel paused);

// Loads the paused cart into its flow: the flow is cleared with its party dropped, the session's party is set
// (awaited), the resumed cart is committed to the flow and the flow's screen is shown. Nothing changes for a type
// without a flow. The party record must be present (withPartyRecord).
QCoro::Task<void> resumeCart(CartModel paused, ResumeCartServices services, StaffModel staff, StoreModel store,
                             TerminalModel terminal);

// The confirmed "Yes, Resume": checks that the cart can be resumed and fetches a missing party record, then sends
// the resume to the server, and loads the cart into its flow only when the server agrees. Every refusal and error
// is a toast and leaves the live carts and the paused list as they were. True when the cart was resumed.
QCoro::Task<bool> confirmResumeCart(CartModel paused, ResumeCartServices services);

} // namespace pos
