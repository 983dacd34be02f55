// The platform layer's Windows forms under Wine, run from the shipped data folder: the machine id from the registry
// and the libraries loaded on first use, found beside the application library under their Windows names. The speech
// recogniser's tests (tests/platform/) run in the same program, with the model shipped in the folder.

#include "platform/on_demand_library.h"
#include "pos/gumbo_soname.h"
#include "pos/pocketsphinx_soname.h"
#include "util/device_info.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

const wchar_t *kKey = L"SOFTWARE\\Microsoft\\SQMClient";

void setMachineId(const wchar_t *value)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    if (value) {
        const DWORD bytes = DWORD((std::wcslen(value) + 1) * sizeof(wchar_t));
        EXPECT_EQ(RegSetValueExW(key, L"MachineId", 0, REG_SZ, reinterpret_cast<const BYTE *>(value), bytes),
                  ERROR_SUCCESS);
    } else {
        RegDeleteValueW(key, L"MachineId");
    }
    RegCloseKey(key);
}

TEST(WindowsMachineId, IsTheSqmClientMachineIdOfTheLocalMachine)
{
    setMachineId(L"{6F1B6E2A-0C57-4F51-9D0B-3C7A2E5D9A41}");
    EXPECT_EQ(pos::getDeviceUniqueId().toStdString(), "{6F1B6E2A-0C57-4F51-9D0B-3C7A2E5D9A41}");

    // A longer one than the first read's buffer would have held.
    const std::wstring longer(300, L'7');
    setMachineId(longer.c_str());
    EXPECT_EQ(pos::getDeviceUniqueId().toStdWString(), longer);

    // None in the registry: no id, so no terminal can be set up here.
    setMachineId(nullptr);
    EXPECT_TRUE(pos::getDeviceUniqueId().isEmpty());
}

struct Library
{
    const char *name;
    int major;
    const char *symbol;
};

// Each library the application loads on first use, with a function of it and one of a library it links.
TEST(WindowsOnDemandLibraries, LoadFromTheApplicationsFolderUnderTheirWindowsNames)
{
    const Library libraries[] = {
        {"crypto", 3, "EVP_DigestVerify"},
        {"usb-1.0", 0, "libusb_init"},
        {"gumbo", kPosGumboSoVersion, "gumbo_parse_with_options"},
        {"pocketsphinx", kPosPocketsphinxSoVersion, "ps_init"},
        // SphinxBase's, reached through PocketSphinx as the recognizer asks for it.
        {"pocketsphinx", kPosPocketsphinxSoVersion, "cmd_ln_init"},
    };
    for (const Library &entry : libraries) {
        pos::OnDemandLibrary library(entry.name, entry.major);
        EXPECT_TRUE(library.load()) << entry.name << ": " << library.errorString().toStdString();
        EXPECT_NE(library.address(entry.symbol), nullptr)
            << entry.name << " " << entry.symbol << ": " << library.errorString().toStdString();
    }
    pos::OnDemandLibrary missing("no-such-library", 1);
    EXPECT_FALSE(missing.load());
    EXPECT_EQ(missing.errorString().toStdString(), "libno-such-library-1.dll cannot be loaded");
}

} // namespace

int main(int argc, char **argv)
{
    // The speech recogniser's tests spin an event loop.
    QCoreApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
