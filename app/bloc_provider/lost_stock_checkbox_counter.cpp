/*
 * Keeps one counter bloc per holder and finds the nearest holder by climbing the parents of an
 * object, throwing from of() when the climb ends without one.
 */
#include "bloc_provider/lost_stock_checkbox_counter.h"

namespace pos {

LostStockCheckboxCounterProvider::LostStockCheckboxCounterProvider(QObject *parent)
    : QObject(parent)
    , m_bloc(std::make_unique<LostStockCheckboxCounterBloc>())
{
}

// The bloc dies with its holder, so a reference taken from it must not outlive the holder.
LostStockCheckboxCounterProvider::~LostStockCheckboxCounterProvider() = default;

LostStockCheckboxCounterProvider *LostStockCheckboxCounterProvider::nearest(const QObject *context)
{
    for (const QObject *object = context; object != nullptr; object = object->parent()) {
        if (auto *provider = qobject_cast<LostStockCheckboxCounterProvider *>(const_cast<QObject *>(object)))
            return provider;
        // Depth is one level: a holder beside the context is found, one deeper in a neighbouring
        // branch is not.
        if (auto *provider =
                object->findChild<LostStockCheckboxCounterProvider *>(QString(), Qt::FindDirectChildrenOnly))
            return provider;
    }
    return nullptr;
}

LostStockCheckboxCounterBloc &LostStockCheckboxCounterProvider::of(const QObject *context)
{
    LostStockCheckboxCounterProvider *provider = nearest(context);
    if (provider == nullptr)
        throw NoLostStockCheckboxCounterProvider();
    return provider->bloc();
}

} // namespace pos
