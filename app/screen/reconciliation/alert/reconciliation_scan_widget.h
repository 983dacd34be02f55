#pragma once

// The scan bar of a stock-take's working screen: a quantity, an SKU, "Scan SKU", "Search" and "Refresh". A scan
// sends the SKU as typed with the quantity; whatever the answer, the working screen refreshes. A stock-take that
// is not in progress takes no scans: only "Refresh" works.

#include "model/reconciliation/reconciliation_model.h"
#include "model/store.h"
#include "route/screen_context.h"

#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <functional>

class QLineEdit;
class QPushButton;

namespace pos {

class ScanReconciliationWidgetScreen : public QWidget
{
    Q_OBJECT
public:
    ScanReconciliationWidgetScreen(ReconciliationModel reconciliation, StoreModel store, std::function<void()> refresh,
                                   const ScreenContext &context, QWidget *parent = nullptr);

    QLineEdit *quantityField() const { return m_quantity; }
    QLineEdit *skuField() const { return m_sku; }
    QPushButton *scanButton() const { return m_scan; }
    QPushButton *searchButton() const { return m_search; }
    QPushButton *refreshButton() const { return m_refresh; }
    bool isScanning() const { return m_scanning; }

    // The button or Enter in the SKU field: the fields are reset, then the SKU is sent.
    void scanFromBar();
    QCoro::Task<void> scanSku(QString sku, QString quantityText);

private:
    QCoro::Task<void> openSearch();
    void setScanning(bool scanning);

    ReconciliationModel m_reconciliation;
    StoreModel m_store;
    std::function<void()> m_onRefresh;
    const ScreenContext *m_context = nullptr;
    QLineEdit *m_quantity = nullptr;
    QLineEdit *m_sku = nullptr;
    QPushButton *m_scan = nullptr;
    QPushButton *m_search = nullptr;
    QPushButton *m_refresh = nullptr;
    bool m_scanning = false;
};

// The quantity a scan sends: a number above 0 as typed (fractions too). The message to show when the text is none;
// empty when it is one.
QString scanQuantityRefusal(const QString &text, double &quantity);

} // namespace pos
