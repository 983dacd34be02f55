#pragma once

// The dialog in which the cashier ticks the IMEI or serial numbers of a serial-numbered batch that the sale takes.
// Its "Add to Cart" puts a line with the ticked numbers, in the order they were first ticked, into the flow's cart
// in setting mode: the line's quantity becomes the number of ticks.
//
// Numbers are matched by their value: a line being changed starts with those of its numbers that the batch still
// lists as available ticked. Positions change when another till sells a unit, so they are only recomputed from the
// list shown here.

#include "model/product/product_model.h"
#include "model/product_batch_model.h"
#include "screen/sales/sales_lines.h"
#include "util/enum/enums.h"

#include <QDialog>
#include <QList>
#include <QPair>
#include <QStringList>

#include <optional>

class QListWidget;
class QPushButton;

namespace pos {

class CartBloc;

class ImeiOrSnNumberSelectorAlertDialog : public QDialog
{
    Q_OBJECT
public:
    ImeiOrSnNumberSelectorAlertDialog(ProductModel product, ProductBatchModel batch, QStringList preselectedSerials,
                                      CartType cartType, CartBloc &cartBloc, LinePreparation preparation,
                                      bool applyPreparation, QWidget *parent = nullptr);

    // The ticked numbers with their positions in the batch's list, in the order first ticked.
    const QList<QPair<int, QString>> &selection() const { return m_selection; }
    QListWidget *list() const { return m_list; }
    QPushButton *addButton() const { return m_add; }

    // Ticks or unticks the number at `position`.
    void setTicked(int position, bool ticked);
    // "Add to Cart".
    QCoro::Task<void> addToCart();

private:
    void showSelection();

    ProductModel m_product;
    ProductBatchModel m_batch;
    CartType m_cartType;
    CartBloc &m_cartBloc;
    LinePreparation m_preparation;
    bool m_applyPreparation;
    QList<QPair<int, QString>> m_selection;
    QListWidget *m_list = nullptr;
    QPushButton *m_add = nullptr;
    bool m_adding = false;
};

} // namespace pos
