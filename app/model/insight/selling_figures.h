#pragma once

// The figures the backend gives for each entry of a top-selling list (a category, a product, a product condition):
// the entry's id and how much of it was sold, returned and netted, every amount lenient.

#include "model/json_fwd.h"

#include <QString>

namespace pos {

class SellingFigures
{
public:
    QString id;
    double quantitySold = 0;
    double quantityReturned = 0;
    double netSales = 0;

protected:
    // Reads and writes the four keys of an entry named `record` (for the error of a reply that is no object).
    void readFigures(const Json &json, const char *record);
    void writeFigures(Json &json) const;
};

} // namespace pos
