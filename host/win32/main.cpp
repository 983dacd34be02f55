// marvessa.exe: the Windows host program. It owns the main window, starts the engine from data\app.dll beside it with
// the command line, and runs the message loop until the window closes.

#include "app_library.h"
#include "start_up.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    // The parameters are ignored: the command line is read again from the process, and the window always opens in
    // the normal state.
    pos::host::SetUpConsole(pos::host::realConsoleSystem());
    return pos::host::RunHost(pos::host::applicationLibraryFactory());
}
