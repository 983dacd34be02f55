/*
 * Shows a store's lost stock with a search row over a grid and gathers the rows ticked for marking
 * as found. Every change of search writes m_query and ends in build(), which empties the selection
 * and hands the grid the query with two callbacks. The grid reports ticks to selectRows();
 * LostStockSelection keeps them by SKU and their number goes to the counter, which redraws the
 * label. markAsFound() groups the selection by batch and opens the bulk dialog, whose refresh
 * leads back to build().
 */
#include "screen/product_batch/lost_stock.h"

#include "bloc/lost_stock_checkbox_counter.h"
#include "bloc_provider/lost_stock_checkbox_counter.h"
#include "platform/dialog_wait.h"
#include "platform/platform_helpers.h"
#include "provider/authentication.h"
#include "util/api/invoice_api.h"
#include "util/time_zone.h"
#include "util/toast.h"
#include "widget/controls/drop_down_widget.h"
#include "widget/controls/line_icons.h"
#include "widget/pickers/search_alert_dialogs.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoroSignal>

namespace pos {

namespace {

// Label shown and key stored in m_query.searchField. buildSearchInput() compares with "product"
// and "category" to offer a picker, and the other four keys get a text box, so a renamed key must
// be changed there and in pick() too.
const QList<QPair<QString, QString>> kSearchBy{
    {QStringLiteral("Product"), QStringLiteral("product")},
    {QStringLiteral("Barcode / EAN"), QStringLiteral("barcode")},
    {QStringLiteral("Category"), QStringLiteral("category")},
    {QStringLiteral("IMEI / SN"), QStringLiteral("sn")},
    {QStringLiteral("SKU"), QStringLiteral("sku")},
    {QStringLiteral("Old SKU"), QStringLiteral("oldSku")},
};

} // namespace

ProductBatchLostStockScreen::ProductBatchLostStockScreen(StoreModel store, const ScreenContext &context,
                                                         QWidget *parent)
    : QWidget(parent)
    , m_context(&context)
{
    setObjectName(QStringLiteral("ProductBatchLostStockScreen"));
    m_query.store = std::move(store);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("lostStockToolRow"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 8, 12, 8);

    m_markAsFound = new QPushButton(lineIcon(LineIcon::search, Qt::white), QStringLiteral("Mark as Found"), bar);
    m_markAsFound->setObjectName(QStringLiteral("bulkMarkAsFoundButton"));
    connect(m_markAsFound, &QPushButton::clicked, this, [this] {
        if (m_selection.isEmpty()) {
            toast(QStringLiteral("Please select products to mark as found !"));
            return;
        }
        markAsFound();
    });
    row->addWidget(m_markAsFound);
    m_counterLabel = new QLabel(QStringLiteral("0 Selected"), bar);
    m_counterLabel->setObjectName(QStringLiteral("selectionCounter"));
    row->addWidget(m_counterLabel);
    row->addStretch(1);

    m_searchInput = new QWidget(bar);
    m_searchRow = new QHBoxLayout(m_searchInput);
    m_searchRow->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_searchInput);

    m_searchBy = makeChoiceBox(QStringLiteral("searchBy"), kSearchBy, m_query.searchField);
    // activated fires only on a choice by the user, so setting the box from code does not reset
    // the search.
    connect(m_searchBy, &QComboBox::activated, this, [this](int index) {
        const QString key = m_searchBy->itemData(index).toString();
        if (key.isEmpty())
            return;
        m_query.searchField = key;
        // The old text or id means nothing under another field, so the query and the chosen
        // product or category go with it.
        m_query.query.clear();
        m_product.reset();
        m_category.reset();
        buildSearchInput();
        build();
    });
    row->addWidget(new DropDownWidget(m_searchBy));

    m_download = new QPushButton(style()->standardIcon(QStyle::SP_ArrowDown), QString(), bar);
    m_download->setObjectName(QStringLiteral("downloadReport"));
    m_download->setToolTip(QStringLiteral("Download Report"));
    connect(m_download, &QPushButton::clicked, this, [this] {
        // The report follows the current search, not the ticked rows.
        api::downloadLostStockByStore(m_query.query, m_query.searchField, m_query.store, currentTimeZoneName());
    });
    row->addWidget(m_download);
    column->addWidget(bar);

    m_grid = new ProductBatchLostStockDataGridScreen(*m_context, this);
    column->addWidget(m_grid, 1);
    buildSearchInput();
    // Last, because build() uses the grid, the label and the button made above.
    build();
}

void ProductBatchLostStockScreen::build()
{
    if (!m_counter) {
        // An enclosing provider is shared if there is one; otherwise this screen makes its own,
        // which of(this) must then find.
        if (LostStockCheckboxCounterProvider::nearest(this) == nullptr)
            new LostStockCheckboxCounterProvider(this);
        m_counter = &LostStockCheckboxCounterProvider::of(this);
    }
    // build() runs again on each edit of the search text, so the flag keeps it to one
    // subscription; without it each count would be drawn many times over.
    if (!m_counterFollowed) {
        m_counterFollowed = true;
        QPointer<ProductBatchLostStockScreen> self(this);
        m_counter->counter()
            .subscribe(this,
                       [self](const int &count) {
                           if (!self)
                               return;
                           self->m_counterLabel->setText(QString::number(count) + QStringLiteral(" Selected"));
                           const QColor colour = count > 0 ? getPrimaryColor() : QColor(0x9E, 0x9E, 0x9E);
                           self->m_markAsFound->setProperty("ticked", count > 0);
                           self->m_markAsFound->setStyleSheet(
                               QStringLiteral("QPushButton { background:%1; color:white; border-radius:4px;"
                                              " padding:6px 12px; }")
                                   .arg(colour.name()));
                       })
            .release();
    }
    m_counter->changeCounter(0);
    // A new query may no longer show the ticked rows, so the ticks are dropped along with the
    // count; otherwise rows out of sight could be marked as found.
    m_selection.clear();
    QPointer<ProductBatchLostStockScreen> self(this);
    // The callbacks hold a guarded pointer, so a late call from the grid after the screen has gone
    // does nothing.
    m_grid->build(
        m_query,
        [self] {
            if (self)
                self->refresh();
        },
        [self](const QList<LostStockSelectionEntry> &ticked, const QStringList &unticked) {
            if (self)
                self->selectRows(ticked, unticked);
        },
        m_counter);
}

void ProductBatchLostStockScreen::buildSearchInput()
{
    // takeAt() hands over the layout item, but deleting that leaves its widget alive, so both are
    // deleted.
    while (QLayoutItem *item = m_searchRow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Reset since their widgets have just been deleted. At most one is set again below; with a
    // chip both stay null.
    m_searchBox = nullptr;
    m_pickerButton = nullptr;
    const QString &key = m_query.searchField;
    if (key == QLatin1String("product") || key == QLatin1String("category")) {
        const bool product = key == QLatin1String("product");
        const bool chosen = product ? m_product.has_value() : m_category.has_value();
        if (!chosen) {
            m_pickerButton = new QPushButton(
                product ? QStringLiteral("Select Product") : QStringLiteral("Select Category"), m_searchInput);
            m_pickerButton->setObjectName(QStringLiteral("pickerButton"));
            connect(m_pickerButton, &QPushButton::clicked, this, [this] { pick(); });
            m_searchRow->addWidget(m_pickerButton);
            return;
        }
        auto *chip = new QWidget(m_searchInput);
        chip->setObjectName(QStringLiteral("chosenChip"));
        chip->setStyleSheet(QStringLiteral("#chosenChip { background:#E3F2FD; border-radius:14px; }"));
        auto *chipRow = new QHBoxLayout(chip);
        chipRow->setContentsMargins(10, 2, 4, 2);
        chipRow->addWidget(new QLabel(product ? m_product->name : m_category->name, chip));
        auto *remove = new QToolButton(chip);
        remove->setObjectName(QStringLiteral("removeChip"));
        remove->setText(QStringLiteral("✕"));
        remove->setAutoRaise(true);
        connect(remove, &QToolButton::clicked, this, [this] {
            m_product.reset();
            m_category.reset();
            m_query.query.clear();
            buildSearchInput();
            build();
        });
        chipRow->addWidget(remove);
        m_searchRow->addWidget(chip);
        return;
    }
    m_searchBox = new QLineEdit(m_searchInput);
    m_searchBox->setObjectName(QStringLiteral("lostStockSearch"));
    m_searchBox->setFixedHeight(40);
    // A fifth of the window but at least 160: 1500 wide gives 300, while 700 gives 140 and so 160.
    m_searchBox->setFixedWidth(qMax(160, window()->width() / 5));
    m_searchBox->addAction(lineIcon(LineIcon::search, QColor(0x61, 0x61, 0x61)), QLineEdit::TrailingPosition);
    connect(m_searchBox, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_query.query = text;
        build();
    });
    m_searchRow->addWidget(m_searchBox);
}

QCoro::Task<void> ProductBatchLostStockScreen::pick()
{
    QPointer<ProductBatchLostStockScreen> self(this);
    // Copied so that the store stays valid across the wait, even if the screen is destroyed while
    // the picker is open.
    const StoreModel store = m_query.store;
    try {
        if (m_query.searchField == QLatin1String("product")) {
            const QString status = QStringLiteral("lostStock");
            const std::optional<ProductModel> product = co_await ProductSearchAlertDialog::pick(this, store, status);
            // An empty result leaves the search as it was.
            if (self && product)
                self->chooseProduct(*product);
        } else {
            const std::optional<CategoryModel> category = co_await CategorySearchAlertDialog::pick(this, store);
            if (self && category)
                self->chooseCategory(*category);
        }
    } catch (const std::exception &error) {
        handleError(error);
    }
}

void ProductBatchLostStockScreen::chooseProduct(const ProductModel &product)
{
    // Set before buildSearchInput(), which shows the name on a chip when m_product has a value and
    // the picker button when not. The grid searches by the id, not the name.
    m_product = product;
    m_query.query = product.id;
    buildSearchInput();
    build();
}

void ProductBatchLostStockScreen::chooseCategory(const CategoryModel &category)
{
    m_category = category;
    m_query.query = category.id;
    buildSearchInput();
    build();
}

void ProductBatchLostStockScreen::publishCount()
{
    // The counter is null until the first build().
    if (m_counter)
        m_counter->changeCounter(static_cast<int>(m_selection.size()));
}

void LostStockSelection::set(const LostStockSelectionEntry &entry, bool selected)
{
    if (selected)
        m_entries.insert(entry.sku, entry);
    else
        m_entries.remove(entry.sku);
}

// Ticks go in before unticks come out, so a SKU in both lists ends unticked. Holding A and B, with
// C ticked and A unticked, leaves B and C. Entries without a SKU are skipped, as they would all
// share the one empty key.
void LostStockSelection::apply(const QList<LostStockSelectionEntry> &ticked, const QStringList &unticked)
{
    m_entries.reserve(m_entries.size() + ticked.size());
    for (const LostStockSelectionEntry &entry : ticked) {
        if (!entry.sku.isEmpty())
            m_entries.insert(entry.sku, entry);
    }
    if (unticked.isEmpty())
        return;
    // Kept in one pass: removing key by key moves every later entry each time.
    const QSet<QString> gone(unticked.cbegin(), unticked.cend());
    OrderedMap<QString, LostStockSelectionEntry> kept;
    kept.reserve(m_entries.size());
    for (const auto &[sku, entry] : m_entries) {
        if (!gone.contains(sku))
            kept.insert(sku, entry);
    }
    m_entries = std::move(kept);
}

// Turns the ticked SKUs into one entry per batch. Rows s1 (batch 7, number a), s2 (batch 9, no
// number) and s3 (batch 7, number b) give 7 with a and b, and 9 with an empty list, which
// markAll() takes as that batch's whole lost stock.
LostBatchMap LostStockSelection::createProductBatchMap() const
{
    LostBatchMap batches;
    for (const auto &[sku, entry] : m_entries) {
        const ProductBatchModel &batch = entry.batch();
        LostBatchEntry *held = batches.find(batch.id);
        if (!held) {
            batches.insert(batch.id, LostBatchEntry{batch, {}});
            held = batches.find(batch.id);
        }
        if (entry.serialNumber && !entry.serialNumber->isEmpty())
            held->serialNumbers.append(*entry.serialNumber);
    }
    return batches;
}

void ProductBatchLostStockScreen::selectSku(const QString &sku, const std::optional<QString> &serialNumber,
                                            const ProductBatchModel &productBatch, bool selected)
{
    // The batch is copied into shared storage, so the entry does not depend on the caller's
    // object.
    m_selection.set(LostStockSelectionEntry{sku, serialNumber, std::make_shared<const ProductBatchModel>(productBatch)},
                    selected);
    publishCount();
}

void ProductBatchLostStockScreen::selectRows(const QList<LostStockSelectionEntry> &ticked, const QStringList &unticked)
{
    // One change of the grid's ticks, counted once.
    m_selection.apply(ticked, unticked);
    publishCount();
}

void ProductBatchLostStockScreen::refresh()
{
    build();
}

LostBatchMap ProductBatchLostStockScreen::createProductBatchMap() const
{
    return m_selection.createProductBatchMap();
}

QCoro::Task<void> ProductBatchLostStockScreen::markAsFound()
{
    // Marking found is an administrator's task: a till linked to this computer is refused.
    if (m_context->session && m_context->session->terminal()) {
        toast(QStringLiteral("Please login from admin panel to mark as found !"));
        co_return;
    }
    QPointer<ProductBatchLostStockScreen> self(this);
    // The dialog gets its own map and count, so the refresh that clears m_selection at the end of
    // the run does not disturb it.
    auto *dialog = new MarkAsFoundInBulkProductBatchAlertDialog(
        createProductBatchMap(),
        [self] {
            if (self)
                self->refresh();
        },
        static_cast<int>(m_selection.size()), this);
    m_bulkDialog = dialog;
    // The dialog is a child of this screen and may be destroyed with it during the wait, so it is
    // reached through a guarded pointer.
    QPointer<MarkAsFoundInBulkProductBatchAlertDialog> guarded(dialog);
    co_await openDialogAndWait(dialog);
    // deleteLater() waits for the event loop, so markAll(), which closes the dialog itself, can
    // finish its last steps first.
    if (guarded)
        guarded->deleteLater();
}

} // namespace pos
