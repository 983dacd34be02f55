#pragma once

// The screen on which a cashier builds a sale: the product listing with the scanner on the left, the billing column
// on the right. One layout serves the sale to a chosen customer, the walk-in sale and the repair-job checkout; the
// cart is the flow's live cart in the cart owner, so leaving and coming back shows it as it was.

#include "model/staff.h"
#include "model/store.h"
#include "model/terminal.h"
#include "route/screen_context.h"
#include "util/enum/enums.h"

#include <QWidget>

namespace pos {

class SalesBillingSection;
class SalesProductListingSection;
class SearchTextController;

class SalesHomeScreen : public QWidget
{
    Q_OBJECT
public:
    // `context` must hold the cart owner and outlive the screen (its listing keeps a pointer to it: hand it the
    // root's context, never a copy made for the call); the session may be missing (no customer then).
    SalesHomeScreen(StoreModel store, StaffModel staff, TerminalModel terminal, InvoiceType invoiceType,
                    CartType cartType, const ScreenContext &context, QWidget *parent = nullptr);

    CartType cartType() const { return m_cartType; }
    // True from creation; afterwards whether any of the screen shows. Scans are handled only while it is true.
    bool isScreenVisible() const { return m_visible; }
    SalesProductListingSection *listing() const { return m_listing; }
    SalesBillingSection *billing() const { return m_billing; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    CartType m_cartType;
    bool m_visible = true;
    SearchTextController *m_searchText = nullptr;
    SalesProductListingSection *m_listing = nullptr;
    SalesBillingSection *m_billing = nullptr;
};

} // namespace pos
