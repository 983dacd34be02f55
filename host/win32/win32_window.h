#pragma once

// A plain top-level window: registers its class, opens scaled to its monitor's DPI with the title-bar theme of the
// Windows setting, keeps one child window filling its client area with the focus, and ends the message loop when it is
// destroyed (once told to).

#include "core/host_core.h"

#include <windows.h>

#include <string>

namespace pos::host {

inline constexpr wchar_t kWindowClassName[] = L"MAIN_HOST_WINDOW";
inline constexpr int kIconResourceId = 101;
// DWMWA_USE_IMMERSIVE_DARK_MODE, by number: older SDK headers lack the name.
inline constexpr DWORD kDarkModeAttribute = 20;

// The system calls behind the window's theme and DPI, replaceable in tests.
struct WindowSystem
{
    // "AppsUseLightTheme" of the current user.
    ThemeSetting (*readThemeSetting)() = nullptr;
    HRESULT (*setWindowAttribute)(HWND window, DWORD attribute, const void *value, DWORD size) = nullptr;
    // The DPI of a monitor; 0 when it cannot be told.
    unsigned (*monitorDpi)(HMONITOR monitor) = nullptr;
};

// The real calls.
WindowSystem realWindowSystem();
// The calls in force (the real ones unless a test replaced them).
WindowSystem &windowSystem();

ThemeSetting readAppsUseLightTheme();

// Sets the title-bar theme of `window` from the Windows setting; a missing setting or one of another type changes
// nothing.
void ApplySystemTheme(HWND window);

class Win32Window
{
public:
    Win32Window();
    virtual ~Win32Window();
    Win32Window(const Win32Window &) = delete;
    Win32Window &operator=(const Win32Window &) = delete;

    // Creates the window, hidden, at `logical` scaled to the nearest monitor's DPI, and runs AfterCreate.
    bool Open(const std::wstring &title, const WindowPlacement &logical);
    BOOL Reveal();
    void Dispose();
    void AttachContent(HWND child);
    void SetQuitWhenClosed(bool quit) { m_quitWhenClosed = quit; }
    RECT ClientArea() const;

    HWND handle() const { return m_window; }
    HWND content() const { return m_content; }

    static LRESULT CALLBACK StaticWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    static int liveWindowCount();
    static bool windowClassRegistered();

protected:
    virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    virtual bool AfterCreate() { return true; }
    virtual void BeforeDestroy() {}

private:
    bool m_quitWhenClosed = false;
    HWND m_window = nullptr;
    HWND m_content = nullptr;
};

} // namespace pos::host
