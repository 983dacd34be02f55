/*
 * Runs a two-pane product picker: the left pane lists the matches for the search text, the right
 * one shows the scan widget of the picked product or a prompt. Each change of the text starts a
 * request, and a tapped row hands its product to select, which rebuilds the right pane through
 * showSelection. Both coroutines take a number from a counter before they wait and give up if the
 * counter has moved on meanwhile. So a late answer or an overtaken tap cannot replace newer
 * content.
 */
#include "screen/reconciliation/alert/search_product_alert_dialog.h"

#include "platform/platform_helpers.h"
#include "route/navigator.h"
#include "screen/reconciliation/widget/product_reconciliation_scan_widget.h"
#include "util/api/product_api.h"
#include "util/toast.h"
#include "widget/busy_indicator.h"
#include "widget/controls/line_icons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

#include <QCoroTimer>

#include "model/json.h"

#include <chrono>

namespace pos {

SearchProductAlertDialog::SearchProductAlertDialog(ReconciliationModel reconciliation, StoreModel store,
                                                   QWidget *parent)
    : QWidget(parent)
    , m_reconciliation(std::move(reconciliation))
    , m_store(std::move(store))
{
    setObjectName(QStringLiteral("SearchProductAlertDialog"));
    setAutoFillBackground(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("searchProductBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(
        QStringLiteral("#searchProductBar { background: %1; } QLabel { color: white; }").arg(getPrimaryColor().name()));
    auto *barRow = new QHBoxLayout(bar);
    auto *back = new QPushButton(bar);
    back->setObjectName(QStringLiteral("backButton"));
    back->setFlat(true);
    back->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    connect(back, &QPushButton::clicked, this, [this] { Navigator::closeScreen(this); });
    barRow->addWidget(back);
    m_title = new QLabel(QStringLiteral("Select Product"), bar);
    m_title->setObjectName(QStringLiteral("searchProductTitle"));
    QFont bold = m_title->font();
    bold.setBold(true);
    bold.setPixelSize(18);
    m_title->setFont(bold);
    barRow->addWidget(m_title, 1);
    column->addWidget(bar);

    auto *panes = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("productSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search"));
    m_search->setMinimumHeight(40);
    m_search->addAction(lineIcon(LineIcon::search, QColor(0x61, 0x61, 0x61)), QLineEdit::TrailingPosition);
    // textChanged also fires for text set by code, so filling the field through searchField()
    // searches as well. The query is kept in a member because the search reads it from there.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_query = text;
        _buildProductBatchSearchData();
    });
    left->addWidget(m_search);
    // The search picks these pages by number, so the order of the addWidget calls matters: 0 is
    // the busy indicator, 1 the failure text, 2 the list.
    m_results = new QStackedWidget(this);
    auto *waiting = new QWidget(m_results);
    auto *waitingColumn = new QVBoxLayout(waiting);
    waitingColumn->addWidget(new BusyIndicator(32, getPrimaryColor(), waiting), 0, Qt::AlignCenter);
    m_results->addWidget(waiting);
    m_resultText = new QLabel(m_results);
    m_resultText->setObjectName(QStringLiteral("searchFailure"));
    m_resultText->setAlignment(Qt::AlignCenter);
    m_resultText->setWordWrap(true);
    m_results->addWidget(m_resultText);
    auto *scroll = new QScrollArea(m_results);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_list = new QWidget(scroll);
    m_listLayout = new QVBoxLayout(m_list);
    scroll->setWidget(m_list);
    m_results->addWidget(scroll);
    left->addWidget(m_results, 1);
    panes->addLayout(left, 4);

    m_right = new QWidget(this);
    m_right->setObjectName(QStringLiteral("finderPane"));
    m_rightLayout = new QVBoxLayout(m_right);
    panes->addWidget(m_right, 6);
    column->addLayout(panes, 1);

    // Both calls come last because they use the widgets built above: the first fills the right
    // pane and the title, the second switches the result pages. With m_query still empty, the
    // second loads the unfiltered list on opening.
    showSelection();
    _buildProductBatchSearchData();
}

QList<QWidget *> SearchProductAlertDialog::productRows() const
{
    QList<QWidget *> rows;
    // Rows are direct children of m_list, created in display order, and the type leaves out the
    // dividers between them. Old rows are deleted only when a new list arrives, so during a search
    // or after a failed one this still returns the previous rows.
    for (auto *row : m_list->findChildren<ProductReconciliationScanWidget *>(Qt::FindDirectChildrenOnly))
        rows.append(row);
    return rows;
}

QCoro::Task<void> SearchProductAlertDialog::_buildProductBatchSearchData()
{
    QPointer<SearchProductAlertDialog> self(this);
    // The constructor's search is number 1. Typing "a" and then "ab" starts 2 and 3; when the
    // answer to 2 arrives, m_generation is 3 and it is dropped, in whichever order the two arrive.
    const quint64 generation = ++m_generation;
    m_results->setCurrentIndex(0);
    QString failure;
    QList<ProductModel> products;
    try {
        const ApiResponse response = co_await api::getProduct(0, m_query, m_store.id);
        // `self` must be tested first: m_generation is a member and cannot be read once the dialog
        // is gone.
        if (!self || generation != m_generation)
            co_return;
        if (response.isSuccess())
            products = ProductsModel::fromValue(response.data).products;
        else
            failure = response.message;
    } catch (const std::exception &error) {
        // An overtaken search must not show its error over the newer one's results either.
        if (!self || generation != m_generation)
            co_return;
        failure = errorMessage(error);
    }
    if (!failure.isEmpty()) {
        m_resultText->setText(failure);
        m_results->setCurrentIndex(1);
        co_return;
    }
    // takeAt hands over the layout item but does not delete its widget, so both are deleted here.
    // The closing stretch has no widget, and deleting null does nothing.
    while (QLayoutItem *item = m_listLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (qsizetype i = 0; i < products.size(); ++i) {
        // Dividers go only between rows: three products give three rows and two dividers.
        if (i > 0) {
            auto *divider = new QFrame(m_list);
            divider->setFrameShape(QFrame::HLine);
            divider->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
            m_listLayout->addWidget(divider);
        }
        m_listLayout->addWidget(new ProductReconciliationScanWidget(
            products.at(i),
            [self](const ProductModel &product) {
                if (self)
                    self->select(product);
            },
            m_list));
    }
    // Takes up the spare height, so that a short list stays at the top.
    m_listLayout->addStretch(1);
    m_results->setCurrentIndex(2);
}

// The product is taken by value because it is used after the wait, when a new search may already
// have deleted the row it came from.
QCoro::Task<void> SearchProductAlertDialog::select(ProductModel product)
{
    QPointer<SearchProductAlertDialog> self(this);
    // The finder is made afresh, so its lists are fetched again, also for the product already shown.
    const quint64 selection = ++m_selection;
    m_selected.reset();
    showSelection();
    // During this second the right pane shows the prompt. Tapping A and then B within it leaves A
    // with selection 1 against a counter of 2, so only B's finder is built.
    co_await QCoro::sleepFor(std::chrono::seconds(1));
    if (!self || selection != m_selection)
        co_return;
    m_selected = product;
    showSelection();
}

void SearchProductAlertDialog::showSelection()
{
    // Deletes the previous prompt or finder, so pointers to the old finder are invalid after this
    // call.
    while (QLayoutItem *item = m_rightLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The finder was deleted with its layout item just above; without this reset finder() would
    // return a dangling pointer whenever nothing is selected.
    m_finder = nullptr;
    if (!m_selected) {
        m_title->setText(QStringLiteral("Select Product"));
        auto *none = new QLabel(QStringLiteral("Please select a product !"), m_right);
        none->setObjectName(QStringLiteral("noProductText"));
        none->setAlignment(Qt::AlignCenter);
        m_rightLayout->addWidget(none);
        return;
    }
    m_title->setText(m_selected->name);
    m_finder = new ProductBatchSelectorFinderScanWidget(m_reconciliation, *m_selected, m_store, m_right);
    m_rightLayout->addWidget(m_finder);
}

} // namespace pos
