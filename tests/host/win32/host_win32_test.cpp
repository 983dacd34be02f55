// The Windows host against the real Windows API (run under Wine): the window, its theme and DPI handling, the engine
// host, the console decision, the launch arguments, the program with a stand-in application library, and the
// executable's resources.

#include "app_entry_win32.h"
#include "engine_host_window.h"
#include "start_up.h"

#include <gtest/gtest.h>

#include <shellapi.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace pos::host;

namespace {

// Windows paths of the files under test, from the build.
const std::wstring kHost = L"" POS_WIN32_HOST;
const std::wstring kKeyedHost = L"" POS_WIN32_KEYED_HOST;
const std::wstring kStubApp = L"" POS_WIN32_STUB_APP;
const std::wstring kStubNoEntry = L"" POS_WIN32_STUB_NO_ENTRY;
const std::wstring kArgsChild = L"" POS_WIN32_ARGS_CHILD;
// May be empty, when the build has no key; the update key test then expects the host to carry no
// key resource.
const std::wstring kHostKey = L"" POS_WIN32_HOST_KEY;
const std::wstring kTestKey = L"" POS_WIN32_TEST_KEY;

// Binary mode keeps CR LF pairs as they are, which the key comparison depends on. A file that
// cannot be opened reads as empty text, so the log of a program that never got to write one is
// simply empty.
std::string readFile(const std::wstring &path)
{
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Accepts both LF and CR LF line ends by dropping a carriage return at the end of a line. Blank
// lines are left out, but the line of an empty argument survives because it still reads "arg:".
std::vector<std::string> lines(const std::string &text)
{
    std::vector<std::string> out;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            out.push_back(line);
    }
    return out;
}

// Takes two digits at a time, so "c3a9" becomes the two bytes C3 A9, the UTF-8 form of an e with
// an acute accent. A single digit left over at the end is ignored.
std::string fromHex(const std::string &hex)
{
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

std::vector<std::string> decodedArguments(const std::vector<std::string> &log)
{
    std::vector<std::string> out;
    for (const std::string &line : log) {
        // rfind with start position 0 can match at the very beginning and nowhere else, so this is
        // a prefix test. Lines of other kinds, such as "argc:2", are passed over because their
        // fourth character differs.
        if (line.rfind("arg:", 0) == 0)
            out.push_back(fromHex(line.substr(4)));
    }
    return out;
}

// A folder of its own under the temporary folder, removed with everything in it.
struct TempFolder
{
    std::wstring path;
    TempFolder()
    {
        wchar_t base[MAX_PATH];
        GetTempPathW(MAX_PATH, base);
        // The process id keeps test programs running side by side apart, and the counter keeps the
        // folders within one process apart.
        static int counter = 0;
        path = std::wstring(base) + L"marvessa-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
               std::to_wstring(++counter);
        CreateDirectoryW(path.c_str(), nullptr);
    }
    ~TempFolder()
    {
        // SHFileOperationW reads pFrom as a list of paths closed by an extra null. The null
        // appended here together with the one from c_str gives that double ending.
        std::wstring from = path + L'\0';
        SHFILEOPSTRUCTW op{};
        op.wFunc = FO_DELETE;
        op.pFrom = from.c_str();
        op.fFlags = FOF_NO_UI;
        SHFileOperationW(&op);
    }
    std::wstring file(const std::wstring &name) const { return path + L"\\" + name; }
};

struct RunResult
{
    // Keeps this value when the program could not be started, so a comparison with 0 or 1 fails as
    // well.
    DWORD exitCode = DWORD(-1);
    std::string output;
};

// Starts `commandLine` (its first element naming the program) with the extra environment variables and waits for it.
RunResult run(const std::wstring &program, const std::wstring &commandLine,
              const std::vector<std::pair<std::wstring, std::wstring>> &environment = {})
{
    // The child gets no environment block of its own and inherits the one of this process, so the
    // variables are set here before the start and removed again right after it. They are removed
    // rather than restored, so a variable of the same name set beforehand is lost.
    for (const auto &[name, value] : environment)
        SetEnvironmentVariableW(name.c_str(), value.c_str());
    // Output to a file, not a pipe: a process the child starts (Wine's desktop, on the first window) may keep an
    // inherited pipe open long after the child has ended.
    static int runs = 0;
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    const std::wstring outputPath = std::wstring(base) + L"marvessa-test-output-" +
                                    std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++runs) + L".txt";
    // The handle must be marked inheritable, and CreateProcessW must be told to inherit handles,
    // before the child can write to the file through its standard output and error.
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    HANDLE output = CreateFileW(outputPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = output;
    startup.hStdError = output;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line it is given, so it gets a modifiable,
    // null-terminated copy instead of the caller's constant string.
    std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
    line.push_back(L'\0');
    RunResult result;
    const BOOL started =
        CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    // The child holds its own inherited handle by now, so closing this one does not cut off its
    // output.
    CloseHandle(output);
    for (const auto &[name, value] : environment)
        SetEnvironmentVariableW(name.c_str(), nullptr);
    if (!started) {
        ADD_FAILURE() << "cannot start the program, error " << GetLastError();
        DeleteFileW(outputPath.c_str());
        return result;
    }
    // A program that hangs is ended after 20 seconds with exit code 99. The second wait gives it
    // time to be gone before its output is read and the file is deleted; the run counts as a
    // failure either way.
    if (WaitForSingleObject(process.hProcess, 20000) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 99);
        WaitForSingleObject(process.hProcess, 5000);
        ADD_FAILURE() << "the program did not end in time";
    }
    result.output = readFile(outputPath);
    DeleteFileW(outputPath.c_str());
    GetExitCodeProcess(process.hProcess, &result.exitCode);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return result;
}

// Asks the system itself whether the class exists, so the tests can check the answer of
// Win32Window::windowClassRegistered against an independent one.
bool classRegistered()
{
    WNDCLASSEXW info{};
    info.cbSize = sizeof(info);
    return GetClassInfoExW(GetModuleHandleW(nullptr), kWindowClassName, &info) != 0;
}

RECT windowRect(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

// A child window waiting for its parent, as an engine's view is.
HWND newView()
{
    // A window with WS_CHILD cannot be created without a parent, so the message-only parent holds
    // it, unseen, until the window under test takes it over.
    return CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 50, 50, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr),
                           nullptr);
}

// Replaces the window system calls for one test: no theme call, a DPI of our choosing, each attribute call recorded.
struct ScopedWindowSystem
{
    struct Call
    {
        HWND window;
        DWORD attribute;
        BOOL value;
        DWORD size;
    };
    // The replacement functions below are lambdas without captures, so what they record and return
    // has to be static. The list is therefore shared by all objects of this type, and each new one
    // clears it.
    static inline std::vector<Call> calls;
    static inline unsigned dpi = 96;
    // Initialised before the constructor body runs, so it holds the functions as they were before
    // the replacement; the destructor puts them back.
    WindowSystem saved = windowSystem();

    explicit ScopedWindowSystem(unsigned monitorDpi = 96)
    {
        calls.clear();
        dpi = monitorDpi;
        // Copies the value out during the call, since the pointer may refer to a local variable of
        // the caller.
        windowSystem().setWindowAttribute = [](HWND window, DWORD attribute, const void *value, DWORD size) {
            calls.push_back({window, attribute, *static_cast<const BOOL *>(value), size});
            return S_OK;
        };
        windowSystem().monitorDpi = [](HMONITOR) { return dpi; };
    }
    ~ScopedWindowSystem() { windowSystem() = saved; }
};

// The current user's registry replaced by an empty key of our own for one test, as a fresh user profile has it.
struct FreshUserRegistry
{
    HKEY key = nullptr;
    const wchar_t *path = L"Software\\marvessa-tests\\fresh-user";
    FreshUserRegistry()
    {
        // Clears what an interrupted earlier run may have left, so that the key really starts out
        // empty. The key is created and opened before the override, while HKEY_CURRENT_USER still
        // means the real user's registry.
        RegDeleteTreeW(HKEY_CURRENT_USER, path);
        RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
        EXPECT_EQ(RegOverridePredefKey(HKEY_CURRENT_USER, key), ERROR_SUCCESS);
    }
    ~FreshUserRegistry()
    {
        // The override has to be lifted first: with it in place, the path would be looked up
        // inside the replacement key, and the tree below the real user's key would stay behind.
        RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
        RegCloseKey(key);
        RegDeleteTreeW(HKEY_CURRENT_USER, path);
    }
    // Works through the override, so the value lands in the replacement key and the real user's
    // setting is untouched. Type and data are free, which lets a test store a value of the wrong
    // type.
    void setTheme(DWORD type, const void *data, DWORD size)
    {
        HKEY personalize = nullptr;
        RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize", 0,
                        nullptr, 0, KEY_ALL_ACCESS, nullptr, &personalize, nullptr);
        RegSetValueExW(personalize, L"AppsUseLightTheme", 0, type, static_cast<const BYTE *>(data), size);
        RegCloseKey(personalize);
    }
};

// An engine in the test's own process: a popup as its view, every call recorded in order.
struct FakeController : ViewController
{
    // Lives outside the controller and must outlive it: the destructor still writes to it, and the
    // tests read it after the engine is gone to see whether and when it was released.
    struct Shared
    {
        std::vector<std::string> calls;
        HWND view = nullptr;
        std::function<void()> nextFrame;
        // The switches below are set by a test before the window opens: holdClose makes the engine
        // answer WM_CLOSE itself, started is what hasEngine reports, and withView decides whether
        // viewWindow gives out the view. alive is set by the controller and tells whether one
        // exists.
        bool holdClose = false;
        bool started = true;
        bool withView = true;
        bool alive = false;
    };
    Shared &shared;

    explicit FakeController(Shared &s)
        : shared(s)
    {
        shared.alive = true;
        // The view is created even when withView is false; viewWindow then just withholds it, and
        // the destructor has a window to destroy in both cases.
        shared.view = newView();
    }
    ~FakeController() override
    {
        shared.calls.push_back("destroy");
        shared.alive = false;
        DestroyWindow(shared.view);
    }
    bool hasEngine() const override { return shared.started; }
    HWND viewWindow() override { return shared.withView ? shared.view : nullptr; }
    void *registrarFor(std::string_view name) override
    {
        shared.calls.push_back("registrar:" + std::string(name));
        // Any non-null pointer would serve as the registrar, because registerService ignores it.
        return this;
    }
    void registerService(std::string_view name, void *) override
    {
        shared.calls.push_back("register:" + std::string(name));
    }
    void setNextFrameCallback(std::function<void()> callback) override
    {
        shared.calls.push_back("next-frame-callback");
        // Kept instead of called, so the test itself decides when the first frame happens and can
        // look at the window before and after.
        shared.nextFrame = std::move(callback);
    }
    void forceRedraw() override { shared.calls.push_back("redraw"); }
    // A value means the engine has answered and the window must not handle the message further;
    // nullopt lets it go on. The answer 42 to WM_APP + 5 is an arbitrary number by which a test
    // recognises that the engine's reply came back.
    std::optional<LRESULT> offerMessage(HWND, UINT message, WPARAM, LPARAM) override
    {
        if (message == WM_CLOSE && shared.holdClose) {
            shared.calls.push_back("close held");
            return 0;
        }
        if (message == WM_APP + 5)
            return 42;
        return std::nullopt;
    }
    void reloadSystemFonts() override { shared.calls.push_back("fonts"); }
};

// Holds a reference to shared, so shared must be declared before the window that gets this
// factory. The creation is recorded before the controller is made, which puts "create" ahead of
// the other calls.
ViewControllerFactory fakeFactory(FakeController::Shared &shared)
{
    return [&shared](int width, int height, const EngineProject &) -> std::unique_ptr<ViewController> {
        shared.calls.push_back("create:" + std::to_string(width) + "x" + std::to_string(height));
        return std::make_unique<FakeController>(shared);
    };
}

} // namespace

namespace {

// The rectangle each main window is created with, as the system is asked for it (before it is fitted to the screen,
// which under Wine's display-less driver is 1024 by 768).
struct CreationRecorder
{
    static inline std::vector<RECT> created;
    HHOOK hook = nullptr;
    CreationRecorder()
    {
        created.clear();
        // Hooks this thread alone, so windows created by other threads and programs are not seen.
        // A second recorder alive at the same time would clear the list of the first.
        hook = SetWindowsHookExW(WH_CBT, &CreationRecorder::proc, nullptr, GetCurrentThreadId());
    }
    ~CreationRecorder() { UnhookWindowsHookEx(hook); }
    static LRESULT CALLBACK proc(int code, WPARAM wparam, LPARAM lparam)
    {
        // The hook is called before the window is finished, which is why it sees the rectangle as
        // requested. Other windows of the thread pass through here too, such as the engine's view,
        // so the class name picks out the main windows.
        if (code == HCBT_CREATEWND) {
            const CREATESTRUCTW *create = reinterpret_cast<CBT_CREATEWNDW *>(lparam)->lpcs;
            wchar_t name[64] = {};
            GetClassNameW(reinterpret_cast<HWND>(wparam), name, 64);
            if (std::wstring(name) == kWindowClassName)
                created.push_back({create->x, create->y, create->x + create->cx, create->y + create->cy});
        }
        // A non-zero result for a window creation would stop it, so the answer of the next hook is
        // passed on rather than one made up here.
        return CallNextHookEx(nullptr, code, wparam, lparam);
    }
};

} // namespace

TEST(Win32Window, OpensHiddenAtThePlacementScaledToTheMonitorDpi)
{
    const struct
    {
        unsigned dpi;
        // At 96 DPI the scale is 1: origin 10,10 and size 1280 by 720 give 1290 and 730. At 120
        // DPI it is 1.25: the origin 12.5 is cut to 12, the size becomes 1600 by 900, and the far
        // corner is 1612,912. At 144 DPI it is 1.5: 15 plus 1920 is 1935, and 15 plus 1080 is
        // 1095.
        RECT rect;
    } cases[] = {{96, {10, 10, 1290, 730}}, {120, {12, 12, 1612, 912}}, {144, {15, 15, 1935, 1095}}};
    for (const auto &c : cases) {
        ScopedWindowSystem system(c.dpi);
        CreationRecorder recorder;
        Win32Window window;
        ASSERT_TRUE(window.Open(L"Point of Sales", kMainWindowPlacement));
        ASSERT_EQ(CreationRecorder::created.size(), 1u);
        const RECT asked = CreationRecorder::created.front();
        EXPECT_EQ(asked.left, c.rect.left) << c.dpi;
        EXPECT_EQ(asked.top, c.rect.top) << c.dpi;
        EXPECT_EQ(asked.right, c.rect.right) << c.dpi;
        EXPECT_EQ(asked.bottom, c.rect.bottom) << c.dpi;
        // Just the position is compared on the real window, because its size may have been cut
        // down to fit the screen; the full rectangle was checked on the request above.
        const RECT rect = windowRect(window.handle());
        EXPECT_EQ(rect.left, c.rect.left);
        EXPECT_EQ(rect.top, c.rect.top);
        EXPECT_FALSE(IsWindowVisible(window.handle()));
        wchar_t title[64] = {};
        GetWindowTextW(window.handle(), title, 64);
        EXPECT_EQ(std::wstring(title), L"Point of Sales");
        window.Reveal();
        EXPECT_TRUE(IsWindowVisible(window.handle()));
    }
}

TEST(Win32Window, TheClassStaysRegisteredAfterTheWindowIsDestroyedAndGoesWithTheLastObject)
{
    ScopedWindowSystem system;
    {
        auto first = std::make_unique<Win32Window>();
        Win32Window second;
        ASSERT_TRUE(first->Open(L"one", kMainWindowPlacement));
        ASSERT_TRUE(second.Open(L"two", kMainWindowPlacement));
        EXPECT_EQ(Win32Window::liveWindowCount(), 2);

        // Destroying the window clears the object's handle but not its place in the count: the
        // class is tied to the living C++ objects, not to the system windows.
        DestroyWindow(first->handle());
        EXPECT_EQ(first->handle(), nullptr);
        EXPECT_TRUE(classRegistered());
        EXPECT_TRUE(Win32Window::windowClassRegistered());

        first.reset();
        EXPECT_EQ(Win32Window::liveWindowCount(), 1);
        EXPECT_TRUE(classRegistered()) << "another window object still lives";
        EXPECT_TRUE(IsWindow(second.handle()));
    }
    // The second object ended with the block, so the count falls from 1 to 0 and the class goes
    // with it.
    EXPECT_EQ(Win32Window::liveWindowCount(), 0);
    EXPECT_FALSE(classRegistered());
    EXPECT_FALSE(Win32Window::windowClassRegistered());

    // And it is registered again for the next window.
    Win32Window again;
    EXPECT_TRUE(again.Open(L"again", kMainWindowPlacement));
    EXPECT_TRUE(classRegistered());
}

TEST(Win32Window, DpiChangeMovesToTheSuggestedRectangleAndTheContentFollowsEachResize)
{
    ScopedWindowSystem system;
    Win32Window window;
    ASSERT_TRUE(window.Open(L"dpi", kMainWindowPlacement));
    HWND content = newView();
    window.AttachContent(content);
    EXPECT_EQ(GetParent(content), window.handle());

    RECT suggested{40, 50, 40 + 800, 50 + 600};
    // WM_DPICHANGED carries the new DPI for both axes in wParam and the suggested rectangle in
    // lParam. SendMessageW returns after the message was handled, so the new position can be read
    // at once.
    EXPECT_EQ(SendMessageW(window.handle(), WM_DPICHANGED, MAKEWPARAM(120, 120), reinterpret_cast<LPARAM>(&suggested)),
              0);
    const RECT rect = windowRect(window.handle());
    EXPECT_EQ(rect.left, 40);
    EXPECT_EQ(rect.top, 50);
    EXPECT_EQ(rect.right - rect.left, 800);
    EXPECT_EQ(rect.bottom - rect.top, 600);

    // The view covers the client area exactly after the resize.
    const RECT client = window.ClientArea();
    RECT view{};
    GetClientRect(content, &view);
    EXPECT_EQ(view.right, client.right);
    EXPECT_EQ(view.bottom, client.bottom);
    POINT origin{0, 0};
    // Turns the view's top left corner into coordinates of the main window's client area. Together
    // with the equal sizes, a result of 0,0 proves that the view covers the area without an
    // offset.
    MapWindowPoints(content, window.handle(), &origin, 1);
    EXPECT_EQ(origin.x, 0);
    EXPECT_EQ(origin.y, 0);

    // Takes the focus away first, so that finding it on the content afterwards is the work of the
    // activation message.
    SetFocus(nullptr);
    SendMessageW(window.handle(), WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_EQ(GetFocus(), content);
}

TEST(Win32Window, TitleBarThemeFollowsAppsUseLightTheme)
{
    const DWORD dark = 0;
    const DWORD light = 1;
    const wchar_t text[] = L"0";
    const struct
    {
        const char *name;
        DWORD type; // REG_NONE: no value at all, as in a fresh profile
        const void *data;
        DWORD size;
        // The number of attribute calls expected while the window opens. The stored value asks for
        // light and the attribute for dark, so 0 becomes TRUE and 1 becomes FALSE. With no value,
        // or one that is not a DWORD, no call is made and the title bar keeps the system's look.
        int calls;
        BOOL darkValue;
    } cases[] = {
        {"fresh profile", REG_NONE, nullptr, 0, 0, FALSE},
        {"0", REG_DWORD, &dark, sizeof(dark), 1, TRUE},
        {"1", REG_DWORD, &light, sizeof(light), 1, FALSE},
        {"text", REG_SZ, text, sizeof(text), 0, FALSE},
    };
    for (const auto &c : cases) {
        // The order of these locals matters: the registry and the window system must be in place
        // before Open reads the theme, and they are undone after the window is gone.
        FreshUserRegistry registry;
        if (c.type != REG_NONE)
            registry.setTheme(c.type, c.data, c.size);
        ScopedWindowSystem system;
        Win32Window window;
        ASSERT_TRUE(window.Open(L"theme", kMainWindowPlacement));
        ASSERT_EQ(int(ScopedWindowSystem::calls.size()), c.calls) << c.name;
        if (c.calls == 1) {
            const auto &call = ScopedWindowSystem::calls.front();
            EXPECT_EQ(call.window, window.handle());
            EXPECT_EQ(call.attribute, 20u);
            EXPECT_EQ(call.value, c.darkValue) << c.name;
            EXPECT_EQ(call.size, 4u);
        }
        // A change of the system's colours applies the setting again.
        SendMessageW(window.handle(), WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
        // The total doubles because the same setting is applied once more: 1 call becomes 2, while
        // a case without a usable value stays at 0.
        EXPECT_EQ(int(ScopedWindowSystem::calls.size()), c.calls * 2) << c.name;
    }
}

TEST(EngineHostWindow, StartsTheEngineRegistersTheServicesAndShowsOnlyAfterTheFirstFrame)
{
    ScopedWindowSystem system;
    FakeController::Shared shared;
    EngineHostWindow window(engineProjectForDataFolder(), fakeFactory(shared));
    ASSERT_TRUE(window.Open(L"Point of Sales", kMainWindowPlacement));

    const RECT client = window.ClientArea();
    std::vector<std::string> expected{"create:" + std::to_string(client.right) + "x" + std::to_string(client.bottom)};
    // Builds the expected order from the host's own service table, so a new service needs no
    // change here. Each one asks for a registrar, but a service whose source is none is not
    // registered.
    for (const HostService &service : hostServices().services()) {
        expected.push_back("registrar:" + std::string(service.name));
        if (service.source != ServiceSource::none)
            expected.push_back("register:" + std::string(service.name));
    }
    // The callback has to be set before the redraw is forced; otherwise the first frame could pass
    // unnoticed and the window would stay hidden.
    expected.push_back("next-frame-callback");
    expected.push_back("redraw");
    EXPECT_EQ(shared.calls, expected);
    EXPECT_EQ(window.content(), shared.view);
    EXPECT_EQ(GetParent(shared.view), window.handle());

    EXPECT_FALSE(IsWindowVisible(window.handle()));
    ASSERT_TRUE(shared.nextFrame);
    shared.nextFrame();
    EXPECT_TRUE(IsWindowVisible(window.handle()));

    // The engine sees each message first; what it answers goes no further.
    EXPECT_EQ(SendMessageW(window.handle(), WM_APP + 5, 0, 0), 42);
    // Forgets the calls made while opening, so the comparison below shows that the font message
    // led to exactly one call.
    shared.calls.clear();
    SendMessageW(window.handle(), WM_FONTCHANGE, 0, 0);
    EXPECT_EQ(shared.calls, std::vector<std::string>{"fonts"});
}

TEST(EngineHostWindow, ACloseTheHookHoldsKeepsTheWindowAndTheLoopAndTheNextCloseEndsBoth)
{
    ScopedWindowSystem system;
    FakeController::Shared shared;
    shared.holdClose = true;
    EngineHostWindow window(engineProjectForDataFolder(), fakeFactory(shared));
    ASSERT_TRUE(window.Open(L"close", kMainWindowPlacement));
    // Without this, closing the window would not post a quit message and the second loop below
    // would wait forever.
    window.SetQuitWhenClosed(true);
    const HWND handle = window.handle();

    PostMessageW(handle, WM_CLOSE, 0, 0);
    // A message behind the close shows the loop still running after it.
    constexpr UINT kLater = WM_APP + 9;
    PostThreadMessageW(GetCurrentThreadId(), kLater, 0, 0);
    bool later = false;
    bool quit = false;
    MSG message;
    while (!later && GetMessageW(&message, nullptr, 0, 0) > 0) {
        // A message posted to the thread has no window. Checking for that keeps a window message
        // with the same number from being taken for it.
        later = message.message == kLater && message.hwnd == nullptr;
        DispatchMessageW(&message);
    }
    EXPECT_TRUE(later);
    EXPECT_TRUE(IsWindow(handle));
    EXPECT_EQ(window.handle(), handle);
    EXPECT_TRUE(shared.alive);

    // The hook lets go: the window goes, the engine is released and the quit message ends the loop.
    shared.holdClose = false;
    PostMessageW(handle, WM_CLOSE, 0, 0);
    // GetMessageW returns 0 for WM_QUIT and -1 for an error, and both end the loop. The check of
    // the last message afterwards tells the two apart.
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
        DispatchMessageW(&message);
    quit = message.message == WM_QUIT;
    EXPECT_TRUE(quit);
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_FALSE(shared.alive);
    EXPECT_EQ(window.handle(), nullptr);
    EXPECT_TRUE(classRegistered()) << "the window object still lives";
}

TEST(EngineHostWindow, AnEngineThatDoesNotStartOrHasNoViewFailsTheOpenAndNothingIsShown)
{
    ScopedWindowSystem system;
    for (bool started : {false, true}) {
        FakeController::Shared shared;
        shared.started = started;
        // The view is withheld in both rounds. The first has neither engine nor view; the second
        // has a started engine, so there the missing view alone must make Open fail.
        shared.withView = false;
        EngineHostWindow window(engineProjectForDataFolder(), fakeFactory(shared));
        EXPECT_FALSE(window.Open(L"fails", kMainWindowPlacement)) << started;
        EXPECT_FALSE(IsWindowVisible(window.handle()));
        // An empty callback shows that Open gave up before it asked for the first frame, the step
        // that would later show the window.
        EXPECT_FALSE(shared.nextFrame) << "never to be shown";
    }
    // Covers a factory that gives no controller at all, where Open must fail without calling
    // anything on the null pointer.
    EngineHostWindow noFactory(engineProjectForDataFolder(),
                               [](int, int, const EngineProject &) { return std::unique_ptr<ViewController>(); });
    EXPECT_FALSE(noFactory.Open(L"none", kMainWindowPlacement));
}

namespace {

struct FakeConsole
{
    static inline std::vector<std::string> calls;
    // What each faked step answers. They are static because the functions handed over capture
    // nothing, so a test must set all five before it calls SetUpConsole.
    static inline bool attach, debugger, allocate, reopenOut, reopenErr;

    static ConsoleSystem system()
    {
        calls.clear();
        return {[] {
                    calls.push_back("attach");
                    return BOOL(attach);
                },
                [] {
                    calls.push_back("debugger?");
                    return BOOL(debugger);
                },
                [] {
                    calls.push_back("alloc");
                    return BOOL(allocate);
                },
                [](std::FILE *stream) {
                    // Tells the two streams apart by comparing with stdout, so each can be made to
                    // fail on its own and shows up under its own name in the record.
                    const bool out = stream == stdout;
                    calls.push_back(out ? "reopen stdout" : "reopen stderr");
                    return out ? reopenOut : reopenErr;
                },
                [](int from, int to) { calls.push_back("dup " + std::to_string(from) + "->" + std::to_string(to)); },
                [] { calls.push_back("sync"); }};
    }
};

} // namespace

TEST(Console, AParentConsoleIsUsedAndOneOfItsOwnOpensOnlyUnderADebugger)
{
    // The descriptor number is asked for instead of assumed, because the expected duplication
    // calls below contain it.
    const std::string out = std::to_string(_fileno(stdout));
    const struct
    {
        bool attach, debugger, allocate, reopenOut, reopenErr;
        // The expected result is true just when a console of its own was opened. Using the
        // parent's console gives false, and so does a failed allocation. A stream that cannot be
        // reopened does not change the result: its descriptor, 1 or 2, is filled by a duplication
        // from stdout's descriptor, and the remaining steps still run.
        bool opened;
        std::vector<std::string> calls;
    } cases[] = {
        {true, true, true, true, true, false, {"attach"}},
        {false, false, true, true, true, false, {"attach", "debugger?"}},
        {false,
         true,
         true,
         true,
         true,
         true,
         {"attach", "debugger?", "alloc", "reopen stdout", "reopen stderr", "sync"}},
        {false, true, false, true, true, false, {"attach", "debugger?", "alloc"}},
        {false,
         true,
         true,
         false,
         true,
         true,
         {"attach", "debugger?", "alloc", "reopen stdout", "dup " + out + "->1", "reopen stderr", "sync"}},
        {false,
         true,
         true,
         true,
         false,
         true,
         {"attach", "debugger?", "alloc", "reopen stdout", "reopen stderr", "dup " + out + "->2", "sync"}},
    };
    for (const auto &c : cases) {
        FakeConsole::attach = c.attach;
        FakeConsole::debugger = c.debugger;
        FakeConsole::allocate = c.allocate;
        FakeConsole::reopenOut = c.reopenOut;
        FakeConsole::reopenErr = c.reopenErr;
        EXPECT_EQ(SetUpConsole(FakeConsole::system()), c.opened);
        EXPECT_EQ(FakeConsole::calls, c.calls);
    }
}

TEST(LaunchArguments, ASpawnedChildGetsEachArgumentInOrderAsUtf8)
{
    // The first half of a surrogate pair with nothing to complete it, which makes the text around
    // it invalid UTF-16. It is built from a number because a string literal cannot name it.
    const std::wstring loneSurrogate(1, wchar_t(0xD800));
    const struct
    {
        std::wstring commandLine; // after the program's name
        std::vector<std::string> arguments;
    } cases[] = {
        {L"", {}},
        {L"\"\"", {""}},
        {L"one \"\" \"a b\"", {"one", "", "a b"}},
        {L"\"quoted\" plain", {"quoted", "plain"}},
        {L"caf\u00e9 \u20ac", {"caf\xc3\xa9", "\xe2\x82\xac"}},
        // An argument that is not valid UTF-16 is the empty text; the others keep their places.
        {L"before x" + loneSurrogate + L"y after", {"before", "", "after"}},
    };
    for (const auto &c : cases) {
        // The quoted program path comes first, since the child leaves out the first element of its
        // command line as the program's name. For an empty case the line ends in a space, which
        // must not count as an argument.
        const RunResult result = run(kArgsChild, L"\"" + kArgsChild + L"\" " + c.commandLine);
        EXPECT_EQ(result.exitCode, 0u);
        const std::vector<std::string> out = lines(result.output);
        // Stops before front is called, which needs at least one line.
        ASSERT_FALSE(out.empty()) << result.output;
        EXPECT_EQ(out.front(), "argc:" + std::to_string(c.arguments.size()));
        EXPECT_EQ(decodedArguments(out), c.arguments);
    }
    // The conversion inside the process, with the split of the system.
    EXPECT_EQ(CollectLaunchArguments(L"prog \"a b\" c"), (std::vector<std::string>{"a b", "c"}));
}

namespace {

// An install folder: marvessa.exe, and `library` as data\app.dll when given.
struct Install
{
    TempFolder folder;
    // A library can be given just together with the data folder, because CopyFileW does not create
    // the folder it copies into.
    explicit Install(const std::wstring &library, bool dataFolder = true)
    {
        EXPECT_TRUE(CopyFileW(kHost.c_str(), host().c_str(), FALSE));
        if (dataFolder)
            CreateDirectoryW(folder.file(L"data").c_str(), nullptr);
        if (!library.empty()) {
            EXPECT_TRUE(CopyFileW(library.c_str(), folder.file(L"data\\app.dll").c_str(), FALSE));
        }
    }
    std::wstring host() const { return folder.file(L"marvessa.exe"); }
    std::wstring logPath() const { return folder.file(L"stub.log"); }
    // The log path and the mode reach the library through the environment, so the command line
    // holds nothing but the arguments under test. The log lies in the install folder and
    // disappears with it, and a second start on the same folder would use the same path.
    RunResult start(const std::wstring &arguments, const std::wstring &mode = L"")
    {
        return run(host(), L"\"" + host() + L"\" " + arguments,
                   {{L"POS_STUB_LOG", logPath()}, {L"POS_STUB_MODE", mode}});
    }
    std::vector<std::string> log() const { return lines(readFile(logPath())); }
};

bool contains(const std::vector<std::string> &lines, const std::string &line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

} // namespace

TEST(HostProgram, HandsTheArgumentsToTheEngineShowsAfterTheFirstFrameAndExitsZeroWhenClosed)
{
    Install install(kStubApp);
    const RunResult result = install.start(L"first \"\" \"with spaces\" caf\u00e9");
    EXPECT_EQ(result.exitCode, 0u) << result.output;
    const std::vector<std::string> log = install.log();
    EXPECT_EQ(decodedArguments(log), (std::vector<std::string>{"first", "", "with spaces", "caf\xc3\xa9"}));
    EXPECT_TRUE(contains(log, "project:data\\assets|data\\icudtl.dat|data\\app.dll"));
    // The pair shows the order of events: the window is still hidden when the frame arrives and
    // visible once the frame's callback has run.
    EXPECT_TRUE(contains(log, "frame visible:0"));
    EXPECT_TRUE(contains(log, "after-frame visible:1"));
    EXPECT_TRUE(contains(log, "register:window_close_hook"));
    // This service asks for a registrar but registers nothing, so the first line must be in the
    // log and the second must not.
    EXPECT_TRUE(contains(log, "registrar:crash_reporting"));
    EXPECT_FALSE(contains(log, "register:crash_reporting"));
    // As the last line, it shows that the engine was released before the program ended and that
    // nothing was logged after that.
    EXPECT_EQ(log.back(), "destroy");
}

TEST(HostProgram, AHeldCloseKeepsTheProgramRunningUntilTheHookLetsGo)
{
    Install install(kStubApp);
    const RunResult result = install.start(L"", L"hold-close");
    EXPECT_EQ(result.exitCode, 0u) << result.output;
    const std::vector<std::string> log = install.log();
    const auto held = std::find(log.begin(), log.end(), "close held");
    ASSERT_NE(held, log.end());
    // The search starts at the held close, so a close that came before it would not count. Whole
    // lines are compared, which keeps "close held" itself from matching "close".
    EXPECT_NE(std::find(held, log.end(), "close"), log.end());
    EXPECT_EQ(log.back(), "destroy");
}

TEST(HostProgram, ExitsOneWithoutAWindowWhenTheDataFolderTheLibraryOrItsEntryIsMissing)
{
    const struct
    {
        const char *name;
        std::wstring library;
        bool dataFolder;
        std::wstring mode;
        // Text that the program's output must contain. The empty text is found in any output, so
        // the case without a view checks the exit code and the log but no message.
        const char *says;
    } cases[] = {
        {"no data folder", L"", false, L"", "cannot load"},
        {"no library", L"", true, L"", "cannot load"},
        {"no entry", kStubNoEntry, true, L"", "has no entry"},
        {"engine refuses", kStubApp, true, L"no-engine", "did not start"},
        {"no view", kStubApp, true, L"no-view", ""},
    };
    for (const auto &c : cases) {
        Install install(c.library, c.dataFolder);
        const RunResult result = install.start(L"x", c.mode);
        EXPECT_EQ(result.exitCode, 1u) << c.name;
        EXPECT_NE(result.output.find(c.says), std::string::npos) << c.name << ": " << result.output;
        // Where the library was never loaded there is no log file, the log reads as empty and both
        // checks hold.
        EXPECT_FALSE(contains(install.log(), "after-frame visible:1")) << c.name;
        EXPECT_FALSE(contains(install.log(), "next-frame-callback")) << c.name;
    }
}

namespace {

struct Resources
{
    HMODULE module = nullptr;
    explicit Resources(const std::wstring &executable)
    {
        // Loaded as data, the executable's resources can be read without running any of its code.
        module = LoadLibraryExW(executable.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    }
    ~Resources()
    {
        if (module)
            FreeLibrary(module);
    }
    std::optional<std::string> bytes(const wchar_t *type, const wchar_t *name) const
    {
        // Looks for the US English entry in particular, so a resource stored under another
        // language counts as absent.
        HRSRC found = FindResourceExW(module, type, name, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
        if (!found)
            return std::nullopt;
        HGLOBAL loaded = LoadResource(module, found);
        // Copies the bytes, so the result stays valid after the destructor has released the module
        // that LockResource points into.
        return std::string(static_cast<const char *>(LockResource(loaded)), SizeofResource(module, found));
    }
};

std::wstring versionString(const std::vector<char> &block, const wchar_t *name)
{
    wchar_t *value = nullptr;
    UINT length = 0;
    // The block's name joins language and code page in hexadecimal: 0409 is US English and 04E4 is
    // 1252, the same pair the test reads from the translation entry.
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904E4\\") + name;
    if (!VerQueryValueW(block.data(), path.c_str(), reinterpret_cast<void **>(&value), &length) || !value)
        return L"<none>";
    return std::wstring(value);
}

} // namespace

TEST(HostResources, IconGroupManifestAndVersionBlock)
{
    Resources resources(kHost);
    ASSERT_NE(resources.module, nullptr);

    const std::optional<std::string> group = resources.bytes(RT_GROUP_ICON, MAKEINTRESOURCEW(101));
    ASSERT_TRUE(group);
    ASSERT_GE(group->size(), 6u);
    const auto *bytes = reinterpret_cast<const unsigned char *>(group->data());
    // The count is a 16-bit number with its low byte first, at offset 4 of the group's header.
    const int count = bytes[4] | (bytes[5] << 8);
    ASSERT_EQ(count, 6);
    // A header of 6 bytes and 14 bytes for each image: 6 + 14 * 6 = 90. An exact match also means
    // the loop below stays inside the data.
    ASSERT_EQ(group->size(), 6u + 14u * 6u);
    std::vector<int> sizes;
    for (int i = 0; i < count; ++i) {
        const unsigned char *entry = bytes + 6 + 14 * i;
        // The width takes a single byte, which cannot hold 256, so the format writes that size as
        // 0.
        sizes.push_back(entry[0] == 0 ? 256 : entry[0]);
        EXPECT_EQ(entry[0], entry[1]) << "square";
        EXPECT_EQ(entry[6] | (entry[7] << 8), 32) << "bits per pixel";
        // The last two bytes of an entry name the RT_ICON resource that holds the picture, so this
        // finds an entry whose image is not there.
        const int id = entry[12] | (entry[13] << 8);
        EXPECT_TRUE(resources.bytes(RT_ICON, MAKEINTRESOURCEW(id))) << "image " << id;
    }
    EXPECT_EQ(sizes, (std::vector<int>{16, 32, 48, 64, 128, 256}));
    // The class's icon loads from it.
    EXPECT_NE(LoadImageW(resources.module, MAKEINTRESOURCEW(101), IMAGE_ICON, 32, 32, 0), nullptr);

    const std::optional<std::string> manifest = resources.bytes(RT_MANIFEST, MAKEINTRESOURCEW(1));
    ASSERT_TRUE(manifest);
    for (const char *part : {"level=\"asInvoker\"", "uiAccess=\"false\"", ">PerMonitorV2<", "Name=\"microphone\"",
                             "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"})
        EXPECT_NE(manifest->find(part), std::string::npos) << part;

    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(kHost.c_str(), &ignored);
    ASSERT_GT(size, 0u);
    std::vector<char> block(size);
    ASSERT_TRUE(GetFileVersionInfoW(kHost.c_str(), 0, size, block.data()));
    EXPECT_EQ(versionString(block, L"CompanyName"), L"Kestrune");
    EXPECT_EQ(versionString(block, L"ProductName"), L"marvessa");
    EXPECT_EQ(versionString(block, L"FileDescription"), L"marvessa");
    EXPECT_EQ(versionString(block, L"InternalName"), L"marvessa");
    EXPECT_EQ(versionString(block, L"OriginalFilename"), L"marvessa.exe");
    EXPECT_EQ(versionString(block, L"FileVersion"), L"1.8.0+80");
    EXPECT_EQ(versionString(block, L"ProductVersion"), L"1.8.0+80");
    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void **>(&fixed), &length));
    // The fixed numbers hold four 16-bit parts, two in each field. Version 1.8.0+80 is 1 and 8 in
    // the upper field and 0 and 80 in the lower one, so the build number takes the fourth place.
    EXPECT_EQ(fixed->dwFileVersionMS, (1u << 16) | 8u);
    EXPECT_EQ(fixed->dwFileVersionLS, (0u << 16) | 80u);
    EXPECT_EQ(fixed->dwProductVersionMS, (1u << 16) | 8u);
    EXPECT_EQ(fixed->dwProductVersionLS, 80u);
    WORD *translation = nullptr;
    ASSERT_TRUE(
        VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void **>(&translation), &length));
    // One translation entry is two 16-bit words, the language and then the code page. A length of
    // 4 bytes means there is exactly one.
    ASSERT_EQ(length, 4u);
    EXPECT_EQ(translation[0], 0x0409);
    EXPECT_EQ(translation[1], 1252);
}

TEST(HostResources, TheUpdateKeyIsTheLibrarysOwnBytesWithCrLfLineEnds)
{
    // The program as built: the key the application library verifies with, or no resource when the build has none.
    {
        Resources resources(kHost);
        ASSERT_NE(resources.module, nullptr);
        const std::optional<std::string> key = resources.bytes(L"DSAPEM", L"DSAPUB");
        if (kHostKey.empty()) {
            // With no key configured the resource must be absent altogether; an empty one would
            // fail here.
            EXPECT_FALSE(key) << "a build without a key carries none";
        } else {
            ASSERT_TRUE(key);
            EXPECT_EQ(*key, readFile(kHostKey));
        }
    }
    // A build with a key pair made for the tests.
    Resources resources(kKeyedHost);
    ASSERT_NE(resources.module, nullptr);
    const std::optional<std::string> key = resources.bytes(L"DSAPEM", L"DSAPUB");
    ASSERT_TRUE(key);
    // Compares raw bytes, so a changed line end or a missing last line would show as a difference.
    EXPECT_EQ(*key, readFile(kTestKey));
    EXPECT_EQ(key->rfind("-----BEGIN PUBLIC KEY-----\r\n", 0), 0u);
    EXPECT_EQ(key->substr(key->size() - 2), "\r\n");
    for (std::size_t i = 0; i < key->size(); ++i) {
        if ((*key)[i] == '\n') {
            // A line feed at position 0 has nothing before it and counts as bare; testing the
            // index first also keeps the lookup of the previous character inside the text.
            EXPECT_TRUE(i > 0 && (*key)[i - 1] == '\r') << "a bare LF at " << i;
        }
    }
}
