/*
 * Loads the engine's library, calls its C entry and wraps the table of function pointers it fills
 * as a ViewController. The factory finds the library beside the executable and passes the size and
 * project on to the loader. A missing library or entry gives null, while a failed start gives a
 * controller with an empty table, so callers check both the pointer and hasEngine() before any
 * other call. From then on each operation goes through the table with the engine pointer.
 */
#include "app_library.h"

#include "app_entry_win32.h"
#include "proc_address.h"

#include <cstdio>
#include <vector>

namespace pos::host {

namespace {

// Passes its own address to the engine as callback context, so it must stay at that address while
// a frame callback is pending. Except for the destructor and hasEngine(), the methods call through
// the table unchecked and need hasEngine() to be true.
class LibraryViewController : public ViewController
{
public:
    LibraryViewController(HMODULE library, const PosViewController &table)
        : m_library(library)
        , m_table(table)
    {
    }

    ~LibraryViewController() override
    {
        // After a failed start the table is empty and there is nothing to destroy.
        if (m_table.engine && m_table.destroy)
            m_table.destroy(m_table.engine);
        // The library stays loaded: threads and callbacks of the engine may still run its code until the process ends.
    }

    bool hasEngine() const override
    {
        // One missing operation counts as no engine, so a half-filled table is turned down before
        // a null pointer could be called.
        const PosViewController &t = m_table;
        return t.engine && t.viewWindow && t.registrarFor && t.registerService && t.setNextFrameCallback &&
               t.forceRedraw && t.offerMessage && t.reloadSystemFonts && t.destroy;
    }
    HWND viewWindow() override { return m_table.viewWindow(m_table.engine); }
    void *registrarFor(std::string_view name) override
    {
        // A string_view need not end in a null character, which the C side relies on; the copy
        // lives only until the call returns.
        const std::string terminated(name);
        return m_table.registrarFor(m_table.engine, terminated.c_str());
    }
    void registerService(std::string_view name, void *registrar) override
    {
        const std::string terminated(name);
        m_table.registerService(m_table.engine, terminated.c_str(), registrar);
    }
    void setNextFrameCallback(std::function<void()> callback) override
    {
        // Stored before the engine is told, so the callback is in place however soon the frame
        // comes. A later call replaces one that has not run yet.
        m_nextFrame = std::move(callback);
        m_table.setNextFrameCallback(m_table.engine, &LibraryViewController::runNextFrame, this);
    }
    void forceRedraw() override { m_table.forceRedraw(m_table.engine); }
    std::optional<LRESULT> offerMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override
    {
        LRESULT result = 0;
        if (m_table.offerMessage(m_table.engine, window, message, wparam, lparam, &result))
            return result;
        return std::nullopt;
    }
    void reloadSystemFonts() override { m_table.reloadSystemFonts(m_table.engine); }

private:
    static void runNextFrame(void *context)
    {
        auto *self = static_cast<LibraryViewController *>(context);
        // Once: the callback may start the next frame's work.
        std::function<void()> callback = std::move(self->m_nextFrame);
        // A moved-from function has no guaranteed state, so it is emptied explicitly, and before
        // the call: a callback that sets the next one would otherwise have it wiped.
        self->m_nextFrame = nullptr;
        if (callback)
            callback();
    }

    HMODULE m_library;
    PosViewController m_table;
    std::function<void()> m_nextFrame;
};

void report(const wchar_t *what, const std::wstring &path)
{
    std::fwprintf(stderr, L"marvessa: %ls %ls\n", what, path.c_str());
    std::fflush(stderr);
}

} // namespace

std::wstring executableFolder()
{
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        // A path that does not fit is cut off and the returned length equals the buffer size; only
        // a smaller length means the whole path. The buffer doubles until then.
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
        if (length == 0)
            return L".";
        if (length < buffer.size()) {
            std::wstring path(buffer.data(), length);
            const std::size_t slash = path.find_last_of(L"\\/");
            return slash == std::wstring::npos ? std::wstring(L".") : path.substr(0, slash);
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::unique_ptr<ViewController> createLibraryViewController(const std::wstring &libraryPath, int width, int height,
                                                            const EngineProject &project)
{
    // By its full path, so no other folder of the search path can stand in for it; its own dependencies come from its
    // folder.
    HMODULE library = LoadLibraryExW(libraryPath.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!library) {
        report(L"cannot load", libraryPath);
        return nullptr;
    }
    auto entry = procAddress<PosCreateViewController>(library, POS_WIN32_ENTRY_SYMBOL);
    if (!entry) {
        report(L"has no entry " POS_WIN32_ENTRY_SYMBOL L" in", libraryPath);
        // The entry has not been called yet, so the library can still be unloaded here.
        FreeLibrary(library);
        return nullptr;
    }

    // These pointers borrow the project's strings and hold for the entry call. The closing null is
    // not counted in argc: two arguments make three pointers.
    std::vector<const char *> arguments;
    arguments.reserve(project.entryArguments.size() + 1);
    for (const std::string &argument : project.entryArguments)
        arguments.push_back(argument.c_str());
    arguments.push_back(nullptr);
    const PosEngineProject engineProject{project.assetFolder.c_str(), project.icuDataFile.c_str(),
                                         project.applicationLibrary.c_str(), int(project.entryArguments.size()),
                                         arguments.data()};
    PosViewController table{};
    table.size = sizeof(PosViewController);
    if (entry(width, height, &engineProject, &table) != 0 || table.size != sizeof(PosViewController)) {
        report(L"the engine did not start from", libraryPath);
        // Drops whatever the entry wrote, so hasEngine() is false and the destructor calls
        // nothing.
        table = PosViewController{};
    }
    return std::make_unique<LibraryViewController>(library, table);
}

ViewControllerFactory applicationLibraryFactory()
{
    return [](int width, int height, const EngineProject &project) {
        return createLibraryViewController(executableFolder() + L"\\" POS_WIN32_APP_LIBRARY, width, height, project);
    };
}

} // namespace pos::host
