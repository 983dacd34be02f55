// The page registry: a key finds what was provided under it with its own signature, a second provider of a name is
// refused, and the registry tells which keys it has, which were asked for and which were missed.

#include "route/page_registry.h"
#include "route/screen_context.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace pos {
namespace {

using Doubler = std::function<int(int)>;
using Greeter = std::function<std::string()>;
constexpr PageKey<Doubler> doubler{"test/doubler"};
constexpr PageKey<Greeter> greeter{"test/greeter"};

TEST(PageRegistry, FindsWhatWasProvidedUnderItsKey)
{
    PageRegistry registry;
    EXPECT_EQ(registry.find(doubler), nullptr);
    registry.provide(doubler, [](int x) { return 2 * x; });
    ASSERT_NE(registry.find(doubler), nullptr);
    EXPECT_EQ((*registry.find(doubler))(21), 42);
    EXPECT_EQ(registry.find(greeter), nullptr);
    EXPECT_EQ(registry.providedNames(), std::vector<std::string>{"test/doubler"});
}

// A second provider would free the factory a screen may already hold: the program stops, naming the key, whatever
// the second one's signature.
TEST(PageRegistryDeathTest, ASecondProviderOfANameStopsTheProgramNamingIt)
{
    EXPECT_DEATH(
        {
            PageRegistry registry;
            registry.provide(doubler, [](int x) { return 2 * x; });
            registry.provide(doubler, [](int x) { return x + x + 1; });
        },
        "test/doubler");
    EXPECT_DEATH(
        {
            PageRegistry registry;
            registry.provide(doubler, [](int x) { return 2 * x; });
            constexpr PageKey<Greeter> sameName{"test/doubler"};
            registry.provide(sameName, [] { return std::string(); });
        },
        "test/doubler");
}

TEST(PageRegistry, AKeyOfAnotherSignatureFindsNothing)
{
    PageRegistry registry;
    registry.provide(doubler, [](int x) { return 2 * x; });
    constexpr PageKey<Greeter> sameName{"test/doubler"};
    EXPECT_EQ(registry.find(sameName), nullptr);
    EXPECT_TRUE(registry.provides("test/doubler"));
    EXPECT_FALSE(registry.provides("test/greeter"));
}

TEST(PageRegistry, RemembersEachKeyLookedUpOnceInOrderAndEachThatFoundNothingThen)
{
    PageRegistry registry;
    registry.find(greeter);
    registry.find(doubler);
    registry.find(greeter);
    EXPECT_EQ(registry.lookedUpNames(), (std::vector<std::string>{"test/greeter", "test/doubler"}));
    EXPECT_EQ(registry.missedNames(), (std::vector<std::string>{"test/greeter", "test/doubler"}));
    // A lookup with another signature misses; so does one before the key is provided, and that stays on record.
    PageRegistry later;
    later.provide(greeter, [] { return std::string("hi"); });
    later.find(greeter);
    EXPECT_TRUE(later.missedNames().empty());
    constexpr PageKey<Doubler> misTyped{"test/greeter"};
    later.find(misTyped);
    later.find(doubler);
    later.provide(doubler, [](int x) { return x; });
    EXPECT_NE(later.find(doubler), nullptr);
    EXPECT_EQ(later.missedNames(), (std::vector<std::string>{"test/greeter", "test/doubler"}));
}

TEST(PageRegistry, AContextWithoutARegistryFindsNothingAndDropsWhatIsProvided)
{
    ScreenContext context;
    providePage(context, doubler, [](int x) { return x; });
    EXPECT_EQ(findPage(context, doubler), nullptr);
    PageRegistry registry;
    context.pages = &registry;
    providePage(context, doubler, [](int x) { return x * 3; });
    ASSERT_NE(findPage(context, doubler), nullptr);
    EXPECT_EQ((*findPage(context, doubler))(2), 6);
}

} // namespace
} // namespace pos
