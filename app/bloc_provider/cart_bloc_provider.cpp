/*
 * Hands out one cart engine pointer and finds its holder by climbing the parent chain, testing
 * each object before its direct children.
 */
#include "bloc_provider/cart_bloc_provider.h"

namespace pos {

CartBlocProvider::CartBlocProvider(CartBloc *cartBloc, QObject *parent)
    : QObject(parent)
    , m_cartBloc(cartBloc)
{
}

void CartBlocProvider::setCartBloc(CartBloc *cartBloc)
{
    // Compared before the assignment, while the old pointer is still there; setting the same
    // pointer again emits nothing.
    const bool notify = updateShouldNotify(m_cartBloc, cartBloc);
    m_cartBloc = cartBloc;
    if (notify)
        emit cartBlocChanged();
}

CartBlocProvider *CartBlocProvider::nearest(const QObject *context)
{
    for (const QObject *object = context; object != nullptr; object = object->parent()) {
        if (auto *provider = qobject_cast<CartBlocProvider *>(const_cast<QObject *>(object)))
            return provider;
        if (auto *provider = object->findChild<CartBlocProvider *>(QString(), Qt::FindDirectChildrenOnly))
            return provider;
    }
    return nullptr;
}

} // namespace pos
