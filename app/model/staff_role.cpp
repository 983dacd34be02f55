/*
 * Builds a staff role from its document, requiring a bool `deleted` although its value is not
 * kept.
 */
#include "model/staff_role.h"

#include "model/document_read.h"
#include "model/document_snapshot.h"

namespace pos {

StaffRoleModel::StaffRoleModel(const DocumentSnapshot &document)
    : id(document.id())
    , name(read::documentRequired<QString>(document, "name"))
{
    (void)read::documentRequired<bool>(document, "deleted");
}

} // namespace pos
