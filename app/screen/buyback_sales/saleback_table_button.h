#pragma once

// The "Action" cell of the active buybacks: "Update" looks the pledge up again and starts its saleback (or, once it
// has run out, asks whether to cancel it or go on with the saleback). Any other document goes to its own return
// flow, as the invoice lists' "Return" control sends it.

#include "widget/returns/return_button.h"

namespace pos {

class SalebackTableButton : public ReturnButton
{
    Q_OBJECT
public:
    SalebackTableButton(InvoiceModel invoice, const ScreenContext &context, ReturnsInFlight *inFlight = nullptr,
                        QWidget *parent = nullptr);
};

} // namespace pos
