// The store access allow-list: its text form, the one rule the store list and the business's store tiles share, and
// that only the build sets it.

#include "config/administration_settings.h"

#include <gtest/gtest.h>

#include <QtGlobal>

namespace pos::config {
namespace {

using Pairs = QList<QPair<QString, QString>>;

TEST(StoreAccessAllowListTest, ReadsPairsAndIgnoresIncompleteOnes)
{
    const struct
    {
        const char *text;
        Pairs expected;
    } cases[] = {
        {"", {}},
        {"  ", {}},
        {"u1:s1, u2:s2;u3:s3", {{"u1", "s1"}, {"u2", "s2"}, {"u3", "s3"}}},
        {"u1: , :s1, u2:s2", {{"u2", "s2"}}},
        {"u1:,:s1", {}},
        {"u1:s1;;u1:s2", {{"u1", "s1"}, {"u1", "s2"}}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parseStoreAccessAllowList(QString::fromLatin1(c.text)), c.expected) << c.text;
}

TEST(StoreAccessAllowListTest, AListedUserOpensOnlyThePairedStore)
{
    const Pairs list{{"u1", "s1"}, {"u2", "s2"}};
    const struct
    {
        Pairs list;
        const char *user;
        const char *store;
        bool allowed;
    } cases[] = {
        {{}, "u1", "s9", true},    // empty list: everyone everywhere
        {list, "u1", "s1", true},  // listed, paired store
        {list, "u1", "s2", false}, // listed, another store
        {list, "u3", "s1", true},  // not listed
        {list, "", "s1", true},    // nobody signed in is not a listed user
        {{{"u1", "s1"}, {"u1", "s3"}}, "u1", "s3", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(storeAccessAllowed(c.list, QString::fromLatin1(c.user), QString::fromLatin1(c.store)), c.allowed)
            << c.user << " " << c.store;
}

TEST(StoreAccessAllowListTest, TheEnvironmentDoesNotChangeIt)
{
    const Pairs compiled = storeAccessAllowList();
    qputenv("POS_STORE_ACCESS_ALLOW_LIST", "u9:s9");
    EXPECT_EQ(storeAccessAllowList(), compiled);
    qputenv("POS_STORE_ACCESS_ALLOW_LIST", "");
    EXPECT_EQ(storeAccessAllowList(), compiled);
    qunsetenv("POS_STORE_ACCESS_ALLOW_LIST");
}

} // namespace
} // namespace pos::config
