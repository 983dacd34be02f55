#pragma once

#include "model/json_fwd.h"

#include <QString>

namespace pos {

// A payment method ("PaymentMethod" document data). Its name is what the payment drop-downs show and return, and
// what keys the method's amount in a cart.
class PaymentMethodModel
{
public:
    QString name;

    // The document's data must hold a text `name` and a bool `deleted`.
    static PaymentMethodModel fromJson(const Json &json);

    bool operator==(const PaymentMethodModel &other) const = default;
};

} // namespace pos
