#include "platform/on_demand_library_file.h"

#include <QLibrary>

namespace pos {

QString onDemandLibraryFileName(const char *name, int majorVersion)
{
    return QStringLiteral("lib%1.so.%2").arg(QString::fromLatin1(name)).arg(majorVersion);
}

// By soname, through the dynamic linker's own search.
std::unique_ptr<QLibrary> newOnDemandLibrary(const char *name, int majorVersion)
{
    return std::make_unique<QLibrary>(QString::fromLatin1(name), majorVersion);
}

bool loadOnDemandLibrary(QLibrary &library)
{
    return library.load();
}

// dlsym looks through the libraries the library links too.
void *onDemandSymbol(QLibrary &library, const char *symbol)
{
    return reinterpret_cast<void *>(library.resolve(symbol));
}

} // namespace pos
