/*
 * Builds a store type from a stored document; `deleted` must be there but is not kept.
 */
#include "model/store_type.h"

#include "model/document_read.h"
#include "model/document_snapshot.h"

namespace pos {

StoreTypeModel::StoreTypeModel(const DocumentSnapshot &document)
    : id(document.id())
    , name(read::documentRequired<QString>(document, "name"))
{
    (void)read::documentRequired<bool>(document, "deleted");
}

} // namespace pos
