/*
 * Finds the terminal's auth bloc by climbing from an object to the nearest holder, whose pointer
 * must stay valid as long as screens use it.
 */
#include "bloc_provider/terminal_auth_provider.h"

namespace pos {

TerminalAuthProvider::TerminalAuthProvider(TerminalAuthBloc *bloc, QObject *parent)
    : QObject(parent)
    , m_bloc(bloc)
{
}

TerminalAuthProvider *TerminalAuthProvider::nearest(const QObject *context)
{
    for (const QObject *object = context; object != nullptr; object = object->parent()) {
        // The object is tested before its children, so a holder passed as the context finds
        // itself.
        if (auto *provider = qobject_cast<TerminalAuthProvider *>(const_cast<QObject *>(object)))
            return provider;
        if (auto *provider = object->findChild<TerminalAuthProvider *>(QString(), Qt::FindDirectChildrenOnly))
            return provider;
    }
    return nullptr;
}

TerminalAuthBloc &TerminalAuthProvider::of(const QObject *context)
{
    TerminalAuthProvider *provider = nearest(context);
    if (provider == nullptr || provider->m_bloc == nullptr)
        throw NoTerminalAuthProvider();
    return *provider->m_bloc;
}

} // namespace pos
