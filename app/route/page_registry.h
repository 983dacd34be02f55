#pragma once

// The pages one module shows inside another. The providing module declares a typed key in its contract header
// (route/pages/<module>_pages.h), fills it in its own add<Name>Routes, and the using module looks it up when it needs
// the page. A key nobody provides is found by a test of the whole application, not at the user's press.

#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace pos {

// A page's key: its name and, through F, the signature of the factory that makes it.
template<class F>
struct PageKey
{
    const char *name;
};

// A key without its signature, for lists of keys (a contract header lists the keys it declares).
struct PageKeyName
{
    template<class F>
    constexpr PageKeyName(PageKey<F> key)
        : name(key.name)
    {
    }
    const char *name;
};

class PageRegistry
{
public:
    PageRegistry();
    ~PageRegistry();
    PageRegistry(const PageRegistry &) = delete;
    PageRegistry &operator=(const PageRegistry &) = delete;

    // The factory of `key`. A second provider of the same name is a fault (a module provided twice, or two modules
    // one name): it stops the program with the name, for the first may already be in use.
    template<class F>
    void provide(PageKey<F> key, std::type_identity_t<F> factory)
    {
        provideErased(key.name, typeid(F), std::make_shared<F>(std::move(factory)));
    }

    // The factory of `key`, or null when no module provides it (or provides it with another signature).
    template<class F>
    const F *find(PageKey<F> key) const
    {
        return static_cast<const F *>(findErased(key.name, typeid(F)));
    }

    // Whether a factory of that name is provided, whatever its signature.
    bool provides(const char *name) const;
    // The names of the keys provided, and of the keys looked up so far, each once, in the order first seen.
    std::vector<std::string> providedNames() const;
    std::vector<std::string> lookedUpNames() const;
    // The names `find` found nothing for at the time it was called, each once, in the order first missed: a page
    // looked up before its module provided it stays missing for whoever kept the result.
    std::vector<std::string> missedNames() const;

private:
    struct Entry;
    void provideErased(const char *name, const std::type_info &type, std::shared_ptr<const void> factory);
    const void *findErased(const char *name, const std::type_info &type) const;

    std::vector<Entry> m_entries;
    mutable std::vector<std::string> m_lookedUp;
    mutable std::vector<std::string> m_missed;
};

} // namespace pos
