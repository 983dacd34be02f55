#pragma once

// Which return flow a posted document belongs to, decided from the document bundle alone and the present moment:
// the supplier or customer purchase return, the customer or walk-in sales return, the saleback of a pledged buyback
// or, for a pledge that has run out, the question what to do. The "Return" control of the invoice lists and the
// report grids' return control route by it.

#include "model/sales_model_api.h"

#include <QString>
#include <QtGlobal>

#include <optional>

class QIcon;
class QColor;

namespace pos {

enum class ReturnFlow {
    supplierPurchaseReturn,
    customerSalesReturn,
    customerPurchaseReturn,
    saleback,
    // A pledge whose buyback period has run out: nothing is loaded, the user is asked.
    expiredPledge,
    guestSalesReturn,
    // The document fits no flow (a customer's without lines, a walk-in one without sold lines).
    none,
};

struct ReturnRoute
{
    ReturnFlow flow = ReturnFlow::none;
    // The pledge's expiry (epoch ms) for the two buyback outcomes, else 0.
    qint64 pledgeExpiry = 0;

    bool operator==(const ReturnRoute &) const = default;
};

// The latest `buyBackExpireOn` over the bundle's purchased lines, a line without one counting as 0.
qint64 pledgeExpiryOf(const SalesModelAPI &bundle);

// The first rule that fits: a supplier; a customer with sold lines; a customer with purchased lines (a
// "BuyBackPurchase" pledge: saleback while it runs, the question once its expiry lies strictly before `nowMs`);
// no party with sold lines.
ReturnRoute chooseReturnFlow(const SalesModelAPI &bundle, qint64 nowMs);

// Whether the flow works for the bundle's customer (as opposed to its supplier or no party).
bool isCustomerFlow(ReturnFlow flow);

// Why the terminal may not start the flow for the bundle: the session's current customer (supplier) is not the one
// the bundle names, or there is none. None when it may (a walk-in sale needs no party).
std::optional<QString> partyMismatchRefusal(ReturnFlow flow, const SalesModelAPI &bundle,
                                            const std::optional<QString> &currentCustomerId,
                                            const std::optional<QString> &currentSupplierId);

// "Buyback expired on 05 March 2024 03:07 PM, Would you like to proceed saleback ?" in local time.
QString buybackExpiredMessage(qint64 expiryMs);

// The "Return" control's cancelled circle and the "Proceed Saleback" arrow.
QIcon cancelledCircleIcon(const QColor &color);
QIcon forwardArrowIcon(const QColor &color);

} // namespace pos
