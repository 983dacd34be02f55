/*
 * Registers a factory that makes a new payment screen on each call; it captures only a pointer, so
 * it reads the context as it is then.
 */
#include "screen/payment/payment_routes.h"

#include "screen/payment/cart_payment_screen.h"

namespace pos {

CartPaymentScreenFactory cartPaymentScreenFactory(const ScreenContext &context)
{
    const ScreenContext *shared = &context;
    return [shared](CartType cartType) -> QWidget * { return new CartPaymentScreen(cartType, *shared); };
}

void addPaymentRoutes(AppRouter &, const ScreenContext &context)
{
    providePage(context, pages::cartPaymentScreen, cartPaymentScreenFactory(context));
}

} // namespace pos
