#pragma once

// The dialog in which the cashier picks which batch of a product goes into the cart: every batch in stock with its
// condition, SKU, barcodes, tax, prices and stock, and "Add to cart" on each row. A serial-numbered batch with more
// than one number hands over to the serial-number selector, after which this dialog closes too.

#include "model/product/product_model.h"
#include "model/product_batch_model.h"
#include "model/store.h"
#include "screen/sales/imei_or_sn_number_selector_alert_dialog.h"
#include "screen/sales/sales_lines.h"
#include "util/enum/enums.h"
#include "util/value_stream.h"

#include <QDialog>
#include <QList>
#include <QPointer>

#include <optional>

class QVBoxLayout;

namespace pos {

class CartBloc;
class ImeiOrSnNumberSelectorAlertDialog;
class ProductConditionChoices;
class QueryListener;

class BatchSelectorForSales : public QDialog
{
    Q_OBJECT
public:
    // `staffRole` hides the cost prices for "kiosk" (any letter case). The batches' conditions are named from the
    // product conditions `conditions` follows (their ids while the names are not known, or without a listener).
    BatchSelectorForSales(ProductModel product, StoreModel store, CartType cartType, CartBloc &cartBloc,
                          QString staffRole, LinePreparation preparation = {}, QWidget *parent = nullptr,
                          QueryListener *conditions = nullptr);

    // Opens the dialog over `context` (without waiting for it); it deletes itself when closed.
    static BatchSelectorForSales *open(ProductModel product, StoreModel store, CartType cartType, CartBloc &cartBloc,
                                       QString staffRole, LinePreparation preparation, QWidget *context,
                                       QueryListener *conditions = nullptr);

    const QList<ProductBatchModel> &batches() const { return m_batches; }
    // Whether the batch request has been answered.
    bool loaded() const { return m_loaded; }
    // The serial-number selector this dialog opened, while open.
    ImeiOrSnNumberSelectorAlertDialog *serialSelector() const { return m_serialSelector; }

    // "Add to cart" of the batch's row.
    QCoro::Task<void> addToCart(ProductBatchModel batch);

    // The texts of a row's three columns; the condition as `conditionName`, its id when that is empty.
    static QStringList detailTexts(const ProductBatchModel &batch, const StoreModel &store, bool showCostPrice,
                                   const QString &conditionName = QString());
    // The name of the batch's condition, its id while the names are not known.
    QString conditionName(const ProductBatchModel &batch) const;

private:
    QCoro::Task<void> load();
    void showBatches();
    void openSerialSelector(const ProductBatchModel &batch, QStringList preselected, bool applyPreparation);

    ProductModel m_product;
    StoreModel m_store;
    CartType m_cartType;
    CartBloc &m_cartBloc;
    QString m_staffRole;
    LinePreparation m_preparation;
    QList<ProductBatchModel> m_batches;
    bool m_loaded = false;
    // Whether the rows on show carry their add buttons (they wait for the flow's first cart).
    bool m_rowsHaveButtons = false;
    // The failed request's message, shown in place of the rows.
    QString m_failure;
    QVBoxLayout *m_rows = nullptr;
    ProductConditionChoices *m_conditions = nullptr;
    QPointer<ImeiOrSnNumberSelectorAlertDialog> m_serialSelector;
    StreamSubscription m_cartSubscription;
};

} // namespace pos
