#pragma once

// The first step of every till scan, whatever the flow: ignored while the scanning screen is not visible, an empty
// code refused, then the code looked up in the store. Each refusal is its toast.

#include "model/product/product_scan_model.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace pos {

// What the code denotes in the store, or none after the toast ("Scanned barcode is empty !", the backend's message)
// or, while `visible` is false, without one. A reply that cannot be read throws.
QCoro::Task<std::optional<ProductScanModel>> lookUpScannedCode(QString barcode, QString storeId, bool visible);

} // namespace pos
