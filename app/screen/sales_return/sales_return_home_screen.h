#pragma once

// The screen on which staff take back goods of a finished sale and, optionally, hand out replacements in the same
// transaction: the sold lines and the exchange listing on the left, the cart and the settlement on the right. One
// screen serves the return of a customer's sale and of a walk-in sale; the cart is the flow's live cart, loaded
// with the sale by the "Return" control before the screen opens.

#include "model/staff.h"
#include "model/store.h"
#include "model/terminal.h"
#include "route/screen_context.h"
#include "util/enum/enums.h"

#include <QWidget>

namespace pos {

class SalesReturnBillingSection;
class SalesReturnProductListingSction;

class SalesReturnHomeScreen : public QWidget
{
    Q_OBJECT
public:
    // `context` must hold the cart owner.
    SalesReturnHomeScreen(StoreModel store, StaffModel staff, TerminalModel terminal, CartType cartType,
                          const ScreenContext &context, QWidget *parent = nullptr);

    CartType cartType() const { return m_cartType; }
    // True from creation; afterwards whether any of the screen shows.
    bool isScreenVisible() const { return m_visible; }
    SalesReturnProductListingSction *listing() const { return m_listing; }
    SalesReturnBillingSection *billing() const { return m_billing; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    CartType m_cartType;
    bool m_visible = true;
    SalesReturnProductListingSction *m_listing = nullptr;
    SalesReturnBillingSection *m_billing = nullptr;
};

} // namespace pos
