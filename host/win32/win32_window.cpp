/*
 * Wraps one top-level window whose messages a static window procedure routes back to the C++
 * object. Open registers the shared window class if needed, creates the window with the object's
 * own pointer as creation parameter, and themes it. WM_NCCREATE stores that pointer in the
 * window's user data, from where later messages reach HandleMessage. Theme and DPI calls go
 * through the replaceable table that windowSystem returns. The objects share a live count and a
 * registered flag, which decide when the class is registered and removed.
 */
#include "win32_window.h"

#include "proc_address.h"

namespace pos::host {

namespace {

struct ProcessState
{
    int liveWindowCount = 0;
    bool windowClassRegistered = false;
};

ProcessState &processState()
{
    static ProcessState state;
    return state;
}

ThemeSetting readThemeFromRegistry()
{
    return readAppsUseLightTheme();
}

HRESULT setAttributeThroughDwm(HWND window, DWORD attribute, const void *value, DWORD size)
{
    // Loaded by name: the library is absent on some systems, and the call's result is ignored anyway.
    using SetAttribute = HRESULT(WINAPI *)(HWND, DWORD, LPCVOID, DWORD);
    // The lookup runs once, on the first call, and its result, null included, is kept. The library
    // is not freed, because the stored pointer is used for the rest of the process.
    static const SetAttribute call = [] {
        HMODULE dwm = LoadLibraryExW(L"dwmapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        return dwm ? procAddress<SetAttribute>(dwm, "DwmSetWindowAttribute") : nullptr;
    }();
    return call ? call(window, attribute, value, size) : E_NOTIMPL;
}

unsigned dpiOfMonitor(HMONITOR monitor)
{
    // Windows 8.1 and later; earlier systems have one DPI for every monitor.
    using GetDpi = HRESULT(WINAPI *)(HMONITOR, int, UINT *, UINT *);
    static const GetDpi call = [] {
        HMODULE shcore = LoadLibraryExW(L"shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        return shcore ? procAddress<GetDpi>(shcore, "GetDpiForMonitor") : nullptr;
    }();
    UINT x = 0;
    UINT y = 0;
    if (call && call(monitor, 0 /* MDT_EFFECTIVE_DPI */, &x, &y) == S_OK)
        return x;
    // Fallback when the per-monitor call is absent or fails: the DPI of the whole screen. 0 tells
    // the caller that no DPI could be read.
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
    if (screen)
        ReleaseDC(nullptr, screen);
    return dpi > 0 ? unsigned(dpi) : 0;
}

void enableNonClientDpiScaling(HWND window)
{
    // LoadLibraryA only adds a reference to a library that every windowed process has loaded, and
    // FreeLibrary gives it back. On systems without the function nothing happens.
    HMODULE user32 = LoadLibraryA("User32.dll");
    if (!user32)
        return;
    using Enable = BOOL(WINAPI *)(HWND);
    if (auto enable = procAddress<Enable>(user32, "EnableNonClientDpiScaling"))
        enable(window);
    FreeLibrary(user32);
}

} // namespace

WindowSystem realWindowSystem()
{
    return {readThemeFromRegistry, setAttributeThroughDwm, dpiOfMonitor};
}

WindowSystem &windowSystem()
{
    static WindowSystem system = realWindowSystem();
    return system;
}

ThemeSetting readAppsUseLightTheme()
{
    DWORD value = 0;
    DWORD size = sizeof(value);
    // The flag admits only a REG_DWORD. A value of another type gives ERROR_UNSUPPORTED_TYPE and
    // one that is too long ERROR_MORE_DATA, so both count as otherType; a remaining error, such as
    // a missing value, returns the default setting.
    const LSTATUS status =
        RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                     L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size);
    if (status == ERROR_SUCCESS)
        return {ThemeSetting::Read::dword, value};
    if (status == ERROR_UNSUPPORTED_TYPE || status == ERROR_MORE_DATA)
        return {ThemeSetting::Read::otherType, 0};
    return {};
}

void ApplySystemTheme(HWND window)
{
    const TitleBar bar = titleBarFor(windowSystem().readThemeSetting());
    if (bar == TitleBar::unchanged)
        return;
    const BOOL dark = bar == TitleBar::dark;
    windowSystem().setWindowAttribute(window, kDarkModeAttribute, &dark, sizeof(dark));
}

Win32Window::Win32Window()
{
    ++processState().liveWindowCount;
}

Win32Window::~Win32Window()
{
    // The count drops before Dispose, so the last object sees 0 there and removes the class.
    // Virtual calls made from here reach this class's own versions, since the derived part is
    // already destroyed.
    --processState().liveWindowCount;
    Dispose();
}

int Win32Window::liveWindowCount()
{
    return processState().liveWindowCount;
}

bool Win32Window::windowClassRegistered()
{
    return processState().windowClassRegistered;
}

bool Win32Window::Open(const std::wstring &title, const WindowPlacement &logical)
{
    Dispose();
    HINSTANCE instance = GetModuleHandleW(nullptr);
    // The class stays registered while any object lives, so a second Open or a second object skips
    // this block.
    if (!processState().windowClassRegistered) {
        WNDCLASSW windowClass{};
        windowClass.style = CS_HREDRAW | CS_VREDRAW;
        windowClass.lpfnWndProc = StaticWindowProc;
        windowClass.hInstance = instance;
        windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(kIconResourceId));
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.lpszClassName = kWindowClassName;
        // A failure shows in the creation below.
        RegisterClassW(&windowClass);
        processState().windowClassRegistered = true;
    }

    const HMONITOR monitor = MonitorFromPoint({logical.x, logical.y}, MONITOR_DEFAULTTONEAREST);
    const WindowPlacement scaled = scaledPlacement(logical, windowSystem().monitorDpi(monitor));
    // The handle is not stored here: WM_NCCREATE has already put it into m_window before this call
    // returns, so messages sent during creation can use it.
    const HWND window = CreateWindowExW(0, kWindowClassName, title.c_str(), WS_OVERLAPPEDWINDOW, scaled.x, scaled.y,
                                        scaled.width, scaled.height, nullptr, nullptr, instance, this);
    if (!window)
        return false;
    ApplySystemTheme(window);
    return AfterCreate();
}

BOOL Win32Window::Reveal()
{
    return ShowWindow(m_window, SW_SHOWNORMAL);
}

void Win32Window::Dispose()
{
    BeforeDestroy();
    if (m_window) {
        // m_window is cleared before DestroyWindow, which sends WM_DESTROY synchronously. The
        // handler calls Dispose again, and that nested call must find no window to destroy a
        // second time.
        HWND window = m_window;
        m_window = nullptr;
        DestroyWindow(window);
    }
    if (processState().liveWindowCount == 0) {
        UnregisterClassW(kWindowClassName, nullptr);
        processState().windowClassRegistered = false;
    }
}

void Win32Window::AttachContent(HWND child)
{
    m_content = child;
    // The parent is set before the move, because MoveWindow takes a child's position relative to
    // its parent's client area.
    SetParent(child, m_window);
    const RECT area = ClientArea();
    MoveWindow(child, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
    SetFocus(child);
}

RECT Win32Window::ClientArea() const
{
    RECT area{};
    GetClientRect(m_window, &area);
    return area;
}

LRESULT CALLBACK Win32Window::StaticWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // Messages that arrive before WM_NCCREATE find empty user data and fall through to
    // DefWindowProcW at the end.
    if (message == WM_NCCREATE) {
        auto *create = reinterpret_cast<CREATESTRUCTW *>(lparam);
        auto *self = static_cast<Win32Window *>(create->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        enableNonClientDpiScaling(window);
        self->m_window = window;
        return DefWindowProcW(window, message, wparam, lparam);
    }
    if (auto *self = reinterpret_cast<Win32Window *>(GetWindowLongPtrW(window, GWLP_USERDATA)))
        return self->HandleMessage(window, message, wparam, lparam);
    return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32Window::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_DESTROY:
        m_window = nullptr;
        // The window is going: no later message may reach this object through it.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        Dispose();
        if (m_quitWhenClosed)
            PostQuitMessage(0);
        return 0;
    case WM_DPICHANGED: {
        const auto *suggested = reinterpret_cast<const RECT *>(lparam);
        // The suggested rectangle holds edges, not a size: left 100 and right 900 give a width of
        // 800. The resize brings a WM_SIZE, which refits the content.
        if (suggested)
            SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                         suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_SIZE:
        if (m_content) {
            const RECT area = ClientArea();
            MoveWindow(m_content, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
        }
        return 0;
    case WM_ACTIVATE:
        if (m_content)
            SetFocus(m_content);
        return 0;
    case WM_DWMCOLORIZATIONCOLORCHANGED:
        ApplySystemTheme(window);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

} // namespace pos::host
