/*
 * Turns a scanned code into the store's product data, with each check ending the coroutine early.
 */
#include "widget/scan/scanned_code_lookup.h"

#include "util/api/product_api.h"
#include "util/toast.h"

#include <QLoggingCategory>

#include "model/json.h"
#include "util/logging.h"

Q_LOGGING_CATEGORY(lcScanLookup, "pos.scan")

namespace pos {

// The strings are taken by value so that the coroutine's frame owns them while the request is
// pending.
QCoro::Task<std::optional<ProductScanModel>> lookUpScannedCode(QString barcode, QString storeId, bool visible)
{
    posDebug(lcScanLookup) << "scanned" << barcode;
    // Tested before the empty code, so a hidden screen raises no toast.
    if (!visible) {
        posDebug(lcScanLookup) << "not visible:" << barcode;
        co_return std::nullopt;
    }
    if (barcode.isEmpty()) {
        toast(QStringLiteral("Scanned barcode is empty !"));
        co_return std::nullopt;
    }
    const ApiResponse response = co_await api::getScannedProduct(barcode, storeId);
    if (!response.isSuccess()) {
        toast(response.message);
        co_return std::nullopt;
    }
    co_return ProductScanModel::fromValue(response.data);
}

} // namespace pos
