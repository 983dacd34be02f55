/*
 * Adapts the shared serial selector to sales returns by handing it a function that turns the
 * chosen serials into a cart line. The first constructor supplies salesReturnLine() as that
 * function and delegates to the second, which accepts a builder from the caller and sets the
 * object name and style for both.
 */
#include "widget/returns/imei_or_sn_number_selector_alert_dialog_for_sales_return.h"

#include "util/clock.h"

namespace pos {

ImeiOrSnNumberSelectorAlertDialogForSalesReturn::ImeiOrSnNumberSelectorAlertDialogForSalesReturn(
    SaleModel sold, QList<int> selectedIndexes, QString returnNote, CartType cartType, CartBloc &cartBloc,
    QWidget *parent)
    : ImeiOrSnNumberSelectorAlertDialogForSalesReturn(
          sold.id.value_or(QString()), sold.serialNumberRemaining, std::move(selectedIndexes), cartType,
          [sold, returnNote](const QStringList &sn, const QList<int> &positions) {
              // The builder owns copies of the sale and the note, so it does not depend on the
              // caller's objects. The time is read when the line is built, not when the dialog
              // opens.
              return salesReturnLine(sold, sn, positions, returnNote, Clock::nowMs());
          },
          cartBloc, parent)
{
    // The sale is still whole here because the delegating call copied from it and moved nothing
    // out of it.
    setItemName(sold.name);
}

ImeiOrSnNumberSelectorAlertDialogForSalesReturn::ImeiOrSnNumberSelectorAlertDialogForSalesReturn(
    QString lineId, QStringList serials, QList<int> selectedIndexes, CartType cartType, BuildLine build,
    CartBloc &cartBloc, QWidget *parent)
    : ReturnSerialSelectorDialog(std::move(lineId), std::move(serials), std::move(selectedIndexes), cartType,
                                 std::move(build), cartBloc, parent)
{
    setObjectName(QStringLiteral("imeiOrSnNumberSelectorAlertDialogForSalesReturn"));
    setStyleSheet(serialChooserCardStyle(0));
}

CartItemModel ImeiOrSnNumberSelectorAlertDialogForSalesReturn::salesReturnLine(const SaleModel &sold,
                                                                               const QStringList &sn,
                                                                               const QList<int> &positions,
                                                                               const QString &returnNote, qint64 nowMs)
{
    CartItemModel line;
    line.id = sold.id.value_or(QString());
    // One unit per serial: two chosen numbers make a quantity of 2, and an empty list makes 0.
    line.quantity = Number(int(sn.size()));
    line.productUnitType = sold.productUnitType;
    // The sale's own creation time wins; nowMs fills in just when the sale has none.
    line.createdOn = sold.createdOn.value_or(nowMs);
    line.notes = QString();
    line.lineType = CartItemType::returnItem;
    line.sales = sold;
    line.sn = sn;
    line.selectedIndexes = positions;
    line.returnNote = returnNote;
    return line;
}

} // namespace pos
