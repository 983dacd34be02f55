#pragma once

#include <QString>

namespace pos {

// The folder of the application library itself (data\ beside the executable), where Qt's plugins and the libraries
// it loads on first use are shipped: the search path of LoadLibrary would look beside the executable and in the
// system's folders instead. Empty when Windows cannot say.
QString applicationLibraryFolder();

} // namespace pos
