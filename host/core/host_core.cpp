/*
 * Converts UTF-16 text to UTF-8, scales a window placement by DPI, picks a title bar from a theme
 * setting, and registers a fixed list of services with an engine. The conversions depend on their
 * arguments alone. The service list is built once by hostServices, and registerAllServices walks
 * whichever registry it is given.
 */
#include "host_core.h"

namespace pos::host {

std::string WideToUtf8(const char16_t *terminated)
{
    // A string view built from a null pointer would read through it to find the length, so null
    // becomes the empty text first.
    if (terminated == nullptr)
        return {};
    return WideToUtf8(std::u16string_view(terminated));
}

std::string WideToUtf8(std::u16string_view text)
{
    std::string out;
    // Three bytes per unit is the upper bound: a surrogate pair takes four bytes for two units.
    out.reserve(text.size() * 3);
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            // A high surrogate without its low half empties the whole result, dropping what was
            // already converted.
            if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF)
                return {};
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600; the extra increment then steps
            // over the low half.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return {};
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            // U+00A3 becomes C2 A3.
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

WindowPlacement scaledPlacement(const WindowPlacement &logical, unsigned dpi)
{
    // A dpi of 0 counts as kLogicalDpi, a scale of 1.
    const double scale = (dpi == 0 ? kLogicalDpi : dpi) / double(kLogicalDpi);
    // A conversion to int truncates toward zero.
    return {int(logical.x * scale), int(logical.y * scale), int(logical.width * scale), int(logical.height * scale)};
}

TitleBar titleBarFor(const ThemeSetting &setting)
{
    if (setting.read != ThemeSetting::Read::dword)
        return TitleBar::unchanged;
    return setting.value == 0 ? TitleBar::dark : TitleBar::light;
}

void ServiceRegistry::add(std::string_view name, ServiceSource source)
{
    m_services.push_back({name, source});
}

const ServiceRegistry &hostServices()
{
    // Built on the first call; the returned reference stays valid afterwards.
    static const ServiceRegistry registry = [] {
        ServiceRegistry r;
        r.add("audio_playback", ServiceSource::pluginLibrary);
        r.add("auto_updater", ServiceSource::pluginLibrary);
        r.add("camera_capture", ServiceSource::pluginLibrary);
        r.add("cloud_document_database", ServiceSource::linkedIn);
        r.add("file_selection", ServiceSource::pluginLibrary);
        r.add("cloud_authentication", ServiceSource::linkedIn);
        r.add("cloud_platform_core", ServiceSource::linkedIn);
        r.add("cloud_storage", ServiceSource::linkedIn);
        r.add("window_close_hook", ServiceSource::pluginLibrary);
        // Crash reporting starts from the application logic; its registrar is asked for and nothing registered.
        r.add("crash_reporting", ServiceSource::none);
        r.add("speech_to_text", ServiceSource::pluginLibrary);
        r.add("receipt_printer", ServiceSource::pluginLibrary);
        r.add("url_launcher", ServiceSource::pluginLibrary);
        return r;
    }();
    return registry;
}

int registerAllServices(const ServiceRegistry &registry, ServiceEngine &engine)
{
    int registered = 0;
    for (const HostService &service : registry.services()) {
        void *registrar = engine.registrarFor(service.name);
        // A null registrar skips that service alone, so hostServices yields at most 12
        // registrations from its 13 entries.
        if (registrar == nullptr || service.source == ServiceSource::none)
            continue;
        engine.registerService(service, registrar);
        ++registered;
    }
    return registered;
}

} // namespace pos::host
