#pragma once

// The stock-take search's pieces: a product row of the results; the finder of the picked product's SKUs with the
// tabs "In Stock" and "Reserved"; and one SKU tile with its own quantity, its scan status and "Scan".

#include "model/product/product_model.h"
#include "model/product_batch_model.h"
#include "model/reconciliation/reconciliation_model.h"
#include "model/store.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QVBoxLayout;

namespace pos {

class ProductReconciliationScanWidget : public QWidget
{
    Q_OBJECT
public:
    ProductReconciliationScanWidget(ProductModel product, std::function<void(const ProductModel &)> onSelect,
                                    QWidget *parent = nullptr);

    QLabel *titleLabel() const { return m_title; }
    void select();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    ProductModel m_product;
    std::function<void(const ProductModel &)> m_onSelect;
    QLabel *m_title = nullptr;
};

class ProductBatchReconciliationScanWidget : public QWidget
{
    Q_OBJECT
public:
    ProductBatchReconciliationScanWidget(QString sku, QString serialNumber, ProductBatchModel batch,
                                         ReconciliationModel reconciliation, bool divideTiles, ProductModel product,
                                         QWidget *parent = nullptr);

    const QString &sku() const { return m_sku; }
    QLineEdit *quantityField() const { return m_quantity; }
    QLabel *statusLabel() const { return m_status; }
    QPushButton *scanButton() const { return m_scan; }
    QCoro::Task<void> scan();

private:
    void _buildTile();
    QCoro::Task<void> loadStatus();

    QString m_sku;
    QString m_serialNumber;
    ProductBatchModel m_batch;
    ReconciliationModel m_reconciliation;
    bool m_divideTiles = false;
    ProductModel m_product;
    bool m_scanning = false;
    quint64 m_statusGeneration = 0;
    QLineEdit *m_quantity = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_scan = nullptr;
};

class ProductBatchSelectorFinderScanWidget : public QWidget
{
    Q_OBJECT
public:
    ProductBatchSelectorFinderScanWidget(ReconciliationModel reconciliation, ProductModel product, StoreModel store,
                                         QWidget *parent = nullptr);

    QTabWidget *tabs() const { return m_tabs; }
    // The tiles of a tab (0 "In Stock", 1 "Reserved"), in order.
    QList<ProductBatchReconciliationScanWidget *> tiles(int tab) const;
    bool isLoaded(int tab) const;

    // The SKUs a batch is counted under: one per serial number of a serial-numbered product, else one for the
    // whole batch when any of it is on hand (remaining less transferring and transferred).
    static QList<QPair<QString, QString>> batchSkus(const ProductBatchModel &batch, const ProductModel &product,
                                                    const StoreModel &store);

private:
    QCoro::Task<void> _buildProductBatches(int tab);
    QWidget *_buildProductSKUScannerWidget(const ProductBatchModel &batch, bool divideTiles, QWidget *parent);

    ReconciliationModel m_reconciliation;
    ProductModel m_product;
    StoreModel m_store;
    QTabWidget *m_tabs = nullptr;
    QList<QWidget *> m_pages;
    bool m_loaded[2] = {false, false};
};

} // namespace pos
