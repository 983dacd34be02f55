/*
 * Sets up the console, turns the command line into UTF-8 arguments and runs the main window with
 * its message loop. The console functions make their system calls through the ConsoleSystem table,
 * which realConsoleSystem() fills with the wrappers below. RunHost does the rest on the calling
 * thread: it starts COM, completes the project with the arguments, opens the window and pumps
 * messages until the loop ends.
 */
#include "start_up.h"

#include <fcntl.h>
#include <io.h>
#include <objbase.h>
#include <shellapi.h>

#include <iostream>

// CollectLaunchArguments casts wchar_t text to char16_t, which needs units of equal size.
static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows texts are UTF-16");

namespace pos::host {

namespace {

BOOL attachToParentConsole()
{
    return AttachConsole(ATTACH_PARENT_PROCESS);
}

BOOL isDebuggerPresent()
{
    return IsDebuggerPresent();
}

BOOL allocateConsole()
{
    return AllocConsole();
}

bool reopenOnConsoleDevice(std::FILE *stream)
{
    std::FILE *reopened = nullptr;
    return freopen_s(&reopened, "CONOUT$", "w", stream) == 0 && reopened != nullptr;
}

void duplicateDescriptor(int from, int to)
{
    _dup2(from, to);
}

void resynchroniseStreams()
{
    // Writes made before there was a console may have left error flags on the streams, and a
    // stream in that state drops all further output until it is cleared.
    std::ios::sync_with_stdio();
    std::cout.clear();
    std::cerr.clear();
    std::wcout.clear();
    std::wcerr.clear();
}

} // namespace

ConsoleSystem realConsoleSystem()
{
    // Must follow the member order of ConsoleSystem; the first three share one type, so the
    // compiler would not notice a swap.
    return {attachToParentConsole, isDebuggerPresent,   allocateConsole,
            reopenOnConsoleDevice, duplicateDescriptor, resynchroniseStreams};
}

bool OpenDebugConsole(const ConsoleSystem &system)
{
    if (!system.allocate())
        return false;
    if (!system.reopenOnConsole(stdout))
        system.duplicateDescriptor(_fileno(stdout), 1);
    // Error output then goes where standard output goes.
    if (!system.reopenOnConsole(stderr))
        system.duplicateDescriptor(_fileno(stdout), 2);
    system.resynchroniseStreams();
    return true;
}

bool SetUpConsole(const ConsoleSystem &system)
{
    // Attaching comes first, and the debugger is asked about only when that fails.
    if (system.attachToParent() || !system.debuggerPresent())
        return false;
    return OpenDebugConsole(system);
}

std::vector<std::string> CollectLaunchArguments(const wchar_t *commandLine)
{
    int count = 0;
    wchar_t **split = CommandLineToArgvW(commandLine, &count);
    if (!split)
        return {};
    std::vector<std::string> arguments;
    // Index 0 is the program's name: marvessa.exe a "b c" splits into three texts and gives "a"
    // and "b c".
    for (int i = 1; i < count; ++i)
        arguments.push_back(WideToUtf8(reinterpret_cast<const char16_t *>(split[i])));
    // One block holds the array and its texts, so a single call frees both, after the texts have
    // been converted.
    LocalFree(split);
    return arguments;
}

std::vector<std::string> CollectLaunchArguments()
{
    return CollectLaunchArguments(GetCommandLineW());
}

EngineProject engineProjectForDataFolder()
{
    return {"data\\assets", "data\\icudtl.dat", "data\\app.dll", {}};
}

int RunHost(const ViewControllerFactory &factory)
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    EngineProject project = engineProjectForDataFolder();
    project.entryArguments = CollectLaunchArguments();

    int exitCode = 0;
    {
        EngineHostWindow window(project, factory);
        // std::size counts the closing null, hence the - 1: 15 array elements give a title of 14
        // characters.
        const std::wstring title(kMainWindowTitleWide, kMainWindowTitleWide + std::size(kMainWindowTitleWide) - 1);
        if (!window.Open(title, kMainWindowPlacement)) {
            exitCode = 1;
        } else {
            window.SetQuitWhenClosed(true);
            MSG message;
            // GetMessageW gives -1 on an error (not a quit): the loop stops then too rather than spin.
            while (GetMessageW(&message, nullptr, 0, 0) > 0) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        }
        if (exitCode == 0)
            CoUninitialize();
    }
    if (exitCode != 0)
        CoUninitialize();
    return exitCode;
}

} // namespace pos::host
