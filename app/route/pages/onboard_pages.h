#pragma once

// The pages the onboarding module gives to others.

#include "route/page_registry.h"

#include <functional>

class QWidget;

namespace pos {

// The wizard that sets up a new store, opened as a page of its own (a business's store list opens it).
using OnboardScreenFactory = std::function<QWidget *()>;

namespace pages {
inline constexpr PageKey<OnboardScreenFactory> onboardScreen{"onboard/onboardScreen"};
inline constexpr PageKeyName onboardPageKeys[] = {onboardScreen};
} // namespace pages

} // namespace pos
