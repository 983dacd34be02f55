/*
 * Reads and writes the figures that top-selling entries share, for the classes that derive from
 * it.
 */
#include "model/insight/selling_figures.h"

#include "model/json_read.h"

#include "model/json.h"

namespace pos {

// Past the object check only the id can fail, so a failed read leaves all four fields untouched.
void SellingFigures::readFigures(const Json &json, const char *record)
{
    read::requireObject(json, record);
    id = read::required<QString>(json, "_id");
    quantitySold = read::lenient(json, "quantitySold");
    quantityReturned = read::lenient(json, "quantityReturned");
    netSales = read::lenient(json, "netSales");
}

void SellingFigures::writeFigures(Json &json) const
{
    write::always(json, "_id", id);
    write::always(json, "quantitySold", quantitySold);
    write::always(json, "quantityReturned", quantityReturned);
    write::always(json, "netSales", netSales);
}

} // namespace pos
