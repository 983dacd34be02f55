/*
 * Lists a product's batches in two tabs, in stock and reserved, and lets the user count each SKU
 * into a stock-take. The finder fetches both tabs independently and turns every batch into SKU
 * tiles; each tile then loads its own status and sends its own scans. These requests are
 * coroutines that can outlive their widget, so each keeps a QPointer to it and tests that before
 * touching members after an await. The product row stands apart: it only reports a click to the
 * callback it was given.
 */
#include "screen/reconciliation/widget/product_reconciliation_scan_widget.h"

#include "model/condition_names.h"

#include "model/json_read.h"
#include "platform/platform_helpers.h"
#include "route/loading_widget.h"
#include "screen/reconciliation/alert/reconciliation_scan_widget.h"
#include "util/api/product_api.h"
#include "util/api/stock_api.h"
#include "util/toast.h"
#include "widget/controls/fixed_size_network_image.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include "model/json.h"

namespace pos {

namespace {

QLabel *selectableLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// A missing condition and an empty one both read as "New"; anything else goes through
// conditionName.
QString conditionOf(const ProductBatchModel &batch)
{
    return batch.condition && !batch.condition->isEmpty() ? conditionName(*batch.condition) : QStringLiteral("New");
}

} // namespace

// ---- product row ----

ProductReconciliationScanWidget::ProductReconciliationScanWidget(ProductModel product,
                                                                 std::function<void(const ProductModel &)> onSelect,
                                                                 QWidget *parent)
    : QWidget(parent)
    , m_product(std::move(product))
    , m_onSelect(std::move(onSelect))
{
    setObjectName(QStringLiteral("productRow"));
    setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    auto *image = new FixedSizeNetworkImage(m_product.image, this);
    image->setFixedSize(48, 48);
    row->addWidget(image);
    auto *texts = new QVBoxLayout;
    // With a barcode the title reads like "Cable - 12345"; without one the name stands alone, so
    // no dangling dash is left.
    m_title = new QLabel(m_product.barcode.isEmpty() ? m_product.name
                                                     : m_product.name + QStringLiteral(" - ") + m_product.barcode,
                         this);
    m_title->setObjectName(QStringLiteral("productTitle"));
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    texts->addWidget(m_title);
    auto *description = new QLabel(m_product.description, this);
    description->setStyleSheet(QStringLiteral("color: #616161;"));
    texts->addWidget(description);
    row->addLayout(texts, 1);
}

void ProductReconciliationScanWidget::select()
{
    if (m_onSelect)
        m_onSelect(m_product);
}

// Selection happens on release, and only inside the row, so a press that is dragged off the row
// before letting go selects nothing.
void ProductReconciliationScanWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        select();
    QWidget::mouseReleaseEvent(event);
}

// ---- SKU tile ----

ProductBatchReconciliationScanWidget::ProductBatchReconciliationScanWidget(QString sku, QString serialNumber,
                                                                           ProductBatchModel batch,
                                                                           ReconciliationModel reconciliation,
                                                                           bool divideTiles, ProductModel product,
                                                                           QWidget *parent)
    : QWidget(parent)
    , m_sku(std::move(sku))
    , m_serialNumber(std::move(serialNumber))
    , m_batch(std::move(batch))
    , m_reconciliation(std::move(reconciliation))
    , m_divideTiles(divideTiles)
    , m_product(std::move(product))
{
    setObjectName(QStringLiteral("skuTile"));
    _buildTile();
}

// Runs once, from the constructor. The quantity field, status label and button must all exist
// before loadStatus is called at the end.
void ProductBatchReconciliationScanWidget::_buildTile()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    auto *row = new QHBoxLayout;
    m_quantity = new QLineEdit(this);
    m_quantity->setObjectName(QStringLiteral("tileQuantity"));
    m_quantity->setPlaceholderText(QStringLiteral("Qty"));
    m_quantity->setFixedWidth(80);
    m_quantity->setAlignment(Qt::AlignCenter);
    m_quantity->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    row->addWidget(m_quantity);

    auto *texts = new QVBoxLayout;
    // A tile for a single unit shows "SKU - condition" above its serial number. A tile for a whole
    // batch has no serial number and shows the SKU above the condition.
    const bool serial = !m_serialNumber.isEmpty();
    auto *code = selectableLabel(serial ? m_sku + QStringLiteral(" - ") + conditionOf(m_batch) : m_sku, this);
    code->setObjectName(QStringLiteral("tileSku"));
    QFont bold = code->font();
    bold.setBold(true);
    code->setFont(bold);
    texts->addWidget(code);
    auto *second = serial ? selectableLabel(QStringLiteral("IMEI / SN - ") + m_serialNumber, this)
                          : new QLabel(conditionOf(m_batch), this);
    second->setObjectName(QStringLiteral("tileDetail"));
    texts->addWidget(second);
    m_status = new QLabel(QStringLiteral("..."), this);
    m_status->setObjectName(QStringLiteral("tileStatus"));
    texts->addWidget(m_status);
    row->addLayout(texts, 1);

    m_scan = new QPushButton(QStringLiteral("Scan"), this);
    m_scan->setObjectName(QStringLiteral("tileScanButton"));
    m_scan->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; font-weight: bold; "
                                         "padding: 6px 14px; } QPushButton:disabled { background: #9E9E9E; }")
                              .arg(getPrimaryColor().name()));
    // Only a stock-take in progress takes scans.
    m_scan->setEnabled(m_reconciliation.status == QLatin1String("IN PROGRESS"));
    connect(m_scan, &QPushButton::clicked, this, [this] { scan(); });
    row->addWidget(m_scan);
    column->addLayout(row);
    if (m_divideTiles) {
        auto *divider = new QFrame(this);
        divider->setFrameShape(QFrame::HLine);
        divider->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
        column->addWidget(divider);
    }
    // The task is not awaited: a QCoro task starts at once and runs on by itself, so the tile
    // appears with "..." until the answer comes.
    loadStatus();
}

// Asks for the SKU's progress and writes it to the status label. For a serial-numbered product,
// success alone means "Scanned" and the body is not read; for a batch the two counts are read from
// the body. An unsuccessful batch answer leaves "..." in place.
QCoro::Task<void> ProductBatchReconciliationScanWidget::loadStatus()
{
    QPointer<ProductBatchReconciliationScanWidget> self(this);
    // Each load takes a new number, and an answer counts only while its number is the latest. If
    // load 1 is still waiting when a scan starts load 2, the answer to 1 is dropped because 1 no
    // longer equals m_statusGeneration, even if it arrives last.
    const quint64 generation = ++m_statusGeneration;
    m_status->setText(QStringLiteral("..."));
    m_status->setStyleSheet(QString());
    const bool serial = m_product.enableSerialNumber;
    try {
        ApiResponse response;
        if (serial)
            response = co_await api::getReconciliationItemStatusInfo(m_reconciliation.id, m_sku);
        else
            response = co_await api::getReconciliationItemStatus(m_reconciliation.id, m_sku);
        // The pointer is tested first because m_statusGeneration is itself a member and can't be
        // read once the tile is gone.
        if (!self || generation != m_statusGeneration)
            co_return;
        if (serial) {
            m_status->setText(response.isSuccess() ? QStringLiteral("Scanned") : QStringLiteral("Not Scanned"));
            m_status->setStyleSheet(response.isSuccess() ? QStringLiteral("color: %1;").arg(getPrimaryColor().name())
                                                         : QStringLiteral("color: #F44336;"));
        } else if (response.isSuccess()) {
            const qint64 scanned = read::required<qint64>(response.data.get(), "totalQuantityScanned");
            const qint64 available = read::required<qint64>(response.data.get(), "totalQuantityAvailableInStore");
            // The noun follows the available count, not the scanned one: 3 scanned of 1 gives "3
            // Scanned / 1 Item", and 0 of 2 gives "0 Scanned / 2 Items".
            m_status->setText(QString::number(scanned) + QStringLiteral(" Scanned / ") + QString::number(available) +
                              (available >= 2 ? QStringLiteral(" Items") : QStringLiteral(" Item")));
        }
    } catch (const std::exception &) {
        // An exception can also surface after the tile was deleted or a newer load began, so the
        // same test is repeated here.
        if (!self || generation != m_statusGeneration)
            co_return;
        // No answer: "..." for a batch, not scanned for a unit.
        if (serial) {
            m_status->setText(QStringLiteral("Not Scanned"));
            m_status->setStyleSheet(QStringLiteral("color: #F44336;"));
        }
    }
}

// Sends one scan with the typed quantity, reports the outcome in a toast and then reloads the
// status. The flag is set before the await, so a second call during a running request returns at
// once. The stock-take's status is tested here as well as on the button, which covers calls that
// don't come from a click.
QCoro::Task<void> ProductBatchReconciliationScanWidget::scan()
{
    if (m_scanning || m_reconciliation.status != QLatin1String("IN PROGRESS"))
        co_return;
    QPointer<ProductBatchReconciliationScanWidget> self(this);
    m_scanning = true;
    m_scan->setText(QStringLiteral("Scanning"));
    m_scan->setEnabled(false);
    // The text is copied and the field emptied before the quantity is checked, so a refused or
    // failed quantity has to be typed again.
    const QString text = m_quantity->text();
    m_quantity->clear();
    double quantity = 0;
    // A non-empty refusal is shown to the user and no request is sent; otherwise the scan goes out
    // with the quantity that was passed to the check.
    if (const QString refusal = scanQuantityRefusal(text, quantity); !refusal.isEmpty()) {
        toast(refusal);
    } else {
        try {
            const ApiResponse response = co_await api::scanSkuForReconciliation(m_reconciliation, m_sku, quantity);
            if (response.isSuccess())
                toast(QStringLiteral("SKU Scanned !"), 3, true);
            else
                toast(response.message);
        } catch (const std::exception &error) {
            handleError(error);
        }
    }
    // The outcome is reported before this test, so it is reported even when the tile was closed
    // during the request. Everything below touches members and needs the tile alive.
    if (!self)
        co_return;
    m_scanning = false;
    m_scan->setText(QStringLiteral("Scan"));
    // No status test is needed here: the guard at the top has passed, and this method doesn't
    // change the tile's own copy of the stock-take.
    m_scan->setEnabled(true);
    // Reloads after a refusal or a failure too, and the new generation number discards any status
    // answer still under way.
    loadStatus();
}

// ---- finder ----

ProductBatchSelectorFinderScanWidget::ProductBatchSelectorFinderScanWidget(ReconciliationModel reconciliation,
                                                                           ProductModel product, StoreModel store,
                                                                           QWidget *parent)
    : QWidget(parent)
    , m_reconciliation(std::move(reconciliation))
    , m_product(std::move(product))
    , m_store(std::move(store))
{
    setObjectName(QStringLiteral("ProductBatchSelectorFinderScanWidget"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("finderTabs"));
    // The order of these labels fixes the tab numbers: 0 is in stock, 1 is reserved. The same
    // number indexes m_pages and m_loaded and selects the request in _buildProductBatches, so a
    // change of order must be made in all of them.
    for (const QString &label : {QStringLiteral("In Stock"), QStringLiteral("Reserved")}) {
        auto *scroll = new QScrollArea(m_tabs);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto *page = new QWidget(scroll);
        auto *pageLayout = new QVBoxLayout(page);
        pageLayout->addWidget(new LoadingWidget(page));
        scroll->setWidget(page);
        m_pages.append(page);
        m_tabs->addTab(scroll, label);
    }
    column->addWidget(m_tabs);
    // Both loads start here without waiting for each other, and each fills only its own page. They
    // come after the loop because they look their page up in m_pages.
    _buildProductBatches(0);
    _buildProductBatches(1);
}

// Gives the SKU and serial number pairs that become a batch's tiles. A serial-numbered product
// yields one pair per entry of serialNumberIndexes, with the position in that list passed to
// unitSkuCode. Other products yield at most one pair, whose empty serial number makes the tile use
// its batch layout.
QList<QPair<QString, QString>> ProductBatchSelectorFinderScanWidget::batchSkus(const ProductBatchModel &batch,
                                                                               const ProductModel &product,
                                                                               const StoreModel &store)
{
    QList<QPair<QString, QString>> skus;
    if (product.enableSerialNumber) {
        for (qsizetype i = 0; i < batch.serialNumberIndexes.size(); ++i)
            skus.append({batch.unitSkuCode(store.barcodeSuffix, i).toUpper(), batch.serialNumberIndexes.at(i)});
        return skus;
    }
    // Stock in transfer or already transferred doesn't count as on hand, and absent values count
    // as 0. With 10 remaining, 3 transferring and 2 transferred, 5 are left and the batch gets a
    // pair; with 3 and 7 nothing is left and it gets none.
    const double onHand =
        batch.remainingStock - batch.transferringStock.value_or(0) - batch.transferredStock.value_or(0);
    if (onHand > 0)
        skus.append({batch.skuCode(store.barcodeSuffix).toUpper(), QString()});
    return skus;
}

// Wraps one batch's tiles in a single widget. A batch without SKUs still gives an entry, just an
// empty one.
QWidget *ProductBatchSelectorFinderScanWidget::_buildProductSKUScannerWidget(const ProductBatchModel &batch,
                                                                             bool divideTiles, QWidget *parent)
{
    auto *entry = new QWidget(parent);
    entry->setObjectName(QStringLiteral("batchEntry"));
    auto *column = new QVBoxLayout(entry);
    column->setContentsMargins(0, 0, 0, 0);
    for (const auto &[sku, serialNumber] : batchSkus(batch, m_product, m_store))
        column->addWidget(new ProductBatchReconciliationScanWidget(sku, serialNumber, batch, m_reconciliation,
                                                                   divideTiles, m_product, entry));
    return entry;
}

// Fetches one tab's batches, then replaces whatever its page holds, at first the loading widget,
// with either the failure text or one entry per batch. Exceptions and unsuccessful answers both
// end up in the failure string, so the page is rebuilt in one place.
QCoro::Task<void> ProductBatchSelectorFinderScanWidget::_buildProductBatches(int tab)
{
    QPointer<ProductBatchSelectorFinderScanWidget> self(this);
    QString failure;
    QList<ProductBatchModel> batches;
    try {
        ApiResponse response;
        if (tab == 0)
            response = co_await api::getProductBatchesWithRemainingStock(m_product.id);
        else
            response = co_await api::getProductBatchesInReserve(m_product);
        if (!self)
            co_return;
        if (!response.isSuccess()) {
            failure = response.message;
        } else {
            const Json &data = response.data.get();
            // A successful answer whose data is not an array counts as no batches, not as a
            // failure.
            if (data.is_array()) {
                for (const Json &batch : data)
                    batches.append(ProductBatchModel::fromJson(batch));
            }
        }
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        failure = errorMessage(error);
    }
    QWidget *page = m_pages.at(tab);
    QLayout *layout = page->layout();
    // takeAt hands over only the layout item, while the widget still belongs to the page, so both
    // are deleted. An item without a widget, such as a stretch, gives null, which delete accepts.
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (!failure.isEmpty()) {
        auto *text = new QLabel(failure, page);
        text->setObjectName(QStringLiteral("finderFailure"));
        text->setAlignment(Qt::AlignCenter);
        layout->addWidget(text);
    } else {
        for (const ProductBatchModel &batch : batches)
            layout->addWidget(_buildProductSKUScannerWidget(batch, tab == 1, page));
        // The stretch takes the spare height and keeps a few entries at the top. The cast holds
        // because the constructor gives each page a QVBoxLayout.
        static_cast<QVBoxLayout *>(layout)->addStretch(1);
    }
    // Set after a failure as well: it says that the load has ended, not that batches are shown.
    m_loaded[tab] = true;
}

// The search is recursive, which it must be because the tiles sit inside the batch entries and not
// directly on the page. Until the tab has loaded the list is empty.
QList<ProductBatchReconciliationScanWidget *> ProductBatchSelectorFinderScanWidget::tiles(int tab) const
{
    return m_pages.at(tab)->findChildren<ProductBatchReconciliationScanWidget *>();
}

bool ProductBatchSelectorFinderScanWidget::isLoaded(int tab) const
{
    return m_loaded[tab];
}

} // namespace pos
