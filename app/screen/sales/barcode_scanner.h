#pragma once

// One code read at the till turned into a cart change: looked up on the backend, then by the kind of match a line
// for the walk-in, sales or job cart, or the batch selector. The buying flows have their own handling
// (widget/purchase). It keeps no state: every call brings its cart, flow, store and the caller's visibility.

#include "model/cart.h"
#include "model/product/product_scan_model.h"
#include "model/store.h"
#include "util/enum/enums.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

class QWidget;

namespace pos {

class CartBloc;
class QueryListener;

class BarcodeScanner
{
public:
    // `context` is the caller's screen (the batch selector and dialogs open over it); when it has gone by the time
    // the lookup answers, nothing opens (a line may still be added: the cart owner outlives the screen).
    // `staffRole` is the logged-in staff member's role (the batch selector hides cost prices from the kiosk). Every
    // failure is a toast. The batch selector names the conditions from `conditions`' list (none: their ids).
    static QCoro::Task<void> onBarcodeScanned(CartBloc &cartBloc, CartModel cart, CartType cartType, QWidget *context,
                                              QString barcode, StoreModel store, bool visible,
                                              QString staffRole = QString(), QueryListener *conditions = nullptr);

    // Room for one more unit of the batch in the cart, under the line key.
    static bool _isQtyAvailableToSaleInBatch(const QString &key, const CartModel &cart, const ProductBatchModel &batch);
    // The serial number is among the batch's available ones, by value.
    static bool _isGivenSnAvailableToSale(const ProductBatchModel &batch, const QString &serialNumber);

private:
    // The caller's screen as the handlings see it after the lookup: `gone` when one was given and it has been
    // deleted since.
    struct Context
    {
        QPointer<QWidget> screen;
        bool given = false;
        bool gone() const { return given && !screen; }
        QWidget *get() const { return screen.data(); }
    };

    static QCoro::Task<void> _handleAllTypeOfSale(CartBloc &cartBloc, CartModel cart, CartType cartType,
                                                  Context context, ProductScanModel scan, StoreModel store,
                                                  QString staffRole, QueryListener *conditions);
    static QCoro::Task<void> addLine(CartBloc &cartBloc, CartItemModel line, CartType cartType, bool isSerialised);
};

} // namespace pos
