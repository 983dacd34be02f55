/*
 * Turns carts, payments and ids into the paths and JSON bodies of the checkout, buyback and
 * paused-cart requests. The public functions mainly pick a path; a body shared by several requests
 * comes from cartEnvelope, buyBackPaymentBody or settleDueBody, and the others are built in place.
 * None of the functions is a coroutine: they return the task of _makeRequest without awaiting it,
 * so the cart and the other arguments are turned into path and body before the function returns.
 * No state is kept between calls.
 */
#include "util/api/checkout_api.h"

#include "model/cart.h"
#include "model/json_read.h"
#include "model/number.h"
#include "util/api/api_core.h"

#include "model/json.h"

namespace pos::api {

namespace {

// The null "path" is sent as a key of its own, not left out. The cart is turned into JSON here, so
// a later change to it does not reach the request.
Json cartEnvelope(const CartModel &cart)
{
    Json body = Json::object();
    body["path"] = nullptr;
    body["data"] = cart.toJson();
    return body;
}

QCoro::Task<ApiResponse> postCart(const QString &path, const CartModel &cart)
{
    return _makeRequest(Request::post, path, cartEnvelope(cart));
}

// For "buy-back/commission/1042" and the store S1 this gives "buy-back/commission/1042?store=S1".
QString withStore(const QString &path, const QString &storeId)
{
    return QueryBuilder().add(QStringLiteral("store"), storeId).appendTo(path);
}

// Shared by the commission and the extension. `discount` comes before `fee` and both are doubles,
// so swapping them compiles and sends each amount under the other's key.
Json buyBackPaymentBody(const CartModel &cart, const OrderedMap<QString, Number> &paymentMethods,
                        const QString &staffId, const QString &terminalId, double discount, double fee)
{
    // Starting from an object rather than a default Json makes a cart without payments send {}
    // here and not null.
    Json payments = Json::object();
    for (const auto &[method, amount] : paymentMethods)
        payments[method.toStdString()] = write::value(amount);
    Json body = Json::object();
    body["paymentMethods"] = payments;
    write::always(body, "staff", staffId);
    body["cartPath"] = nullptr;
    write::always(body, "terminal", terminalId);
    write::always(body, "fee", fee);
    write::always(body, "discount", discount);
    body["data"] = cart.toJson();
    return body;
}

// Shared by sales and purchases; the invoice id is not in the body, since the callers put it in
// the path. Four of the five parameters are strings, so the compiler does not notice a wrong
// order.
Json settleDueBody(const QString &notes, const PaidAmounts &paymentMethods, const QString &reference,
                   const QString &staffId, const QString &terminalId)
{
    // Paid amounts are plain doubles here and go in directly, whereas buyBackPaymentBody converts
    // each Number through write::value.
    Json payments = Json::object();
    for (const auto &[method, amount] : paymentMethods)
        payments[method.toStdString()] = amount;
    Json body = Json::object();
    write::always(body, "terminal", terminalId);
    write::always(body, "staff", staffId);
    body["paymentMethods"] = payments;
    write::always(body, "reference", reference);
    write::always(body, "notes", notes);
    return body;
}

} // namespace

QCoro::Task<ApiResponse> postSales(const CartModel &cart)
{
    // The version part belongs to the single endpoint: sales are at v3, sales returns at v4 and
    // purchase returns at v2, so changing one path leaves the others as they are.
    return postCart(QStringLiteral("sales/v3"), cart);
}

QCoro::Task<ApiResponse> postPurchase(const CartModel &cart)
{
    return postCart(QStringLiteral("purchase"), cart);
}

QCoro::Task<ApiResponse> postCustomerPurchase(const CartModel &cart)
{
    return postCart(QStringLiteral("purchase/customer"), cart);
}

QCoro::Task<ApiResponse> postBuyBackPurchase(const CartModel &cart)
{
    return postCart(QStringLiteral("buy-back/purchase"), cart);
}

QCoro::Task<ApiResponse> postPurchaseReturn(const CartModel &cart)
{
    return postCart(QStringLiteral("purchase/return/v2"), cart);
}

QCoro::Task<ApiResponse> postSalesReturn(const CartModel &cart)
{
    return postCart(QStringLiteral("sales/return/v4"), cart);
}

QCoro::Task<ApiResponse> postBuyBackSaleV2(const CartModel &cart)
{
    qCDebug(lcApi) << "posting saleback";
    return postCart(QStringLiteral("buy-back/v2/sales"), cart);
}

QCoro::Task<ApiResponse> postBuyBackCommision(const CartModel &cart, int invoiceNumber,
                                              const OrderedMap<QString, Number> &paymentMethods, const QString &staffId,
                                              const QString &storeId, const QString &terminalId, double discount,
                                              double fee)
{
    // The number is an int and is written in digits; the text ids elsewhere go through segment()
    // before they join a path.
    const QString path = withStore(QStringLiteral("buy-back/commission/") + QString::number(invoiceNumber), storeId);
    return _makeRequest(Request::post, path,
                        buyBackPaymentBody(cart, paymentMethods, staffId, terminalId, discount, fee));
}

QCoro::Task<ApiResponse> postExtendBuyBackV2(const CartModel &cart, int invoiceNumber,
                                             const OrderedMap<QString, Number> &paymentMethods, const QString &staffId,
                                             const QString &storeId, const QString &terminalId, double discount,
                                             double fee)
{
    const QString path = withStore(QStringLiteral("buy-back/v2/extend/") + QString::number(invoiceNumber), storeId);
    return _makeRequest(Request::post, path,
                        buyBackPaymentBody(cart, paymentMethods, staffId, terminalId, discount, fee));
}

// Unlike the commission and the extension, this step sends the plain cart envelope, with no
// separate payments, staff, terminal, fee or discount.
QCoro::Task<ApiResponse> postBuyBackCollectAdvance(const CartModel &cart, int invoiceNumber, const QString &storeId)
{
    return postCart(withStore(QStringLiteral("buy-back/collect/advance/") + QString::number(invoiceNumber), storeId),
                    cart);
}

QCoro::Task<ApiResponse> putBuyBackPurchaseCancel(const QList<BuyBackCancelEntry> &entries, const QString &staffId,
                                                  const QString &terminalId)
{
    // An array from the start, so an empty list of entries is sent as [].
    Json list = Json::array();
    for (const BuyBackCancelEntry &entry : entries) {
        Json item = Json::object();
        write::always(item, "purchase", entry.purchase);
        write::always(item, "serialNumbers", entry.serialNumbers);
        write::always(item, "quantity", entry.quantity);
        list.push_back(std::move(item));
    }
    Json body = Json::object();
    // The name "serialNumbers" occurs at two levels: here it holds the list of entries, and inside
    // an entry it holds that line's own serials. Two lines p1 and p2 give one outer array of two
    // objects, each with its own purchase, serialNumbers and quantity.
    body["serialNumbers"] = std::move(list);
    write::always(body, "staff", staffId);
    write::always(body, "terminal", terminalId);
    return _makeRequest(Request::put, QStringLiteral("buy-back/purchase/cancel"), body);
}

QCoro::Task<ApiResponse> postSalesSettleDue(const QString &invoiceId, const QString &notes,
                                            const PaidAmounts &paymentMethods, const QString &reference,
                                            const QString &staffId, const QString &terminalId)
{
    return _makeRequest(Request::post, QStringLiteral("sales/settle-due/") + segment(invoiceId),
                        settleDueBody(notes, paymentMethods, reference, staffId, terminalId));
}

QCoro::Task<ApiResponse> postPurchaseSettleDue(const QString &invoiceId, const QString &notes,
                                               const PaidAmounts &paymentMethods, const QString &reference,
                                               const QString &staffId, const QString &terminalId)
{
    return _makeRequest(Request::post, QStringLiteral("purchase/settle-due/") + segment(invoiceId),
                        settleDueBody(notes, paymentMethods, reference, staffId, terminalId));
}

QCoro::Task<ApiResponse> postCartForPause(const CartModel &cart)
{
    return _makeRequest(Request::post, QStringLiteral("cart/pause"), cart.toJson());
}

QCoro::Task<ApiResponse> putResumeCart(const CartModel &cart)
{
    // Sends no body: the backend gets the cart's id and nothing of its current content.
    return _makeRequest(Request::put, QStringLiteral("cart/resume/") + segment(cart.id));
}

QCoro::Task<ApiResponse> getPausedCartsByStore(int page, const QString &query, const QString &searchField,
                                               const QString &storeId, const QString &type)
{
    // The store is part of the path here, not a query value as in withStore.
    const QString path = QueryBuilder()
                             .add(QStringLiteral("page"), page)
                             .add(QStringLiteral("type"), type)
                             .add(QStringLiteral("searchField"), searchField)
                             .add(QStringLiteral("query"), query)
                             .appendTo(QStringLiteral("cart/") + segment(storeId));
    return _makeRequest(Request::get, path);
}

QCoro::Task<ApiResponse> getJobCart(const QString &jobId)
{
    return _makeRequest(Request::get, QStringLiteral("jobs/cart/") + segment(jobId));
}

QCoro::Task<ApiResponse> putJobCart(const CartModel &cart, const QString &jobId, const QString &staffId,
                                    const QString &terminalId)
{
    Json body = Json::object();
    write::always(body, "staff", staffId);
    write::always(body, "terminal", terminalId);
    // The key is "cart", not the "data" of cartEnvelope, and there is no "path".
    body["cart"] = cart.toJson();
    return _makeRequest(Request::put, QStringLiteral("jobs/cart/") + segment(jobId), body);
}

QCoro::Task<ApiResponse> fetchActiveOffers(const QString &storeId)
{
    return _makeRequest(Request::get, QStringLiteral("products/offer/available/") + segment(storeId));
}

} // namespace pos::api
