#include "platform/library_folder_win32.h"
#include "platform/on_demand_library_file.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QStringList>

#include <windows.h>

namespace pos {

namespace {

// The names mingw-w64 builds give a DLL: libtool's "lib<name>-<major>.dll", OpenSSL's "lib<name>-<major>-x64.dll",
// and a bare "lib<name>.dll" (libusb's "libusb-1.0.dll").
QStringList candidateFiles(const QString &name, int majorVersion)
{
    return {QStringLiteral("lib%1-%2.dll").arg(name).arg(majorVersion),
            QStringLiteral("lib%1-%2-x64.dll").arg(name).arg(majorVersion), QStringLiteral("lib%1.dll").arg(name)};
}

} // namespace

QString applicationLibraryFolder()
{
    HMODULE self = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&applicationLibraryFolder), &self))
        return {};
    wchar_t path[MAX_PATH * 4];
    const DWORD length = GetModuleFileNameW(self, path, DWORD(std::size(path)));
    if (length == 0 || length >= std::size(path))
        return {};
    return QFileInfo(QString::fromWCharArray(path, int(length))).absolutePath();
}

QString onDemandLibraryFileName(const char *name, int majorVersion)
{
    return candidateFiles(QString::fromLatin1(name), majorVersion).constFirst();
}

std::unique_ptr<QLibrary> newOnDemandLibrary(const char *name, int majorVersion)
{
    auto library = std::make_unique<QLibrary>();
    // The candidates travel in the object's name until the load picks one.
    library->setProperty("posCandidates", candidateFiles(QString::fromLatin1(name), majorVersion));
    return library;
}

bool loadOnDemandLibrary(QLibrary &library)
{
    const QDir folder(applicationLibraryFolder());
    for (const QString &file : library.property("posCandidates").toStringList()) {
        const QString path = folder.filePath(file);
        if (!QFileInfo::exists(path))
            continue;
        // By its full path: no other folder of the search path stands in for it; its own dependencies come from its
        // folder (the altered search path). Loaded once more by QLibrary, which then finds it in the process.
        const QString native = QDir::toNativeSeparators(path);
        if (!LoadLibraryExW(reinterpret_cast<LPCWSTR>(native.utf16()), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH))
            continue;
        library.setFileName(native);
        library.setLoadHints(QLibrary::PreventUnloadHint);
        if (library.load())
            return true;
    }
    return false;
}

// GetProcAddress looks in the one DLL only: the DLLs it imports (PocketSphinx's SphinxBase) are asked next, in the
// order of its import table.
void *onDemandSymbol(QLibrary &library, const char *symbol)
{
    if (void *found = reinterpret_cast<void *>(library.resolve(symbol)))
        return found;
    const QString native = QDir::toNativeSeparators(library.fileName());
    HMODULE module = GetModuleHandleW(reinterpret_cast<LPCWSTR>(native.utf16()));
    if (!module)
        return nullptr;
    const auto *base = reinterpret_cast<const unsigned char *>(module);
    const auto *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(base);
    if (dos->e_magic != IMAGE_DOS_SIGNATURE)
        return nullptr;
    const auto *nt = reinterpret_cast<const IMAGE_NT_HEADERS *>(base + dos->e_lfanew);
    if (nt->Signature != IMAGE_NT_SIGNATURE)
        return nullptr;
    const IMAGE_DATA_DIRECTORY &imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0)
        return nullptr;
    for (const auto *entry = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR *>(base + imports.VirtualAddress);
         entry->Name != 0; ++entry) {
        HMODULE dependency = GetModuleHandleA(reinterpret_cast<const char *>(base + entry->Name));
        if (!dependency)
            continue;
        if (FARPROC found = GetProcAddress(dependency, symbol))
            return reinterpret_cast<void *>(found);
    }
    return nullptr;
}

} // namespace pos
