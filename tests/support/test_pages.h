#pragma once

// Pages a test gives to the screen it builds, as the providing modules give theirs to the application's registry.

#include "route/screen_context.h"

#include <deque>
#include <type_traits>
#include <utility>

namespace pos {

// The registry of `context`: its own, or one made for it the first time and kept until the test program ends (a
// screen may look a page up after its test's locals have gone).
inline PageRegistry &testPagesOf(ScreenContext &context)
{
    static std::deque<PageRegistry> kept;
    if (!context.pages)
        context.pages = &kept.emplace_back();
    return *context.pages;
}

// Gives `factory` as the page of `key` to `context`'s registry.
template<class F>
void providePageForTest(ScreenContext &context, PageKey<F> key, std::type_identity_t<F> factory)
{
    testPagesOf(context).provide(key, std::move(factory));
}

} // namespace pos
