/*
 * Builds a payment method from document data, keeping the name and merely checking that the
 * deleted flag is a bool.
 */
#include "model/payment_methord_model.h"

#include "model/json_read.h"

namespace pos {

PaymentMethodModel PaymentMethodModel::fromJson(const Json &json)
{
    read::requireObject(json, "PaymentMethodModel");
    PaymentMethodModel method;
    method.name = read::required<QString>(json, "name");
    read::check<bool>(json, "deleted");
    return method;
}

} // namespace pos
