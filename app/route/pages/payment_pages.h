#pragma once

// The pages the payment module gives to others.

#include "route/page_registry.h"

#include <functional>

class QWidget;

namespace pos {

enum class CartType;

// The payment screen of a cart flow, for the billing sections that open it.
using CartPaymentScreenFactory = std::function<QWidget *(CartType cartType)>;

namespace pages {
inline constexpr PageKey<CartPaymentScreenFactory> cartPaymentScreen{"payment/cartPaymentScreen"};
inline constexpr PageKeyName paymentPageKeys[] = {cartPaymentScreen};
} // namespace pages

} // namespace pos
