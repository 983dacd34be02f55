#pragma once

// What the host decides at start-up and for its main window that needs neither Qt nor the Windows API: the argument
// conversion, the window placement, the title-bar theme and the table of platform services. Both hosts use it, and it
// is tested natively.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pos::host {

// UTF-16 text (as Windows hands it over) as UTF-8. No text, an empty text and a text that is not valid UTF-16 (a lone
// surrogate) all give "": the caller cannot tell them apart and needs not.
std::string WideToUtf8(const char16_t *terminated);
std::string WideToUtf8(std::u16string_view text);

inline constexpr char kMainWindowTitle[] = "Point of Sales";
inline constexpr char16_t kMainWindowTitleWide[] = u"Point of Sales";

// Pixels at this DPI are logical pixels.
inline constexpr unsigned kLogicalDpi = 96;

struct WindowPlacement
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const WindowPlacement &, const WindowPlacement &) = default;
};

// The main window's rectangle in logical pixels.
inline constexpr WindowPlacement kMainWindowPlacement{10, 10, 1280, 720};

// `logical` on a monitor of `dpi`: each value times dpi / 96, truncated toward zero. A DPI of 0 (the monitor could not
// be asked) counts as 96.
WindowPlacement scaledPlacement(const WindowPlacement &logical, unsigned dpi);

// The setting "AppsUseLightTheme" as the registry gave it.
struct ThemeSetting
{
    enum class Read {
        missing,   // no such value, or the key could not be read
        dword,     // a REG_DWORD in `value`
        otherType, // a value of another type
    };
    Read read = Read::missing;
    std::uint32_t value = 0;
};

enum class TitleBar {
    unchanged, // no call: the title bar keeps the system's default
    dark,
    light,
};

// 0 is dark, any other DWORD light (set explicitly too); a missing value or one of another type changes nothing.
TitleBar titleBarFor(const ThemeSetting &setting);

// The platform services the host registers with the engine, in registration order.
enum class ServiceSource {
    pluginLibrary, // a library beside the executable
    linkedIn,      // linked into the executable
    none,          // nothing to register: the registrar is asked for and left unused
};

struct HostService
{
    std::string_view name;
    ServiceSource source;
};

class ServiceRegistry
{
public:
    // Appends a service; the order of the calls is the order of registration.
    void add(std::string_view name, ServiceSource source);
    std::span<const HostService> services() const { return m_services; }

private:
    std::vector<HostService> m_services;
};

// The registry of the host's thirteen services.
const ServiceRegistry &hostServices();

// The engine as the registration sees it: a registrar for each service name (null when the engine has none), and the
// registration itself.
class ServiceEngine
{
public:
    virtual ~ServiceEngine() = default;
    virtual void *registrarFor(std::string_view name) = 0;
    virtual void registerService(const HostService &service, void *registrar) = 0;
};

// Asks `engine` for each service's registrar in the registry's order and registers the service with it; a service of
// source `none`, or one the engine has no registrar for, is not registered. Returns how many were registered.
int registerAllServices(const ServiceRegistry &registry, ServiceEngine &engine);

} // namespace pos::host
