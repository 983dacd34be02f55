// The host's portable decisions, natively: the argument conversion, the window placement, the title-bar theme and the
// service table.

#include "core/host_core.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace pos::host;

TEST(HostCore, WideToUtf8)
{
    const struct
    {
        std::u16string in;
        std::string out;
    } cases[] = {
        {u"", ""},
        {u"plain", "plain"},
        {u"a b", "a b"},
        {u"caf\u00e9", "caf\xc3\xa9"},
        {u"\u20ac", "\xe2\x82\xac"},
        {u"\U0001F600", "\xf0\x9f\x98\x80"},
        {u"\u07ff\u0800\uffff", "\xdf\xbf\xe0\xa0\x80\xef\xbf\xbf"},
        // Malformed UTF-16 gives the empty text as a whole, never a partial one.
        {std::u16string(u"ab") + char16_t(0xD800), ""},
        {std::u16string(1, char16_t(0xD83D)) + u"x", ""},
        {std::u16string(u"x") + char16_t(0xDE00), ""},
        {std::u16string(1, char16_t(0xDE00)) + char16_t(0xD83D), ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(WideToUtf8(std::u16string_view(c.in)), c.out) << "case of " << c.in.size() << " units";
        EXPECT_EQ(WideToUtf8(c.in.c_str()), c.out);
    }
    EXPECT_EQ(WideToUtf8(static_cast<const char16_t *>(nullptr)), "");
    // A terminated text ends at its terminator.
    EXPECT_EQ(WideToUtf8(u"ab\0cd"), "ab");
}

TEST(HostCore, MainWindowPlacementFollowsTheMonitorDpi)
{
    const struct
    {
        unsigned dpi;
        WindowPlacement placement;
    } cases[] = {
        {96, {10, 10, 1280, 720}}, {120, {12, 12, 1600, 900}}, {144, {15, 15, 1920, 1080}}, {192, {20, 20, 2560, 1440}},
        {72, {7, 7, 960, 540}},    {0, {10, 10, 1280, 720}},   {168, {17, 17, 2240, 1260}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(scaledPlacement(kMainWindowPlacement, c.dpi), c.placement) << "at " << c.dpi << " DPI";
    // Truncated toward zero, also for a negative origin (a monitor left of the primary one).
    EXPECT_EQ(scaledPlacement({-10, -10, 5, 5}, 120), (WindowPlacement{-12, -12, 6, 6}));
}

TEST(HostCore, TitleBarTheme)
{
    using Read = ThemeSetting::Read;
    const struct
    {
        ThemeSetting setting;
        TitleBar bar;
    } cases[] = {
        {{Read::dword, 0}, TitleBar::dark},          {{Read::dword, 1}, TitleBar::light},
        {{Read::dword, 2}, TitleBar::light},         {{Read::missing, 0}, TitleBar::unchanged},
        {{Read::otherType, 0}, TitleBar::unchanged}, {{Read::otherType, 1}, TitleBar::unchanged},
    };
    for (const auto &c : cases)
        EXPECT_EQ(titleBarFor(c.setting), c.bar) << int(c.setting.read) << " " << c.setting.value;
}

namespace {

struct RecordingEngine : ServiceEngine
{
    std::vector<std::string> asked;
    std::vector<std::string> registered;
    std::string without; // a name the engine has no registrar for

    void *registrarFor(std::string_view name) override
    {
        asked.emplace_back(name);
        return name == without ? nullptr : this;
    }
    void registerService(const HostService &service, void *registrar) override
    {
        EXPECT_EQ(registrar, this);
        registered.emplace_back(service.name);
    }
};

} // namespace

TEST(HostCore, ServicesAreRegisteredInTableOrderAndCrashReportingOnlyAsksForItsRegistrar)
{
    const std::vector<std::string> order{
        "audio_playback",       "auto_updater",        "camera_capture", "cloud_document_database", "file_selection",
        "cloud_authentication", "cloud_platform_core", "cloud_storage",  "window_close_hook",       "crash_reporting",
        "speech_to_text",       "receipt_printer",     "url_launcher"};
    RecordingEngine engine;
    EXPECT_EQ(registerAllServices(hostServices(), engine), 12);
    EXPECT_EQ(engine.asked, order);
    std::vector<std::string> withoutCrash = order;
    std::erase(withoutCrash, "crash_reporting");
    EXPECT_EQ(engine.registered, withoutCrash);

    int linkedIn = 0;
    for (const HostService &service : hostServices().services())
        linkedIn += service.source == ServiceSource::linkedIn;
    EXPECT_EQ(linkedIn, 4);

    // A service the engine has no registrar for is left out; the others still follow in order.
    RecordingEngine partial;
    partial.without = "camera_capture";
    EXPECT_EQ(registerAllServices(hostServices(), partial), 11);
    EXPECT_EQ(partial.asked, order);
    EXPECT_EQ(partial.registered.at(2), "cloud_document_database");
}
