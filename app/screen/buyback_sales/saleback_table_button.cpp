/*
 * Supplies the return button with an "Update" face and its own object name; the click handling
 * comes from the base class.
 */
#include "screen/buyback_sales/saleback_table_button.h"

#include <QPushButton>

namespace pos {

namespace {

// Created without a parent, because it is built while the base constructor's arguments are
// evaluated and is handed over there.
QPushButton *updateButton()
{
    auto *button = new QPushButton(QStringLiteral("Update"));
    button->setObjectName(QStringLiteral("salebackUpdate"));
    button->setStyleSheet(QStringLiteral("QPushButton { background: #eeeeee; color: black; font-weight: bold; border: "
                                         "none; border-radius: 4px; padding: 6px 12px; }"));
    return button;
}

} // namespace

SalebackTableButton::SalebackTableButton(InvoiceModel invoice, const ScreenContext &context, ReturnsInFlight *inFlight,
                                         QWidget *parent)
    : ReturnButton(std::move(invoice), false, context, inFlight, updateButton(), parent)
{
    setObjectName(QStringLiteral("salebackTableButton"));
    checkAreaBeforeLookup();
}

} // namespace pos
