#pragma once

// The sales figures of one staff member over the period the caller asked for, shown on the terminal.

#include "model/json_fwd.h"

#include <QString>

namespace pos {

class StaffSalesStatusModel
{
public:
    // The staff member's id.
    QString id;
    double totalPrice = 0;
    // Number of the member's sales (orders).
    int count = 0;

    static StaffSalesStatusModel fromJson(const Json &json);
    Json toJson() const;

    bool operator==(const StaffSalesStatusModel &) const = default;
};

} // namespace pos
