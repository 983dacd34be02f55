#pragma once

// The pages the self-checkout module gives to others.

#include "route/page_registry.h"

#include <functional>

class QWidget;

namespace pos {

// A control made into `parent`.
using ControlFactory = std::function<QWidget *(QWidget *parent)>;

namespace pages {
// The terminal title bar's "AI Assistant".
inline constexpr PageKey<ControlFactory> assistantButton{"self_checkout/assistantButton"};
inline constexpr PageKeyName selfCheckoutPageKeys[] = {assistantButton};
} // namespace pages

} // namespace pos
