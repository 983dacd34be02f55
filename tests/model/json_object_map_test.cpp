// The project's JSON type: its hashed object map must behave exactly as the library's insertion-ordered map did
// (the golden files and the backend rely on key order and duplicate handling), only faster; and text from outside
// is parsed with a nesting limit.

#include "model/json.h"

#include <gtest/gtest.h>

#include <QtGlobal>

#include <cstdint>
#include <ctime>
#include <functional>
#include <string_view>
#include <vector>

#include <string>

using namespace pos;

namespace {

using Reference = nlohmann::ordered_json;

std::string keyName(int i)
{
    return "key" + std::to_string(i);
}

} // namespace

// Texts with duplicate keys, small and large objects, nesting and odd keys: the project type and the library's own
// order-keeping type parse them into the same text, byte for byte.
TEST(JsonObjectMap, ParsesAndWritesExactlyAsTheOrderKeepingLibraryType)
{
    std::string large = "{";
    for (int i = 0; i < 40; ++i)
        large += "\"" + keyName(i % 25) + "\":" + std::to_string(i) + ",";
    large += "\"\":null,\"key3\":{\"b\":1,\"a\":2,\"b\":3}}";
    const std::string texts[] = {
        R"({"b":1,"a":2,"b":3})",
        R"({"z":{"y":[{"x":1,"w":2,"x":3}]},"a":"text","z":false})",
        R"([{"a":1},{"a":2,"a":{"c":1,"c":[]}}])",
        R"({"\u00e9":1,"e\u0301":2,"é":3})",
        large,
    };
    for (const std::string &text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parseJson(text).dump(), Reference::parse(text).dump());
        EXPECT_EQ(Json::parse(text).dump(), Reference::parse(text).dump());
    }
}

// The same changes made to both types leave them alike: inserting, overwriting, erasing from the middle of an
// indexed object, copying and moving.
TEST(JsonObjectMap, ChangesKeepOrderAndLookupsAlike)
{
    Json ours = Json::object();
    Reference theirs = Reference::object();
    for (int i = 0; i < 30; ++i) {
        ours[keyName(i)] = i;
        theirs[keyName(i)] = i;
    }
    for (int i : {3, 17, 29, 0}) {
        ours.erase(keyName(i));
        theirs.erase(keyName(i));
    }
    ours["key17"] = "back";
    theirs["key17"] = "back";
    ours.erase(ours.find("key5"));
    theirs.erase(theirs.find("key5"));
    ours.update(Json{{"key1", -1}, {"new", true}});
    theirs.update(Reference{{"key1", -1}, {"new", true}});
    EXPECT_EQ(ours.dump(), theirs.dump());

    for (int i = 0; i < 30; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ours.contains(keyName(i)), theirs.contains(keyName(i)));
        if (theirs.contains(keyName(i))) {
            EXPECT_EQ(ours.at(keyName(i)).dump(), theirs.at(keyName(i)).dump());
        }
    }
    EXPECT_THROW(ours.at("key3"), Json::out_of_range);

    const Json copy = ours;
    Json moved = std::move(ours);
    EXPECT_EQ(copy, moved);
    EXPECT_EQ(copy.at("key17"), "back");
    EXPECT_EQ(moved.find("key29"), moved.end());
    EXPECT_EQ(moved.count("new"), 1u);

    // Objects compare in their key order, as before.
    EXPECT_NE((Json{{"a", 1}, {"b", 2}}), (Json{{"b", 2}, {"a", 1}}));
    // A list of pairs with a key twice keeps the first, as before.
    EXPECT_EQ((Json{{"a", 1}, {"a", 2}}).dump(), (Reference{{"a", 1}, {"a", 2}}).dump());
}

// One object of 160,000 keys (1.6 MB) took 16 s to parse with a scan per key.
TEST(JsonObjectMap, ALargeObjectParsesAndReadsQuickly)
{
    std::string text = "{";
    for (int i = 0; i < 160000; ++i)
        text += (i ? ",\"" : "\"") + keyName(i) + "\":" + std::to_string(i);
    text += "}";
    // The thread's own processor time, so a busy machine does not count.
    const auto cpuMs = [] {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    };
    const qint64 start = cpuMs();
    const Json object = parseJson(text);
    long long sum = 0;
    for (int i = 0; i < 160000; i += 7)
        sum += object.at(keyName(i)).get<long long>();
    const qint64 elapsed = cpuMs() - start;
    EXPECT_EQ(object.size(), 160000u);
    EXPECT_EQ(object.begin().key(), "key0");
    EXPECT_EQ(sum, 1828628571LL);
    // The scan made it take tens of seconds; a healthy Debug build needs a few hundred milliseconds, and a machine
    // busy with other builds stretches even processor time (shared caches), so the bound leaves room for that.
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(elapsed, 10000);
#else
    EXPECT_LT(elapsed, 3000);
#endif
}

// Keys chosen so that they all fall in one slot of an index hashed without a secret (here the unseeded std::hash the
// index once used) made every insert and lookup walk all the keys before it: 100,000 of them took 50 s to parse.
// The index's hash is keyed per process, so such keys spread like any others.
TEST(JsonObjectMap, KeysChosenToCollideSpreadLikeOrdinaryKeys)
{
    constexpr int kKeys = 1000;
    // 1,000 keys are indexed in 2,048 slots: these share their slot at that size and at every smaller one.
    constexpr std::size_t kSharedBits = 2048 - 1;
    std::vector<std::string> colliding;
    for (std::uint64_t i = 0; colliding.size() < std::size_t(kKeys); ++i) {
        std::string key = "k" + std::to_string(i);
        if ((std::hash<std::string_view>{}(key)&kSharedBits) == 0)
            colliding.push_back(std::move(key));
    }
    std::vector<std::string> ordinary;
    for (int i = 0; i < kKeys; ++i)
        ordinary.push_back(keyName(i));

    const auto longestProbe = [](const std::vector<std::string> &keys) {
        std::string text = "{";
        for (std::size_t i = 0; i < keys.size(); ++i)
            text += (i ? ",\"" : "\"") + keys[i] + "\":" + std::to_string(i);
        text += "}";
        const Json parsed = parseJson(text);
        Json built = Json::object();
        for (std::size_t i = 0; i < keys.size(); ++i)
            built[keys[i]] = i;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            EXPECT_EQ(parsed.at(keys[i]), i);
            EXPECT_EQ(built.at(keys[i]), i);
        }
        EXPECT_EQ(parsed, built);
        return std::max(parsed.get_ref<const Json::object_t &>().longestProbe(),
                        built.get_ref<const Json::object_t &>().longestProbe());
    };
    const std::size_t ordinaryProbe = longestProbe(ordinary);
    const std::size_t collidingProbe = longestProbe(colliding);
    EXPECT_GE(ordinaryProbe, 1u);
    // At most half full, a run of slots longer than a few dozen is all but impossible for keys the hash spreads;
    // an unkeyed hash made the colliding keys' run 1,000 long.
    EXPECT_LE(ordinaryProbe, 48u);
    EXPECT_LE(collidingProbe, 48u);
    EXPECT_LE(collidingProbe, 4 * ordinaryProbe + 16);
}

TEST(JsonParse, RefusesTextNestedDeeperThanTheLimit)
{
    auto lists = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_EQ(parseJson(lists(kMaxJsonDepth)).dump(), lists(kMaxJsonDepth));
    EXPECT_THROW(parseJson(lists(kMaxJsonDepth + 1)), JsonNestingError);
    EXPECT_THROW(parseJson(lists(100000)), JsonNestingError);
    EXPECT_TRUE(parseJsonOrDiscarded(lists(100000)).is_discarded());
    EXPECT_TRUE(parseJsonOrDiscarded("{\"a\":").is_discarded());
    EXPECT_THROW(parseJson("{\"a\":"), Json::parse_error);
    EXPECT_THROW(parseJson("{} x"), Json::parse_error);
    EXPECT_EQ(parseJsonOrDiscarded(R"({"a":[1,{"b":null}]})").dump(), R"({"a":[1,{"b":null}]})");
}
