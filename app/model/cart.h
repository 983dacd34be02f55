#pragma once

// The working document of every till flow. Its writer's output is the body of every checkout call and of the calls
// that park a cart or save a repair job's cart.

#include "model/cart_item_model.h"
#include "model/customer.h"
#include "model/fee_or_discount.h"
#include "model/invoice.h"
#include "model/job_model.h"
#include "model/json_value.h"
#include "model/number.h"
#include "model/ordered_map.h"
#include "model/sales_model_api.h"
#include "model/staff.h"
#include "model/supplier.h"
#include "model/terminal.h"

#include "model/json_fwd.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace pos {

// One offer applied to a cart, as the offer engine made it.
class AppliedOfferModel
{
public:
    QString id; // the applied offer's id
    QString title;
    QString type = QStringLiteral("unknown"); // the offer's OfferType name
    std::optional<QString> couponCode;        // the code through which the offer was applied
    Number amount;                            // what the offer takes off the cart
    // How the amount falls on the lines, by line key; none for an offer not spread over lines.
    std::optional<OrderedMap<QString, Number>> perItem;

    static AppliedOfferModel fromJson(const Json &json);
    Json toJson() const;

    bool operator==(const AppliedOfferModel &) const = default;
};

class CartModel
{
public:
    QString id; // read from "_id", written as "id"; empty for a cart the server has not stored
    QString store;
    bool deleted = false;
    bool blocked = false;
    QString type; // the InvoiceType name of the flow: "Sales", "SalesReturn", "BuyBackSales", ...
    qint64 createdOn = 0;
    QString terminal;
    QString location = QStringLiteral("inStore"); // or "online"
    QString channel = QStringLiteral("direct");
    std::optional<QString> reference;
    std::optional<QString> notes;
    QString staff; // written as null when empty
    // The posted document a return or saleback cart refers to.
    std::optional<SalesModelAPI> invoice;
    std::optional<QString> supplier; // written as null when empty
    std::optional<QString> customer; // written as null when empty
    JsonValue shippingAddress = JsonValue::emptyObject();
    // Amount taken per payment method name.
    OrderedMap<QString, Number> paymentMethods;
    std::optional<QString> job;
    QStringList couponCodes;
    QList<FeeOrDiscountModel> feeOrDiscount;
    std::optional<QList<AppliedOfferModel>> appliedOffers; // absent and empty are written differently
    OrderedMap<QString, CartItemModel> items;              // by line key, in the order the lines were added
    // Populated records the API adds to a cart it returns; read only, never written.
    std::optional<InvoiceModel> invoiceData;
    std::optional<JobModel> jobData;
    std::optional<CustomerModel> customerData;
    std::optional<SupplierModel> supplierData;
    std::optional<StaffModel> staffData;
    std::optional<TerminalModel> terminalData;

    static CartModel fromJson(const Json &json);
    Json toJson() const;

    bool operator==(const CartModel &) const = default;
};

} // namespace pos
