#pragma once

// A system library that only a feature used now and then needs (the kiosk's speech recognition, the updater's
// signature check, USB receipt printers, the assistant's HTML), loaded the first time that feature runs instead of
// with the application. Every library the application links is loaded when the host loads it, and as Debian builds
// them with immediate binding, each has all its own symbols bound there and then: milliseconds of every start, for
// features most starts never use.
//
// The feature keeps its library's header for the types and declares a table of the functions it calls, typed from
// the header's own declarations:
//
//     struct Gumbo
//     {
//         decltype(&::gumbo_parse_with_options) gumbo_parse_with_options = nullptr;
//     };
//     const Gumbo *gumbo()
//     {
//         // Made once, by whichever thread asks first; the others wait for it.
//         static const std::optional<Gumbo> loaded = []() -> std::optional<Gumbo> {
//             static OnDemandLibrary library("gumbo", 1);
//             Gumbo api;
//             if (POS_RESOLVE(library, api, gumbo_parse_with_options))
//                 return api;
//             qWarning() << library.errorString();
//             return std::nullopt;
//         }();
//         return loaded ? &*loaded : nullptr;
//     }
//
// An OnDemandLibrary may be used from several threads at once: the load happens once, under its lock.

#include <QString>

#include <memory>
#include <mutex>

class QLibrary;

namespace pos {

class OnDemandLibrary
{
public:
    // `name` as the linker names it ("crypto" for libcrypto.so), with the major version of its soname.
    OnDemandLibrary(const char *name, int majorVersion);
    ~OnDemandLibrary();
    OnDemandLibrary(const OnDemandLibrary &) = delete;
    OnDemandLibrary &operator=(const OnDemandLibrary &) = delete;

    // Loads the library at the first call (never unloaded: what it hands out may be in use until the process
    // ends); false when it is not there, and errorString() then says why.
    bool load();
    // The address of a function or variable of the library (loaded first), or null when it has none of that name.
    void *address(const char *symbol);
    QString errorString() const;

    template<typename T>
    bool resolve(T &into, const char *symbol)
    {
        into = reinterpret_cast<T>(address(symbol));
        return into != nullptr;
    }

private:
    bool loadLocked();

    // The file asked for: "libcrypto.so.3".
    const QString m_soname;
    // Guards everything below: features such as USB printing look symbols up on pool threads.
    mutable std::mutex m_mutex;
    std::unique_ptr<QLibrary> m_library;
    bool m_tried = false;
    bool m_loaded = false;
    QString m_error;
};

} // namespace pos

// Fills `table.symbol` with the library's function of that name: true when it has one.
#define POS_RESOLVE(library, table, symbol) (library).resolve((table).symbol, #symbol)
