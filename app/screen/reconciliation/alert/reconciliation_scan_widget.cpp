/*
 * Builds the scan bar and turns its two fields into a scan request. The button and Enter both go
 * through scanFromBar, which takes the typed texts, resets the fields and hands the texts to
 * scanSku. That coroutine checks them, sends the request, reports refusals by toast and asks the
 * owner to refresh through the callback. The status tested throughout is that of the stock-take
 * copy given at construction. After a co_await the widget may be gone, so its members are touched
 * only behind a QPointer check.
 */
#include "screen/reconciliation/alert/reconciliation_scan_widget.h"

#include "platform/platform_helpers.h"
#include "route/navigator.h"
#include "screen/reconciliation/alert/search_product_alert_dialog.h"
#include "util/api/stock_api.h"
#include "util/toast.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <cmath>

namespace pos {

QString scanQuantityRefusal(const QString &text, double &quantity)
{
    bool ok = false;
    quantity = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(quantity) || quantity <= 0)
        return QStringLiteral("Please provide a quantity greater than zero !");
    return {};
}

ScanReconciliationWidgetScreen::ScanReconciliationWidgetScreen(ReconciliationModel reconciliation, StoreModel store,
                                                               std::function<void()> refresh,
                                                               const ScreenContext &context, QWidget *parent)
    : QWidget(parent)
    , m_reconciliation(std::move(reconciliation))
    , m_store(std::move(store))
    , m_onRefresh(std::move(refresh))
    , m_context(&context)
{
    setObjectName(QStringLiteral("ScanReconciliationWidgetScreen"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 6);
    auto *title = new QLabel(QStringLiteral("Reconciliation"), this);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPixelSize(18);
    title->setFont(bold);
    row->addWidget(title, 1);
    row->addWidget(new QLabel(QStringLiteral("Quantity"), this));
    m_quantity = new QLineEdit(QStringLiteral("1"), this);
    m_quantity->setObjectName(QStringLiteral("scanQuantity"));
    m_quantity->setFixedWidth(80);
    m_quantity->setAlignment(Qt::AlignCenter);
    m_quantity->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    row->addWidget(m_quantity);
    row->addWidget(new QLabel(QStringLiteral("SKU"), this));
    m_sku = new QLineEdit(this);
    m_sku->setObjectName(QStringLiteral("scanSku"));
    m_sku->setMinimumWidth(200);
    connect(m_sku, &QLineEdit::returnPressed, this, [this] { scanFromBar(); });
    row->addWidget(m_sku);
    m_scan = new QPushButton(QStringLiteral("Scan SKU"), this);
    m_scan->setObjectName(QStringLiteral("scanSkuButton"));
    connect(m_scan, &QPushButton::clicked, this, [this] { scanFromBar(); });
    row->addWidget(m_scan);
    m_search = new QPushButton(QStringLiteral("Search"), this);
    m_search->setObjectName(QStringLiteral("searchButton"));
    connect(m_search, &QPushButton::clicked, this, [this] { openSearch(); });
    row->addWidget(m_search);
    m_refresh = new QPushButton(QStringLiteral("Refresh"), this);
    m_refresh->setObjectName(QStringLiteral("refreshButton"));
    connect(m_refresh, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function throws, so the callback may be left out only because of
        // this test.
        if (m_onRefresh)
            m_onRefresh();
    });
    row->addWidget(m_refresh);

    // Only a stock-take in progress is counted.
    const bool open = m_reconciliation.status == QLatin1String("IN PROGRESS");
    m_quantity->setEnabled(open);
    m_sku->setEnabled(open);
    m_scan->setEnabled(open);
    m_search->setEnabled(open);
}

void ScanReconciliationWidgetScreen::scanFromBar()
{
    // The fields are disabled in this state, but the method is public and can be called without
    // them.
    if (m_reconciliation.status != QLatin1String("IN PROGRESS"))
        return;
    // Both texts are taken before the reset below; the quantity then falls back to "1", so the
    // next SKU counts once unless another number is typed.
    const QString sku = m_sku->text();
    const QString quantity = m_quantity->text();
    m_sku->clear();
    m_quantity->setText(QStringLiteral("1"));
    // The returned task is dropped on purpose: a QCoro task starts at once and carries on by
    // itself after its first wait.
    scanSku(sku, quantity);
}

void ScanReconciliationWidgetScreen::setScanning(bool scanning)
{
    m_scanning = scanning;
    m_scan->setText(scanning ? QStringLiteral("Scanning ...") : QStringLiteral("Scan SKU"));
    // The status is tested here too, or the end of a scan would enable the button on a stock-take
    // that takes no scans.
    m_scan->setEnabled(!scanning && m_reconciliation.status == QLatin1String("IN PROGRESS"));
}

QCoro::Task<void> ScanReconciliationWidgetScreen::scanSku(QString sku, QString quantityText)
{
    QPointer<ScanReconciliationWidgetScreen> self(this);
    setScanning(true);
    double quantity = 0;
    // The SKU is checked first and only one message is shown, so an empty SKU with a bad quantity
    // reports just the SKU.
    if (sku.isEmpty()) {
        toast(QStringLiteral("Please provide an sku to scan !"));
    } else if (const QString refusal = scanQuantityRefusal(quantityText, quantity); !refusal.isEmpty()) {
        toast(refusal);
    } else {
        // A copy in the coroutine's frame keeps the callback alive while it runs, even if the
        // refresh destroys this widget and m_onRefresh with it.
        std::function<void()> refresh = m_onRefresh;
        try {
            const ApiResponse response = co_await api::scanSkuForReconciliation(m_reconciliation, sku, quantity);
            if (!response.isSuccess())
                toast(response.message);
            else if (self)
                m_sku->clear();
            // The lines show what the scan made of them, whatever the answer.
            if (self && refresh)
                refresh();
        } catch (const std::exception &error) {
            // A request that throws lands here past the refresh above, so the lines are then not
            // reloaded.
            handleError(error);
        }
    }
    // Tested again because the refresh above may itself have destroyed the widget.
    if (self)
        setScanning(false);
}

QCoro::Task<void> ScanReconciliationWidgetScreen::openSearch()
{
    QPointer<ScanReconciliationWidgetScreen> self(this);
    co_await Navigator::openScreen(this, new SearchProductAlertDialog(m_reconciliation, m_store));
    // Refreshes however the search screen ended, since scans made there are not reported back
    // here.
    if (self && m_onRefresh)
        m_onRefresh();
}

} // namespace pos
