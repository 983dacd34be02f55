#pragma once

// The two buying screens (stock bought from a supplier, items bought in from a customer) are one design: what tells
// them apart is data, kept here once, and every part of the screens reads it from the flow it was made for.

#include "util/enum/enums.h"

#include <QString>

namespace pos {

struct PurchaseFlow
{
    enum class Party { supplier, customer };

    Party party = Party::supplier;
    // The cart flow the screen fills, pays and pauses.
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

    bool isSupplier() const { return party == Party::supplier; }

    // Buying stock from the session's supplier ("Purchase" carts).
    static const PurchaseFlow &supplier();
    // Buying items in from the session's customer ("PurchaseCustomer" carts).
    static const PurchaseFlow &customer();
};

} // namespace pos
