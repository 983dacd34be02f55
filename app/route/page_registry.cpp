/*
 * Holds page factories of differing signatures in one list by erasing their types, and hands each
 * back only to a key of the same name and signature. The class's templates pass typeid(F) beside
 * the erased pointer, and findErased() compares it before find() casts back. Lookups also record
 * their names, so that keys without a provider can be listed afterwards.
 */
#include "route/page_registry.h"

#include <QtGlobal>

#include <algorithm>

namespace pos {

struct PageRegistry::Entry
{
    std::string name;
    const std::type_info *type = nullptr;
    std::shared_ptr<const void> factory;
};

PageRegistry::PageRegistry() = default;
PageRegistry::~PageRegistry() = default;

void PageRegistry::provideErased(const char *name, const std::type_info &type, std::shared_ptr<const void> factory)
{
    // Replacing the first would free a factory a screen may hold, and which one wins would hang on the order of the
    // routes.
    if (provides(name))
        qFatal("The page %s is provided twice", name);
    m_entries.push_back({name, &type, std::move(factory)});
}

namespace {

void noteOnce(std::vector<std::string> &names, const char *name)
{
    if (std::find(names.begin(), names.end(), name) == names.end())
        names.emplace_back(name);
}

} // namespace

const void *PageRegistry::findErased(const char *name, const std::type_info &type) const
{
    noteOnce(m_lookedUp, name);
    for (const Entry &entry : m_entries) {
        // The factory sits behind a shared_ptr, so the returned pointer stays valid when m_entries
        // grows.
        if (entry.name == name && *entry.type == type)
            return entry.factory.get();
    }
    // A matching name with another signature counts as a miss too, and a later provide() does not
    // clear it.
    noteOnce(m_missed, name);
    return nullptr;
}

bool PageRegistry::provides(const char *name) const
{
    return std::any_of(m_entries.begin(), m_entries.end(), [name](const Entry &entry) { return entry.name == name; });
}

std::vector<std::string> PageRegistry::providedNames() const
{
    std::vector<std::string> names;
    names.reserve(m_entries.size());
    for (const Entry &entry : m_entries)
        names.push_back(entry.name);
    return names;
}

std::vector<std::string> PageRegistry::lookedUpNames() const
{
    return m_lookedUp;
}

std::vector<std::string> PageRegistry::missedNames() const
{
    return m_missed;
}

} // namespace pos
