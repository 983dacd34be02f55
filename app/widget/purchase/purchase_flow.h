#pragma once

// The two buying screens (stock bought from a supplier, items bought in from a customer) are one design: what tells
// them apart is data, kept here once, and every part of the screens reads it from the flow it was made for.

#include "util/enum/enums.h"

#include <QString>

#include <functional>

class QWidget;

namespace pos {

class CartBloc;
class CartItemModel;

// Who the cart is for and how it is cleared are the cart flow's own (its row in bloc/cart_flow.h); what is here is
// how the screens show it.
struct PurchaseFlow
{
    // The cart flow the screen fills, pays, clears and pauses.
    CartType cartType = CartType::purchase;
    // The object name the screen's visibility follows under.
    QString visibilityKey;
    // The party tab's label.
    QString partyTab;
    // The listing's "Add to Catalogue" button.
    bool addToCatalogue = true;
    // A cart without lines shows the shared empty-cart view, else the text "Your cart is empty".
    bool sharedEmptyCart = true;
    // The dividers between the total rows are light grey, else plain.
    bool lightDividers = false;
    // The listing follows a keyboard-wedge scanner; without one a code reaches it only typed into the search field.
    bool scanner = true;
    // The totals show the subtotal before VAT and the VAT above the total; else the total alone.
    bool figuresBeforeTax = true;
    // The pause dialog's button that parks the cart and prints the quote (the customer flows).
    QString pauseAndQuote = QStringLiteral("Pause & Print Quote");
    // "Test Label" sends each unit's label as a print job of its own; else all of them in one send.
    bool labelJobPerUnit = false;
    // The quantity control of a cart line; none: the shared counter.
    std::function<QWidget *(const CartItemModel &line, CartBloc &cartBloc)> quantityControl = nullptr;

    // The flow buys from a supplier (else from a customer).
    bool isSupplier() const;

    // Buying stock from the session's supplier ("Purchase" carts).
    static const PurchaseFlow &supplier();
    // Buying items in from the session's customer ("PurchaseCustomer" carts).
    static const PurchaseFlow &customer();
};

} // namespace pos
