#pragma once

// The saleback screen: the pledge's lines on the left, the saleback cart with its dates, figures and actions on the
// right. It works on the saleback cart that whoever started the saleback loaded with the pledge.

#include "model/staff.h"
#include "model/store.h"
#include "model/terminal.h"
#include "route/screen_context.h"

#include <QWidget>

namespace pos {

class BuyBackSalesBillingSection;
class BuyBackSalesProductListingSection;

class BuyBackSalesScreen : public QWidget
{
    Q_OBJECT
public:
    // `context` must hold the cart owner.
    BuyBackSalesScreen(StoreModel store, StaffModel staff, TerminalModel terminal, const ScreenContext &context,
                       QWidget *parent = nullptr);

    BuyBackSalesProductListingSection *listing() const { return m_listing; }
    BuyBackSalesBillingSection *billing() const { return m_billing; }

private:
    BuyBackSalesProductListingSection *m_listing = nullptr;
    BuyBackSalesBillingSection *m_billing = nullptr;
};

} // namespace pos
