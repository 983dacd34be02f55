#include "platform/on_demand_library.h"

#include "platform/on_demand_library_file.h"

#include <QLibrary>

namespace pos {

OnDemandLibrary::OnDemandLibrary(const char *name, int majorVersion)
    : m_soname(onDemandLibraryFileName(name, majorVersion))
    , m_library(newOnDemandLibrary(name, majorVersion))
{
}

// QLibrary's destructor leaves the library loaded.
OnDemandLibrary::~OnDemandLibrary() = default;

bool OnDemandLibrary::load()
{
    const std::lock_guard lock(m_mutex);
    return loadLocked();
}

bool OnDemandLibrary::loadLocked()
{
    if (!m_tried) {
        m_tried = true;
        m_loaded = loadOnDemandLibrary(*m_library);
        // QLibrary's own text names the last file it tried, which after the soname is the bare name ("crypto"):
        // the soname is what is missing.
        if (!m_loaded)
            m_error = QStringLiteral("%1 cannot be loaded").arg(m_soname);
    }
    return m_loaded;
}

void *OnDemandLibrary::address(const char *symbol)
{
    const std::lock_guard lock(m_mutex);
    if (!loadLocked())
        return nullptr;
    void *found = onDemandSymbol(*m_library, symbol);
    if (found == nullptr)
        m_error = QStringLiteral("%1 has no symbol %2").arg(m_library->fileName(), QString::fromLatin1(symbol));
    return found;
}

QString OnDemandLibrary::errorString() const
{
    const std::lock_guard lock(m_mutex);
    return m_error;
}

} // namespace pos
