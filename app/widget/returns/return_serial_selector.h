#pragma once

// The dialog in which the cashier ticks which serial numbers of one serial-numbered line of a return come back,
// described by data so that every return flow shares it: the line's key, the numbers offered, the line's current
// selection, the flow, and how the cart line is made from the ticked numbers. "Add to Cart" puts the line with
// exactly the ticked numbers into the flow's cart, its quantity their count, and closes; with nothing ticked it
// takes the line out of the cart rather than leave it there with no unit. The sales and purchase returns' selectors
// are this dialog with their sold or purchased line.

#include "model/cart_item_model.h"
#include "model/invoice_line.h"
#include "util/enum/enums.h"

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QLabel;
class QListWidget;
class QPushButton;

namespace pos {

class CartBloc;

class ReturnSerialSelectorDialog : public QDialog
{
    Q_OBJECT
public:
    // The cart line for the collected numbers and their positions in the offered list.
    using BuildLine = std::function<CartItemModel(const QStringList &sn, const QList<int> &positions)>;

    // The line filed under `lineId` offers `serials`; positions of `selectedIndexes` outside the list are left out.
    ReturnSerialSelectorDialog(QString lineId, QStringList serials, QList<int> selectedIndexes, CartType cartType,
                               BuildLine build, CartBloc &cartBloc, QWidget *parent = nullptr);

    CartType cartType() const { return m_cartType; }
    QListWidget *list() const { return m_list; }
    // Shown while the selection holds an entry (an unticked one too) and the flow's cart has been published.
    QPushButton *addButton() const { return m_add; }
    // The ticked numbers with their positions, in the order collected: the initial selection first, then the
    // positions in the order they were first ticked.
    QList<QPair<int, QString>> collected() const;

    // Ticks the row at `position` when it holds no number, else unticks it (its place in the order stays).
    void toggle(int position);
    // "Add to Cart".
    void addToCart();
    // Names the item in the subtitle in place of the line's id (an empty name keeps the id).
    void setItemName(const QString &name);
    // The card's look (white, a grey outline) with corners of `radius`.
    static QString serialChooserCardStyle(int radius);

protected:
    // Opens centred over its window and inside it (half its width, up to four fifths of its height).
    void showEvent(QShowEvent *event) override;

private:
    void showSelection();

    QString m_lineId;
    QStringList m_serials;
    QLabel *m_subtitle = nullptr;
    CartType m_cartType;
    BuildLine m_build;
    CartBloc &m_cartBloc;
    // Insertion-ordered: an unticked entry stays, holding nothing.
    QList<QPair<int, std::optional<QString>>> m_selection;
    QListWidget *m_list = nullptr;
    QPushButton *m_add = nullptr;
};

// The supplier return's selector: the purchased line's remaining numbers into the purchase_return cart.
class ImeiOrSnNumberSelectorAlertDialogForPurchaseReturn : public ReturnSerialSelectorDialog
{
    Q_OBJECT
public:
    ImeiOrSnNumberSelectorAlertDialogForPurchaseReturn(PurchaseModel purchase, QList<int> selectedIndexes,
                                                       QString returnNote, CartBloc &cartBloc,
                                                       QWidget *parent = nullptr);
};

// The customer return's twin, into the customer_purchase_return cart.
class ImeiOrSnNumberSelectorAlertDialogForCustomerPurchaseReturn : public ReturnSerialSelectorDialog
{
    Q_OBJECT
public:
    ImeiOrSnNumberSelectorAlertDialogForCustomerPurchaseReturn(PurchaseModel purchase, QList<int> selectedIndexes,
                                                               QString returnNote, CartBloc &cartBloc,
                                                               QWidget *parent = nullptr);
};

// The selector of the purchase return flow `cartType`.
ReturnSerialSelectorDialog *purchaseReturnSerialSelector(CartType cartType, PurchaseModel purchase,
                                                         QList<int> selectedIndexes, QString returnNote,
                                                         CartBloc &cartBloc, QWidget *parent);

} // namespace pos
