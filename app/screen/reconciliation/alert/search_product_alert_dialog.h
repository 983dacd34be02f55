#pragma once

// Counting without a scanner: "Select Product" searches the store's products (the first page of matches, asked
// again on every keystroke, only the newest answer shown) and, for the product picked, shows its SKUs to scan.

#include "model/product/product_model.h"
#include "model/reconciliation/reconciliation_model.h"
#include "model/store.h"

#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <optional>

class QLabel;
class QLineEdit;
class QStackedWidget;
class QVBoxLayout;

namespace pos {

class ProductBatchSelectorFinderScanWidget;

class SearchProductAlertDialog : public QWidget
{
    Q_OBJECT
public:
    SearchProductAlertDialog(ReconciliationModel reconciliation, StoreModel store, QWidget *parent = nullptr);

    QLineEdit *searchField() const { return m_search; }
    QLabel *title() const { return m_title; }
    // The results shown (product rows), in order.
    QList<QWidget *> productRows() const;
    // The finder of the selected product; null while none is selected.
    ProductBatchSelectorFinderScanWidget *finder() const { return m_finder; }
    const std::optional<ProductModel> &selectedProduct() const { return m_selected; }

    // As a tap on a product row does it.
    QCoro::Task<void> select(ProductModel product);

private:
    QCoro::Task<void> _buildProductBatchSearchData();
    void showSelection();

    ReconciliationModel m_reconciliation;
    StoreModel m_store;
    QString m_query;
    std::optional<ProductModel> m_selected;
    quint64 m_generation = 0;
    quint64 m_selection = 0;
    QLabel *m_title = nullptr;
    QLineEdit *m_search = nullptr;
    QStackedWidget *m_results = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
    QLabel *m_resultText = nullptr;
    QWidget *m_right = nullptr;
    QVBoxLayout *m_rightLayout = nullptr;
    ProductBatchSelectorFinderScanWidget *m_finder = nullptr;
};

} // namespace pos
