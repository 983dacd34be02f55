#pragma once

#include <QString>

namespace pos {

class DocumentSnapshot;

// One document of a staff role ("StaffRole"); a staff member's role holds its id. Listed in drop-downs by name, with
// the id as the value.
class StaffRoleModel
{
public:
    StaffRoleModel() = default;
    // Reads the id and the name; the document must hold a text `name` and a bool `deleted`.
    explicit StaffRoleModel(const DocumentSnapshot &document);

    QString id; // the document id
    QString name;

    bool operator==(const StaffRoleModel &other) const = default;
};

} // namespace pos
