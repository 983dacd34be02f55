#pragma once

// Finished carts handed to the backend (which books them as invoices, stock movements and ledger entries), parked and
// resumed carts, a repair job's cart, settling what a reserved invoice still owes, the money steps of a buyback, and
// the offers a store runs. Each operation sends one call through the request core and hands its result on unread;
// the callers read `data` and show `message` on failure.

#include "model/ordered_map.h"
#include "util/api/api_response.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <optional>

namespace pos {
class CartModel;
class Number;
} // namespace pos

namespace pos::api {

// Amount paid per payment-method name.
using PaidAmounts = OrderedMap<QString, double>;

// The finished-cart posts send the cart in the envelope {"path": null, "data": the cart}. Data: the posted
// documents (SalesModelAPI).
QCoro::Task<ApiResponse> postSales(const CartModel &cart);
QCoro::Task<ApiResponse> postPurchase(const CartModel &cart);
QCoro::Task<ApiResponse> postCustomerPurchase(const CartModel &cart);
QCoro::Task<ApiResponse> postBuyBackPurchase(const CartModel &cart);
QCoro::Task<ApiResponse> postPurchaseReturn(const CartModel &cart);
QCoro::Task<ApiResponse> postSalesReturn(const CartModel &cart);
// A bought-back item sold back to its customer.
QCoro::Task<ApiResponse> postBuyBackSaleV2(const CartModel &cart);

// The buyback money steps, for the invoice with that number in the store. `paymentMethods` is a copy of the cart's
// payments; `fee` and `discount` are those of this payment. Data: SalesModelAPI.
QCoro::Task<ApiResponse> postBuyBackCommision(const CartModel &cart, int invoiceNumber,
                                              const OrderedMap<QString, Number> &paymentMethods, const QString &staffId,
                                              const QString &storeId, const QString &terminalId, double discount,
                                              double fee);
QCoro::Task<ApiResponse> postExtendBuyBackV2(const CartModel &cart, int invoiceNumber,
                                             const OrderedMap<QString, Number> &paymentMethods, const QString &staffId,
                                             const QString &storeId, const QString &terminalId, double discount,
                                             double fee);
QCoro::Task<ApiResponse> postBuyBackCollectAdvance(const CartModel &cart, int invoiceNumber, const QString &storeId);

// One purchase line being cancelled: its chosen serial numbers (empty for a line sold without them) or, for a line
// without serial numbers, the quantity chosen (0 when none); a line with serial numbers has no quantity.
struct BuyBackCancelEntry
{
    QString purchase;
    QStringList serialNumbers;
    std::optional<int> quantity;

    bool operator==(const BuyBackCancelEntry &) const = default;
};
QCoro::Task<ApiResponse> putBuyBackPurchaseCancel(const QList<BuyBackCancelEntry> &entries, const QString &staffId,
                                                  const QString &terminalId);

// Settling what a reserved invoice (its `_id`) still owes.
QCoro::Task<ApiResponse> postSalesSettleDue(const QString &invoiceId, const QString &notes,
                                            const PaidAmounts &paymentMethods, const QString &reference,
                                            const QString &staffId, const QString &terminalId);
QCoro::Task<ApiResponse> postPurchaseSettleDue(const QString &invoiceId, const QString &notes,
                                               const PaidAmounts &paymentMethods, const QString &reference,
                                               const QString &staffId, const QString &terminalId);

// Parked carts. The pause sends the cart itself, not wrapped; the resume both resumes and discards a parked cart.
QCoro::Task<ApiResponse> postCartForPause(const CartModel &cart);
QCoro::Task<ApiResponse> putResumeCart(const CartModel &cart);
// Data: "carts" (CartModel each) and "page" (the page to ask for next).
QCoro::Task<ApiResponse> getPausedCartsByStore(int page, const QString &query, const QString &searchField,
                                               const QString &storeId, const QString &type);

// A repair job's cart. Data: CartModel.
QCoro::Task<ApiResponse> getJobCart(const QString &jobId);
QCoro::Task<ApiResponse> putJobCart(const CartModel &cart, const QString &jobId, const QString &staffId,
                                    const QString &terminalId);

// The offers the store runs now. Data: a list of OfferModel.
QCoro::Task<ApiResponse> fetchActiveOffers(const QString &storeId);

} // namespace pos::api
