/*
 * Turns a code scanned on a buying screen into the next step of the purchase. The scan coroutine
 * looks the code up, checks that the screen still exists and hands the result to _handlePurchase,
 * which opens the batch form, does nothing, or asks whether to add the product. Exceptions thrown
 * while handling the result travel back to the coroutine, which shows them as a toast.
 */
#include "widget/purchase/purchase_barcode_scanner.h"

#include "custom_alert_dialog/custom_alert_dialog.h"
#include "platform/platform_helpers.h"
#include "provider/authentication.h"
#include "route/navigator.h"
#include "route/pages/product_pages.h"
#include "util/toast.h"
#include "widget/cart_action_buttons/cart_action_icons.h"
#include "widget/create_product_batch/create_product_batch.h"
#include "widget/scan/scanned_code_lookup.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace pos {

void openPurchaseBatchForm(const ScreenContext &services, const ProductModel &product, CartType cartType,
                           const StoreModel &store, QWidget *context)
{
    // The staff member is optional: without a session, or with nobody in it, the form opens with
    // an empty value.
    std::optional<StaffModel> staff;
    if (services.session && services.session->staff())
        staff = *services.session->staff();
    Navigator::openScreen(context, new CreateProductBatch(product, cartType, false, store, staff, services));
}

void openAddProductScreen(const ScreenContext &services, const StoreModel &store, QWidget *context,
                          const QString &barcode, const ProductModel *product)
{
    // The create page is found through the page table of the services, so this code needs no
    // direct dependency on it. When no such page is registered, or its factory returns null,
    // nothing is opened here.
    QWidget *page = findPage(services, pages::addProductScreen)
                        ? (*findPage(services, pages::addProductScreen))(store, barcode, product)
                        : nullptr;
    if (page)
        Navigator::openScreen(context, page);
}

QCoro::Task<void> PurchaseBarcodeScanner::onBarcodeScanned(const ScreenContext *services, CartType cartType,
                                                           QWidget *context, QString barcode, StoreModel store,
                                                           bool visible)
{
    // The screen may go while the lookup is out (back arrow, a time-out, a pause that changes the route).
    QPointer<QWidget> screen(context);
    try {
        const std::optional<ProductScanModel> scan = co_await lookUpScannedCode(barcode, store.id, visible);
        // An empty result ends the scan without a further message from this function.
        if (!scan)
            co_return;
        toast(QStringLiteral("Barcode Read - ") + scan->barcode, 5, true);
        // The toast needs no screen, so the read is confirmed even if the screen closed during the
        // lookup; everything after this point opens over the screen and needs it.
        if (!screen)
            co_return;
        _handlePurchase(*services, cartType, screen, *scan, store);
    } catch (const std::exception &error) {
        toast(QString::fromStdString(error.what()));
    }
}

void PurchaseBarcodeScanner::_handlePurchase(const ScreenContext &services, CartType cartType, QWidget *context,
                                             const ProductScanModel &scan, const StoreModel &store)
{
    // The result type says which part of the scan must be filled. A type whose part is missing
    // throws, which the scan coroutine reports, so no form opens with incomplete data.
    switch (scan.resultType) {
    case ProductScanResultType::SKU:
    case ProductScanResultType::PRODUCT:
        if (!scan.product)
            throw std::runtime_error("The scanned code came without its product");
        openPurchaseBatchForm(services, *scan.product, cartType, store, context);
        break;
    case ProductScanResultType::PRODUCT_BATCH:
        break;
    case ProductScanResultType::GLOBAL_INVENTORY: {
        if (!scan.globalInventory)
            throw std::runtime_error("The scanned code came without its inventory record");
        const ProductModel product = scan.globalInventory->toNewProduct();
        // The buttons must exist before the dialog that takes them, yet they have to close that
        // dialog. They share this holder, which is filled once the dialog is built; the QPointer
        // inside turns null when the dialog is deleted.
        auto holder = std::make_shared<QPointer<CustomAlertDialog>>();
        const auto close = [holder] {
            if (*holder)
                (*holder)->closeWithoutValue();
        };
        // The product, store and barcode are captured by value because the press comes long after
        // this function has returned. The services are captured by address and must therefore
        // outlive the dialog.
        CustomAlertDialogButtons buttons{std::make_shared<CancelAlertDialogButton>(close),
                                         std::make_shared<AlertDialogCustomButton>(
                                             QStringLiteral("Yes, Add product"),
                                             [holder, services = &services, store, product, barcode = scan.barcode,
                                              screen = QPointer<QWidget>(context)] {
                                                 // The question closes before the create page opens,
                                                 // so the page doesn't appear beneath a modal dialog.
                                                 if (*holder)
                                                     (*holder)->closeWithValue(true);
                                                 if (screen)
                                                     openAddProductScreen(*services, store, screen, barcode, &product);
                                             },
                                             cartActionIcon(CartActionIcon::add), getPrimaryColor())};
        auto *dialog = new CustomAlertDialog(
            std::move(buttons), QStringLiteral("Scanned product not found"),
            QStringLiteral("Would you like to add this product to your inventory ?"), nullptr, getPrimaryColor(),
            cartActionIcon(CartActionIcon::add, getPrimaryColor()), {}, false, context->window());
        dialog->setObjectName(QStringLiteral("scannedProductNotFound"));
        // The dialog deletes itself when closed, which is why the button actions reach it only
        // through the holder.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setModal(true);
        *holder = dialog;
        dialog->show();
        break;
    }
    }
}

} // namespace pos
