#pragma once

// A code scanned on a buying screen (from a supplier or from a customer): after the shared lookup, a product or SKU
// match opens the batch form of the product for the flow's cart, a batch match does nothing more, and a code that
// only the global inventory knows offers to add the product to the catalogue. Nothing is put into the cart here:
// the batch form does that once the batch exists.

#include "model/product/product_scan_model.h"
#include "model/store.h"
#include "route/screen_context.h"
#include "util/enum/enums.h"

#include <QCoroTask>
#include <QString>

class QWidget;

namespace pos {

class PurchaseBarcodeScanner
{
public:
    // `context` is the scanning screen: what opens, opens over it, and nothing opens once it has gone. Every failure
    // is a toast.
    static QCoro::Task<void> onBarcodeScanned(const ScreenContext *services, CartType cartType, QWidget *context,
                                              QString barcode, StoreModel store, bool visible);

    // What a lookup's result opens over `context`.
    static void _handlePurchase(const ScreenContext &services, CartType cartType, QWidget *context,
                                const ProductScanModel &scan, const StoreModel &store);
};

// Opens the batch form of `product` for the flow's cart over `context` (the catalogue flag off).
void openPurchaseBatchForm(const ScreenContext &services, const ProductModel &product, CartType cartType,
                           const StoreModel &store, QWidget *context);
// Opens the catalogue's create page over `context`, pre-filled with `barcode` and `product` when given; the busy
// page stands in when the application has no catalogue.
void openAddProductScreen(const ScreenContext &services, const StoreModel &store, QWidget *context,
                          const QString &barcode = QString(), const ProductModel *product = nullptr);

} // namespace pos
