#pragma once

// The left half of a purchase return screen: "Invoice No" of the purchase going back and one card per purchased
// line of it, in the invoice's order. A card takes one more unit back: it checks what is left to return, asks the
// reason the first time, and for serial-numbered lines opens the serial-number selector.

#include "model/cart.h"
#include "model/store.h"
#include "util/value_stream.h"
#include "widget/purchase_return/purchase_return_flow.h"

#include <QList>
#include <QWidget>

#include <functional>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace pos {

class CartBloc;
class ReturnProductListingItemTile;

class PurchaseReturnListing : public QWidget
{
    Q_OBJECT
public:
    // Opens the flow's reason dialog for a purchased line over `context`, asking it to close after "Save".
    using OpenReasonDialog =
        std::function<void(QWidget *context, const PurchaseModel &purchase, const StoreModel &store)>;

    // Without `openReason`, the flow's dialog as the shared views build it.
    PurchaseReturnListing(const PurchaseReturnFlow &flow, StoreModel store, CartBloc &cartBloc,
                          QWidget *parent = nullptr, OpenReasonDialog openReason = {});

    const PurchaseReturnFlow &flow() const { return m_flow; }
    QLabel *title() const { return m_title; }
    QList<ReturnProductListingItemTile *> lineTiles() const;
    // Whether the text asking for an invoice shows in place of the lines.
    bool asksForInvoice() const;

    // The card action of a purchased line.
    void tapPurchasedLine(const PurchaseModel &purchase);

private:
    void showCart(const CartModel *cart);

    const PurchaseReturnFlow &m_flow;
    StoreModel m_store;
    CartBloc &m_cartBloc;
    OpenReasonDialog m_openReason;
    QLabel *m_title = nullptr;
    QStackedWidget *m_pages = nullptr;
    QWidget *m_lines = nullptr;
    QVBoxLayout *m_linesLayout = nullptr;
    StreamSubscription m_subscription;
};

} // namespace pos
