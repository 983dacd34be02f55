// Libraries loaded on first use: a real system library (zlib, which every Qt process has) looked up by name, and
// the failures a feature falls back on.

#include "platform/on_demand_library.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <atomic>
#include <cstring>
#include <latch>
#include <thread>
#include <vector>

namespace pos {
namespace {

struct Zlib
{
    decltype(&::zlibVersion) zlibVersion = nullptr;
    decltype(&::crc32) crc32 = nullptr;
};

TEST(OnDemandLibrary, LoadsAtTheFirstLookUpAndHandsOutWorkingFunctions)
{
    OnDemandLibrary library("z", 1);
    Zlib api;
    ASSERT_TRUE(POS_RESOLVE(library, api, zlibVersion) && POS_RESOLVE(library, api, crc32))
        << library.errorString().toStdString();
    // The library's own answers, not stand-ins: its version and the CRC-32 check value of "123456789".
    EXPECT_STREQ(api.zlibVersion(), ZLIB_VERSION);
    const char *check = "123456789";
    EXPECT_EQ(api.crc32(0, reinterpret_cast<const Bytef *>(check), uInt(std::strlen(check))), 0xCBF43926u);
}

TEST(OnDemandLibrary, AMissingLibraryOrSymbolResolvesToNullAndSaysWhy)
{
    OnDemandLibrary missing("pos-no-such-library", 1);
    Zlib api;
    EXPECT_FALSE(missing.load());
    EXPECT_FALSE(POS_RESOLVE(missing, api, zlibVersion));
    EXPECT_EQ(api.zlibVersion, nullptr);
    // The soname asked for, not the bare name QLibrary tries last.
    EXPECT_TRUE(missing.errorString().contains(QLatin1String("libpos-no-such-library.so.1")))
        << missing.errorString().toStdString();

    OnDemandLibrary zlib("z", 1);
    void (*none)() = nullptr;
    EXPECT_FALSE(zlib.resolve(none, "pos_no_such_symbol"));
    EXPECT_EQ(none, nullptr);
    EXPECT_TRUE(zlib.errorString().contains(QLatin1String("pos_no_such_symbol"))) << zlib.errorString().toStdString();
    // The library itself is there: a symbol it has still resolves.
    EXPECT_TRUE(POS_RESOLVE(zlib, api, crc32));
}

// USB printing looks its functions up on pool threads: every thread that asks while another is loading gets the
// loaded library, never "not loaded".
TEST(OnDemandLibrary, ThreadsThatAskAtOnceAllGetTheLoadedLibrary)
{
    constexpr int kThreads = 8;
    for (int round = 0; round < 50; ++round) {
        OnDemandLibrary library("z", 1);
        std::latch start(kThreads);
        std::atomic<int> resolved = 0;
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i)
            threads.emplace_back([&] {
                start.arrive_and_wait();
                Zlib api;
                if (POS_RESOLVE(library, api, crc32) && api.crc32 != nullptr)
                    ++resolved;
            });
        for (std::thread &thread : threads)
            thread.join();
        ASSERT_EQ(resolved.load(), kThreads) << "round " << round << ": " << library.errorString().toStdString();
    }
}

} // namespace
} // namespace pos
