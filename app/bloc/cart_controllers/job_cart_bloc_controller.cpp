/*
 * Runs the shared cart_lines routines under the repair job's rules. The controller holds no cart:
 * each call receives one and passes it on with the commit callback.
 */
#include "bloc/cart_controllers/job_cart_bloc_controller.h"

namespace pos {

const CartLineRules &JobCartBlocController::rules()
{
    static const CartLineRules flowRules = [] {
        CartLineRules rules;
        rules.wholeNumbers = true;
        rules.mergedLineKeepsReturnNote = true;
        rules.keepsLocationAndChannel = true;
        // Adding and removing have separate flags, and the job sets both. The addition flag also
        // governs payment changes: without it they would clear the invoice, job, customer,
        // supplier, staff and terminal records.
        rules.additionKeepsPopulatedRecords = true;
        rules.removalKeepsPopulatedRecords = true;
        rules.resetsChargesWhenEmpty = true;
        return rules;
    }();
    return flowRules;
}

bool JobCartBlocController::addToCart(const CartItemModel &item, const CartModel &cart, const CartCommit &commit,
                                      bool quantityOverRight)
{
    return cart_lines::addToCart(rules(), item, cart, commit, quantityOverRight);
}

void JobCartBlocController::addToCartV2(const CartItemModel &item, const CartModel &cart, const CartCommit &commit,
                                        bool isSerialised)
{
    cart_lines::addToCartV2(rules(), item, cart, commit, isSerialised);
}

bool JobCartBlocController::removeFromCart(const CartItemModel &item, const CartModel &cart, const CartCommit &commit,
                                           bool quantityOverRight)
{
    return cart_lines::removeFromCart(rules(), item, cart, commit, quantityOverRight);
}

} // namespace pos
