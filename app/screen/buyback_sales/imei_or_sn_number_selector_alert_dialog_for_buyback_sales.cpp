/*
 * Sets up the shared serial selector with a pledged line's remaining serial numbers and supplies
 * the function that turns the ticked ones into a cart line.
 */
#include "screen/buyback_sales/imei_or_sn_number_selector_alert_dialog_for_buyback_sales.h"

#include "screen/buyback_sales/saleback_lines.h"
#include "util/clock.h"

namespace pos {

ImeiOrSnNumberSelectorAlertDialogForBuyBackSale::ImeiOrSnNumberSelectorAlertDialogForBuyBackSale(
    PurchaseModel pledged, QList<int> selectedIndexes, CartBloc &cartBloc, QWidget *parent)
    : ReturnSerialSelectorDialog(
          pledged.id.value_or(QString()), pledged.buyBackSerialNumberRemaining, std::move(selectedIndexes),
          CartType::saleback,
          [pledged](const QStringList &sn, const QList<int> &positions) {
              // The quantity is the number of ticked serials, so three ticked give 3. The time is
              // read when the line is built, not when the dialog opens.
              return salebackLine(pledged, double(sn.size()), QString(), sn, positions, Clock::nowMs());
          },
          cartBloc, parent)
{
    setObjectName(QStringLiteral("imeiOrSnNumberSelectorAlertDialogForBuyBackSale"));
    // The pledged item by its name: its record id means nothing to the person choosing.
    setItemName(pledged.name);
}

} // namespace pos
