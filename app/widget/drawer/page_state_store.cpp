/*
 * Finds the closest store by climbing the parent chain, testing each object itself first and then
 * its direct children before moving up.
 */
#include "widget/drawer/page_state_store.h"

namespace pos {

PageStateStore *PageStateStore::of(const QObject *object)
{
    for (const QObject *current = object; current; current = current->parent()) {
        if (auto *self = qobject_cast<PageStateStore *>(const_cast<QObject *>(current)))
            return self;
        if (auto *store = current->findChild<PageStateStore *>(QString(), Qt::FindDirectChildrenOnly))
            return store;
    }
    return nullptr;
}

} // namespace pos
