#pragma once

// The dialog in which the cashier ticks which serial numbers of one sold (or purchased) serial-numbered line come
// back. "Add to Cart" puts the line with exactly the ticked numbers into the return cart, its quantity set to their
// count, and closes; with nothing ticked it takes the line out of the cart. Opened with a line's current selection
// it edits that selection. The purchase returns' selectors are this dialog with their own line.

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

class QListWidget;
class QPushButton;

namespace pos {

class CartBloc;

class ImeiOrSnNumberSelectorAlertDialogForSalesReturn : public QDialog
{
    Q_OBJECT
public:
    // The cart line for the collected numbers and their positions in the offered list.
    using BuildLine = std::function<CartItemModel(const QStringList &sn, const QList<int> &positions)>;

    // The sales return's: the sold line's remaining numbers, a return line carrying `returnNote`.
    ImeiOrSnNumberSelectorAlertDialogForSalesReturn(SaleModel sold, QList<int> selectedIndexes, QString returnNote,
                                                    CartType cartType, CartBloc &cartBloc, QWidget *parent = nullptr);
    // Any return's: the line filed under `lineId` offers `serials`; `build` makes the line to put in the cart.
    ImeiOrSnNumberSelectorAlertDialogForSalesReturn(QString lineId, QStringList serials, QList<int> selectedIndexes,
                                                    CartType cartType, BuildLine build, CartBloc &cartBloc,
                                                    QWidget *parent = nullptr);

    // The return line of the sold line for the collected numbers (quantity: their count).
    static CartItemModel salesReturnLine(const SaleModel &sold, const QStringList &sn, const QList<int> &positions,
                                         const QString &returnNote, qint64 nowMs);

    QListWidget *list() const { return m_list; }
    // Shown while the selection holds an entry (an unticked one too) and the return cart has been published.
    QPushButton *addButton() const { return m_add; }
    // The ticked numbers with their positions, in the order collected: the initial selection first, then the
    // positions in the order they were first ticked.
    QList<QPair<int, QString>> collected() const;

    // Ticks the row at `position` when it holds no number, else unticks it (its place in the order stays).
    void toggle(int position);
    // "Add to Cart".
    void addToCart();

private:
    void showSelection();

    QString m_lineId;
    QStringList m_serials;
    CartType m_cartType;
    BuildLine m_build;
    CartBloc &m_cartBloc;
    // Insertion-ordered: an unticked entry stays, holding nothing.
    QList<QPair<int, std::optional<QString>>> m_selection;
    QListWidget *m_list = nullptr;
    QPushButton *m_add = nullptr;
};

} // namespace pos
