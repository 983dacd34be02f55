/*
 * Turns one scanned code into at most one added cart line. The code is looked up first, and flows
 * that sell go on to a switch on the kind of match. A product match asks the backend for its
 * batches and takes one with room left, or opens the batch selector when the product is
 * serialised; a SKU match already names its batch. Room is judged against the cart copy the caller
 * passed in. Refusals are toasts, and exceptions from the lookup or the handling end in the one
 * catch of onBarcodeScanned.
 */
#include "screen/sales/barcode_scanner.h"

#include "bloc/cart_bloc.h"
#include "bloc/cart_flow.h"
#include "bloc/cart_unique_key_generator.h"
#include "screen/sales/batch_selector_for_sales.h"
#include "screen/sales/sales_lines.h"
#include "util/api/product_api.h"
#include "util/enum/enum_traits.h"
#include "util/toast.h"
#include "widget/scan/scanned_code_lookup.h"

#include <QLoggingCategory>
#include <QStyle>
#include <QWidget>

#include "model/json.h"

Q_LOGGING_CATEGORY(lcScanner, "pos.sales.scan")

namespace pos {

bool BarcodeScanner::_isQtyAvailableToSaleInBatch(const QString &key, const CartModel &cart,
                                                  const ProductBatchModel &batch)
{
    return hasRoomForOneMore(key, cart, batch);
}

bool BarcodeScanner::_isGivenSnAvailableToSale(const ProductBatchModel &batch, const QString &serialNumber)
{
    return batch.serialNumberAvailable.contains(serialNumber);
}

QCoro::Task<void> BarcodeScanner::onBarcodeScanned(CartBloc &cartBloc, CartModel cart, CartType cartType,
                                                   QWidget *context, QString barcode, StoreModel store, bool visible,
                                                   QString staffRole, QueryListener *conditions)
{
    // The screen may go while the lookup is out (back arrow, a time-out, a suspend that changes the route).
    Context screen{QPointer<QWidget>(context), context != nullptr};
    // The handling is awaited inside this block, so an exception it throws after a suspension
    // still arrives here and becomes a toast.
    try {
        const std::optional<ProductScanModel> found = co_await lookUpScannedCode(barcode, store.id, visible);
        if (!found)
            co_return;
        const ProductScanModel &scan = *found;
        // For a flow that does not sell, the lookup has run but nothing follows it.
        if (cartFlow(cartType).sells)
            co_await _handleAllTypeOfSale(cartBloc, std::move(cart), cartType, screen, scan, std::move(store),
                                          std::move(staffRole), conditions);
    } catch (const std::exception &error) {
        toast(QString::fromStdString(error.what()));
    }
}

// The line is a by-value parameter so that it lives in the coroutine across the wait. For a job
// the caller resumes only after updateLocalCartWithServerCart has finished; other flows do not
// wait.
QCoro::Task<void> BarcodeScanner::addLine(CartBloc &cartBloc, CartItemModel line, CartType cartType, bool isSerialised)
{
    cartBloc.addToCartV2(line, cartType, isSerialised);
    if (cartType == CartType::job)
        co_await cartBloc.updateLocalCartWithServerCart();
}

QCoro::Task<void> BarcodeScanner::_handleAllTypeOfSale(CartBloc &cartBloc, CartModel cart, CartType cartType,
                                                       Context context, ProductScanModel scan, StoreModel store,
                                                       QString staffRole, QueryListener *conditions)
{
    switch (scan.resultType) {
    case ProductScanResultType::GLOBAL_INVENTORY:
        toast(QStringLiteral("Product not in stock in store, purchase - ") + scan.barcode);
        co_return;
    case ProductScanResultType::PRODUCT_BATCH:
        toast(enumQualified(scan.resultType) + QStringLiteral(" scan implementation pending - ") + scan.barcode);
        co_return;
    case ProductScanResultType::PRODUCT: {
        toast(QStringLiteral("Product Barcode Read - ") + scan.barcode, 3, true);
        if (!scan.product)
            throw std::runtime_error("The scanned product code came without its product");
        const ProductModel product = *scan.product;
        if (!(product.remainingStock > 0) || product.remainingBatches.isEmpty()) {
            toast(QStringLiteral("Product is out of stock"));
            co_return;
        }
        if (product.enableSerialNumber) {
            // The serial number has to be picked by a person, so the selector takes over, with an
            // empty preparation. Once the screen is gone there is nothing to open it over.
            if (!context.gone())
                BatchSelectorForSales::open(product, store, cartType, cartBloc, staffRole, {}, context.get(),
                                            conditions);
            co_return;
        }
        const ApiResponse response = co_await api::getProductBatchesInStock(product.id);
        if (!response.isSuccess()) {
            toast(response.message);
            co_return;
        }
        const QList<ProductBatchModel> batches = readBatches(response.data);
        if (batches.isEmpty()) {
            toast(QStringLiteral("Product is out of stock"));
            co_return;
        }
        QList<ProductBatchModel> withRoom;
        for (const ProductBatchModel &batch : batches) {
            // Filtering comes before the choice of batch. If the older batch has 2 units, both in
            // the cart, while a newer one has 5 free, only the newer enters the list and is sold;
            // choosing the oldest first would stop the scan at the full batch.
            if (_isQtyAvailableToSaleInBatch(CartUniqueKeyGenerator::generate(product, batch), cart, batch))
                withRoom.append(batch);
        }
        const std::optional<ProductBatchModel> chosen = oldestBatch(withRoom);
        if (!chosen) {
            toast(QStringLiteral("Maximum number of stock added to cart"));
            co_return;
        }
        co_await addLine(cartBloc, saleLineFor(product, *chosen), cartType, false);
        co_return;
    }
    case ProductScanResultType::SKU: {
        // Both are optional in the scan and are dereferenced just below, which would be undefined
        // for an empty one.
        if (!scan.product || !scan.productBatch)
            throw std::runtime_error("The scanned code came without its product and batch");
        const ProductModel &product = *scan.product;
        const ProductBatchModel &batch = *scan.productBatch;
        const QString key = CartUniqueKeyGenerator::generate(product, batch);
        CartItemModel line = saleLineFor(product, batch);
        if (product.enableSerialNumber) {
            const QString serial = scan.serialNumberSelected.value_or(QString());
            // Both tests must pass: room for another unit of the batch, and this exact serial
            // number in the batch's list. A scan without one is tested as an empty string.
            if (!_isQtyAvailableToSaleInBatch(key, cart, batch) || !_isGivenSnAvailableToSale(batch, serial)) {
                toast(QStringLiteral("Product is out of stock"));
                co_return;
            }
            line.sn = {serial};
            line.selectedIndexes = {scan.serialNumberIndex.value_or(0)};
            co_await addLine(cartBloc, line, cartType, true);
            co_return;
        }
        if (!_isQtyAvailableToSaleInBatch(key, cart, batch)) {
            toast(QStringLiteral("Maximum number of stock added to cart"));
            co_return;
        }
        co_await addLine(cartBloc, line, cartType, false);
        co_return;
    }
    }
}

} // namespace pos
