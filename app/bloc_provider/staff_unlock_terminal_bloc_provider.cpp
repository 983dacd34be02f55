/*
 * Passes on a bloc it doesn't own, reached by climbing from an object through its parents; of()
 * wraps the climb and gives a reference or throws.
 */
#include "bloc_provider/staff_unlock_terminal_bloc_provider.h"

namespace pos {

StaffUnlockTerminalBlocProvider::StaffUnlockTerminalBlocProvider(StaffUnlockTerminalBloc *bloc, QObject *parent)
    : QObject(parent)
    , m_bloc(bloc)
{
}

StaffUnlockTerminalBlocProvider *StaffUnlockTerminalBlocProvider::nearest(const QObject *context)
{
    // A null context skips the loop and so counts as no holder.
    for (const QObject *object = context; object != nullptr; object = object->parent()) {
        if (auto *provider = qobject_cast<StaffUnlockTerminalBlocProvider *>(const_cast<QObject *>(object)))
            return provider;
        if (auto *provider =
                object->findChild<StaffUnlockTerminalBlocProvider *>(QString(), Qt::FindDirectChildrenOnly))
            return provider;
    }
    return nullptr;
}

StaffUnlockTerminalBloc &StaffUnlockTerminalBlocProvider::of(const QObject *context)
{
    StaffUnlockTerminalBlocProvider *provider = nearest(context);
    // The nearest holder decides: if it has no bloc this throws, even when a holder further up has
    // one.
    if (provider == nullptr || provider->m_bloc == nullptr)
        throw NoStaffUnlockTerminalBlocProvider();
    return *provider->m_bloc;
}

} // namespace pos
