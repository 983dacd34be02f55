#pragma once

// The contract between the host program and the application library.
//
// The host loads data/libapp.so beside its executable, resolves POS_APP_ENTRY_SYMBOL and calls it once, before the
// main window is shown, with the window and every command-line argument after the program's own name as UTF-8
// texts (in command-line order; an argument that is not valid UTF-8 arrives as the empty text). The entry returns
// 0 when the application has started; any other value makes the host exit with code 1 without showing the window.

class QMainWindow;

extern "C" {
typedef int (*PosAppEntry)(QMainWindow *window, int argc, const char *const *argv);
}

#define POS_APP_ENTRY_SYMBOL "pos_app_entry"
#define POS_APP_LIBRARY_RELATIVE_PATH "data/libapp.so"
