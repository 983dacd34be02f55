/*
 * Shows the batches of one product: tabs and a search box on the left, the chosen batch on the
 * right. A row click updates m_selection, and selectionChanged then fetches the batch again and
 * draws a new details pane from the reply. The batch's history follows in a second call and is
 * written into the slots the pane left for it. Network calls are coroutines; those that touch the
 * viewer after a wait first check a QPointer to it. Request counters drop search and details
 * replies that a newer request has overtaken.
 */
#include "widget/batch_selector_alert_dialog_for_print_barcode/batch_selector_alert_dialog_for_print_barcode.h"

#include "model/condition_names.h"

#include "model/json.h"
#include "model/product_insight.h"
#include "model/whole_number.h"
#include "platform/platform_helpers.h"
#include "print/product_labels.h"
#include "provider/authentication.h"
#include "route/loading_widget.h"
#include "route/navigator.h"
#include "route/pages/product_batch_pages.h"
#include "route/pages/transaction_logs_pages.h"
#include "util/api/api_core.h"
#include "util/api/product_api.h"
#include "util/clock.h"
#include "util/helper.h"
#include "util/money.h"
#include "util/string_extensions.h"
#include "util/toast.h"
#include "widget/batch_selector_alert_dialog_for_print_barcode/edit_product_batch_screen.h"
#include "widget/controls/image_picking.h"
#include "widget/controls/line_icons.h"
#include "widget/controls/page_top_bar.h"
#include "widget/drawer/custome_expansion_tile.h"
#include "widget/tiles/margin_bar_widget.h"
#include "widget/timeline_history/timeline_history_widget.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "util/logging.h"
#include <cmath>

// Exceptions from fetching a sold line's batch, from opening the variant editor and from loading
// the insights are reported under this category only; the page itself shows nothing for them.
Q_LOGGING_CATEGORY(lcBatchViewer, "pos.catalogue.batchviewer")

namespace pos {

namespace {

// A page of another module pushed full-size over the viewer, under a bar whose arrow closes it: the page itself is
// made to sit inside the administration home, which gives it its way back there.
QWidget *withBackBar(const QString &title, QWidget *page)
{
    // The holder has no parent here: the caller passes it to Navigator::openScreen. The page is a
    // child of the holder, so deleting the holder deletes both.
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("pushedPage"));
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new PageTopBar(title, holder, PageTopBar::Leading::back, holder));
    page->setParent(holder);
    column->addWidget(page, 1);
    return holder;
}

// Blue leaves the switch and shares the final return, so a value outside the enumerators is drawn
// blue too. Without a default label, a compiler can warn when a new tone has no case here.
QString colourOf(SerialTone tone)
{
    switch (tone) {
    case SerialTone::purple:
        return QStringLiteral("#8e24aa");
    case SerialTone::red:
        return QStringLiteral("#d32f2f");
    case SerialTone::blue:
        break;
    }
    return QStringLiteral("#1565c0");
}

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color:#e0e0e0;"));
    return line;
}

// The default colour is also searched for by its text: showAge in quickInsights replaces #212121
// in the chip's style sheet to turn an old stock's age red. A change of the default here needs the
// same change there.
QLabel *chip(const QString &text, QWidget *parent, const QString &colour = QStringLiteral("#212121"))
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(
        QStringLiteral("QLabel{color:%1;background:#eeeeee;border-radius:10px;padding:2px 8px;}").arg(colour));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// With no colour given the label gets no style sheet and keeps the text colour it inherits.
QLabel *line(const QString &text, QWidget *parent, const QString &colour = QString())
{
    auto *label = new QLabel(text, parent);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (!colour.isEmpty())
        label->setStyleSheet(QStringLiteral("color:%1;").arg(colour));
    return label;
}

QString rounded(double value)
{
    return QString::number(roundedOf(value));
}

// The batch's name and condition in 18 points over its description.
QVBoxLayout *batchTitles(const ProductBatchModel &batch, QWidget *pane)
{
    // The layout is returned without an owner and the caller must add it to a layout of its own.
    // The labels are children of the pane from the start. A batch without a description still gets
    // its second label, with no text.
    auto *titles = new QVBoxLayout;
    auto *title = line(batch.name + QStringLiteral(" (") + conditionName(batch.condition) + QStringLiteral(")"), pane);
    title->setObjectName(QStringLiteral("batchTitle"));
    QFont big = title->font();
    big.setPointSize(18);
    title->setFont(big);
    titles->addWidget(title);
    titles->addWidget(line(batch.description.value_or(QString()), pane));
    return titles;
}

// One row of a list: title over subtitle, highlighted when it is the selected row.
QPushButton *listRow(const BatchViewerRow &row, bool highlighted, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(row.title + QLatin1Char('\n') + row.subtitle, parent);
    button->setObjectName(name);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    // The highlight is fixed in the style sheet when the row is made. A change of selection
    // therefore becomes visible only when the list is built again, which the search and lost lists
    // do after a row is clicked.
    button->setStyleSheet(QStringLiteral("QPushButton{text-align:left;padding:6px 12px;border:none;%1}")
                              .arg(highlighted ? QStringLiteral("background:rgba(128,128,128,0.2);") : QString()));
    return button;
}

// Handles lists whose items are widgets placed directly in the layout, which is what the callers
// here add. A nested layout would lose its item but leave its widgets on the screen.
void clearList(QVBoxLayout *list)
{
    while (QLayoutItem *item = list->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Deleted later (a row's own click may have asked for the new list); until then it is neither shown
            // nor found by its row's name, which the new row now carries.
            widget->hide();
            widget->setObjectName(QString());
            widget->deleteLater();
        }
        // takeAt hands the item over to the caller, and deleting a widget's layout item does not
        // delete the widget, so the two are disposed of separately.
        delete item;
    }
}

// Where a pane shows something built from its batch's history: a busy indicator until the history comes, the
// failure's text if it does not, else what `build` makes of it. Filled again when the viewer hears the reply.
class HistorySlot : public QWidget
{
public:
    using Build = std::function<QWidget *(const ProductBatchTimeLineHistoryModel &history, QWidget *parent)>;

    // The layout must exist before fill, which works through layout(). Filling at once means that
    // a slot made after the reply, in a redrawn pane or a serial tile opened late, shows the
    // history without waiting for another signal. The object name is the one historyArrived
    // searches for.
    HistorySlot(std::shared_ptr<const BatchPaneHistory> history, Build build, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_history(std::move(history))
        , m_build(std::move(build))
    {
        setObjectName(QStringLiteral("historySlot"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        fill();
    }

    // Meant for comparing addresses: historyArrived uses it to tell the slots of the current fetch
    // from those of another one.
    const BatchPaneHistory *history() const { return m_history.get(); }

    // May be called repeatedly: it empties the slot, then picks one of three states. A history
    // wins over a failure, and neither of them means the reply is still awaited.
    void fill()
    {
        // Deletes at once, unlike clearList. Here that is possible because fill runs from the
        // constructor and from historyArrived, not from a click inside the content being deleted.
        while (QLayoutItem *item = layout()->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        QWidget *content = nullptr;
        if (m_history->history) {
            content = m_build(*m_history->history, this);
        } else if (m_history->failure) {
            auto *failure = new QLabel(*m_history->failure, this);
            failure->setObjectName(QStringLiteral("timelineFailure"));
            failure->setWordWrap(true);
            content = failure;
        } else {
            content = new LoadingWidget(this);
        }
        layout()->addWidget(content);
    }

private:
    // Shared with the viewer, so the slot's history stays alive even after m_paneHistory has moved
    // on to a newer fetch. The slot only reads it; refreshDetails writes it.
    std::shared_ptr<const BatchPaneHistory> m_history;
    Build m_build;
};

} // namespace

// Only the address of the services is kept, so the context must outlive the viewer. The order of
// the body matters: the panes are built first, then the loads that fill them are started, and the
// initial search comes last because it needs the list widgets.
BatchSelectorAlertDialogForPrintBarcode::BatchSelectorAlertDialogForPrintBarcode(
    const ScreenContext &services, ProductModel product, StoreModel store, std::optional<TerminalModel> terminal,
    QString initialSearchText, std::optional<StaffModel> staff, QWidget *parent)
    : QWidget(parent)
    , m_services(&services)
    , m_product(std::move(product))
    , m_store(std::move(store))
    , m_terminal(std::move(terminal))
    , m_staff(std::move(staff))
{
    setObjectName(QStringLiteral("batchViewer"));
    setAutoFillBackground(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *bar = new PageTopBar(m_product.name + QStringLiteral(" - Product Batch"), this);
    m_editVariant = new QPushButton(QStringLiteral("Edit Variant"), bar);
    m_editVariant->setObjectName(QStringLiteral("editVariant"));
    // Stays hidden until selectionChanged finds a selection, since the editor needs a batch id to
    // open with.
    m_editVariant->setVisible(false);
    connect(m_editVariant, &QPushButton::clicked, this, [this] { editVariant(); });
    bar->addTrailing(m_editVariant);
    column->addWidget(bar);

    auto *panes = new QHBoxLayout;
    panes->setSpacing(0);
    // The list and the details share the width 44 to 100. At 1441 pixels the rule takes 1 and the
    // other 1440 are split into 440 and 1000, as far as the minimum sizes allow.
    panes->addWidget(buildListPane(), 44);
    auto *rule = new QFrame(this);
    rule->setFrameShape(QFrame::VLine);
    rule->setFixedWidth(1);
    rule->setStyleSheet(QStringLiteral("background:black;color:black;"));
    panes->addWidget(rule);
    m_detailsScroll = new QScrollArea(this);
    m_detailsScroll->setObjectName(QStringLiteral("detailsPane"));
    m_detailsScroll->setWidgetResizable(true);
    m_detailsScroll->setFrameShape(QFrame::NoFrame);
    panes->addWidget(m_detailsScroll, 100);
    column->addLayout(panes, 1);
    // Puts up the placeholder for an empty selection. It needs m_detailsScroll, so it comes after
    // the scroll area has been made.
    setDetails(nullptr);

    // The sender belongs to the viewer and not to a pane: panes are deleted on each redraw, and a
    // note being sent must not lose its sender with them.
    m_noteSender = new TimelineNoteSender(*m_services, this);
    connect(m_noteSender, &TimelineNoteSender::noteAdded, this,
            &BatchSelectorAlertDialogForPrintBarcode::onNoteSuccessUpdate);

    initConditionDataFromAPI();
    // Setting the text emits textChanged, which is already connected, so a search handed in from
    // outside takes the same path through searchChanged as a typed one.
    if (!initialSearchText.isEmpty())
        m_search->setText(initialSearchText);
}

// Nothing here cancels calls still under way. The coroutines that go on to touch the viewer find
// their QPointer null after the wait and stop.
BatchSelectorAlertDialogForPrintBarcode::~BatchSelectorAlertDialogForPrintBarcode() = default;

// The context may bring its own clock. Without one the application's clock is used. The stock age
// is reckoned from this time.
qint64 BatchSelectorAlertDialogForPrintBarcode::now() const
{
    return m_services->nowMs ? m_services->nowMs() : Clock::nowMs();
}

// Builds the search box over a stack of two pages, the search results and the tabs, and starts the
// loads of the sold and lost tabs. The condition tabs are filled later by loadConditions.
QWidget *BatchSelectorAlertDialogForPrintBarcode::buildListPane()
{
    auto *pane = new QWidget(this);
    pane->setObjectName(QStringLiteral("listPane"));
    auto *column = new QVBoxLayout(pane);
    column->setContentsMargins(8, 8, 8, 8);
    m_search = new QLineEdit(pane);
    m_search->setObjectName(QStringLiteral("batchSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search ...."));
    m_search->setClearButtonEnabled(true);
    connect(m_search, &QLineEdit::textChanged, this, &BatchSelectorAlertDialogForPrintBarcode::searchChanged);
    column->addWidget(m_search);

    m_listStack = new QStackedWidget(pane);
    auto *resultsScroll = new QScrollArea(m_listStack);
    resultsScroll->setObjectName(QStringLiteral("searchResults"));
    resultsScroll->setWidgetResizable(true);
    resultsScroll->setFrameShape(QFrame::NoFrame);
    auto *results = new QWidget;
    m_searchList = new QVBoxLayout(results);
    m_searchList->setAlignment(Qt::AlignTop);
    resultsScroll->setWidget(results);
    // The results must be the first page added: searchChanged brings them up as index 0.
    m_listStack->addWidget(resultsScroll);

    m_tabs = new QTabWidget(m_listStack);
    m_tabs->setObjectName(QStringLiteral("batchTabs"));
    m_tabs->setUsesScrollButtons(true);
    for (const BatchViewerTab &tab : batchViewerTabs(terminalMode())) {
        auto *scroll = new QScrollArea(m_tabs);
        scroll->setObjectName(QStringLiteral("tab:") + tab.key);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto *content = new QWidget;
        auto *list = new QVBoxLayout(content);
        list->setAlignment(Qt::AlignTop);
        // Each tab shows a busy indicator until its loader clears the list and puts rows or a
        // message there.
        list->addWidget(new LoadingWidget(content));
        scroll->setWidget(content);
        // The loaders find their list by key, so the keys have to match the strings used there:
        // inStock, reserve, buyback, sold and lost.
        m_tabLists.insert(tab.key, list);
        m_tabs->addTab(scroll, tab.label);
    }
    m_listStack->addWidget(m_tabs);
    // The results page was added first and would otherwise be the one showing.
    m_listStack->setCurrentWidget(m_tabs);
    column->addWidget(m_listStack, 1);

    // Both calls start at once and neither waits for the other. In terminal mode they are not made
    // at all. They have to follow the loop above, because each looks its list up in m_tabLists
    // when it starts.
    if (!terminalMode()) {
        buildProductBatchesSold();
        buildInStockProductBatches();
    }
    return pane;
}

// The returned task is dropped on purpose of nothing waiting for it: a QCoro coroutine starts when
// called and runs on without its task object.
void BatchSelectorAlertDialogForPrintBarcode::initConditionDataFromAPI()
{
    loadConditions();
}

// Asks first which conditions the product is available in, then for the batches of each condition,
// and fills the three condition tabs once at the end. An overall failure is put into the tabs as
// text.
QCoro::Task<void> BatchSelectorAlertDialogForPrintBarcode::loadConditions()
{
    // The pointer lives in the coroutine's own frame, so it can still be read when the viewer has
    // been deleted during a wait. After a co_await no member may be touched before it has been
    // tested.
    QPointer<BatchSelectorAlertDialogForPrintBarcode> self(this);
    try {
        const ApiResponse reply = co_await api::getProductAvailabilityByCondition(m_product);
        if (!self)
            co_return;
        if (!reply.isSuccess()) {
            // No endless wait: the tabs say why they are empty.
            m_availabilityFailure = api::failureText(reply);
            buildProductConditionSelector();
            co_return;
        }
        // Kept in a local list while the batches are fetched. m_availability is set only after the
        // loop, so the tabs are never built from a half-finished load, and the loop runs over a
        // list that nobody else can change between two waits.
        const QList<ProductAvailabilityByConditionModel> sorted =
            sortedAvailability(ProductAvailabilityByConditionModel::listFromJson(reply.data.get()));
        // One condition after another, each after the previous reply.
        for (const ProductAvailabilityByConditionModel &entry : sorted) {
            // A failure is confined to its condition: the exception is logged and the loop goes
            // on. With conditions A, B and C and a failing B, the batches of A and C are stored
            // and B has no entry in m_batchesByCondition.
            try {
                const ApiResponse batches = co_await api::getProductBatchByCondition(entry.condition, m_product.id);
                if (!self)
                    co_return;
                if (batches.isSuccess())
                    m_batchesByCondition.insert(entry.condition,
                                                ProductBatchByConditionModel::listFromJson(batches.data.get()));
            } catch (const std::exception &error) {
                if (!self)
                    co_return;
                posDebug(lcBatchViewer) << "batches of condition" << entry.condition << "failed:" << error.what();
            }
        }
        // The list and the flag are set before the tabs are built, because
        // buildProductConditionSelector decides by the flag whether there is anything to show.
        m_availability = sorted;
        m_conditionsLoaded = true;
        buildProductConditionSelector();
    } catch (const std::exception &error) {
        posDebug(lcBatchViewer) << "conditions failed:" << error.what();
        // With the viewer gone the failure is only logged. Otherwise m_conditionsLoaded stays
        // false, and that together with the text makes the tabs show the failure instead of the
        // busy indicator.
        if (self) {
            m_availabilityFailure = QString::fromUtf8(error.what());
            buildProductConditionSelector();
        }
    }
}

// Replaces everything in the list by one centred text. The list must already be installed on a
// widget, since the label takes that widget as its parent.
void BatchSelectorAlertDialogForPrintBarcode::showListMessage(QVBoxLayout *list, const QString &text)
{
    clearList(list);
    auto *label = new QLabel(text, list->parentWidget());
    label->setObjectName(QStringLiteral("listMessage"));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    list->addWidget(label);
}

// Gives each condition tab one of four states: still loading (left as it is), the failure's text,
// a message that nothing is available, or the groups of batches.
void BatchSelectorAlertDialogForPrintBarcode::buildProductConditionSelector()
{
    for (const QString &key : {QStringLiteral("inStock"), QStringLiteral("reserve"), QStringLiteral("buyback")}) {
        QVBoxLayout *list = m_tabLists.value(key);
        if (!m_conditionsLoaded) {
            if (!m_availabilityFailure.isEmpty())
                showListMessage(list, m_availabilityFailure);
            continue;
        }
        if (m_availability.isEmpty()) {
            showListMessage(list, QStringLiteral("No items available in inventory"));
            continue;
        }
        buildBatchSelectorForProductConditionDetailView(key, list);
    }
}

// Draws one expandable tile per condition group. A group that carries a message shows only that
// message and has no tile.
void BatchSelectorAlertDialogForPrintBarcode::buildBatchSelectorForProductConditionDetailView(const QString &tabKey,
                                                                                              QVBoxLayout *list)
{
    clearList(list);
    QWidget *holder = list->parentWidget();
    const QList<ConditionGroup> groups = conditionGroups(m_availability, m_batchesByCondition, tabKey, m_store);
    for (const ConditionGroup &group : groups) {
        if (!group.message.isEmpty()) {
            auto *message = new QLabel(group.message, holder);
            message->setObjectName(QStringLiteral("conditionMessage"));
            list->addWidget(message);
            continue;
        }
        auto *add = new QLabel(QStringLiteral("+"), holder);
        // The tile's builder may run after this method has returned, so it holds copies of both
        // lists instead of references into the groups. They are parallel: entries[i] is the batch
        // behind rows[i], and a different order or length would select the wrong batch.
        const QList<ProductBatchByConditionModel> entries = group.entries;
        const QList<BatchViewerRow> rows = group.rows;
        auto *tile = new CustomeExpansionTile(
            tabKey + QLatin1Char(':') + group.title, group.title.toHtmlEscaped(), QString(),
            [this, entries, rows, tabKey](QWidget *parent) {
                QList<QWidget *> widgets;
                for (qsizetype i = 0; i < rows.size(); ++i) {
                    auto *button = listRow(rows[i], false, QStringLiteral("conditionRow:%1").arg(i), parent);
                    const ProductBatchByConditionModel entry = entries[i];
                    // The click hands over its own copy of the entry, and selectionChanged follows
                    // the change of m_selection, because it reads the new selection to fetch the
                    // details.
                    connect(button, &QPushButton::clicked, this, [this, entry] {
                        m_selection.conditionRowTapped(entry);
                        selectionChanged();
                    });
                    widgets << button;
                }
                return widgets;
            },
            add, holder);
        tile->setObjectName(QStringLiteral("conditionGroup"));
        list->addWidget(tile);
    }
}

void BatchSelectorAlertDialogForPrintBarcode::searchChanged(const QString &text)
{
    // The selection takes the text first, since the search started below reads
    // m_selection.searchText and not the argument.
    m_selection.searchChanged(text);
    // Clearing the box raises the request number, so a reply still on its way no longer matches
    // and can neither draw rows nor choose a batch after the tabs are back.
    if (text.isEmpty()) {
        // The tabs come back; the selection stays.
        ++m_searchRequest;
        m_listStack->setCurrentWidget(m_tabs);
        return;
    }
    m_listStack->setCurrentIndex(0);
    buildSearchProductBatchesWithProductFilter();
}

// Only the newest search counts. If "ab" starts request 1 and "abc" request 2, a late reply to
// request 1 finds m_searchRequest at 2 and is dropped, whatever order the replies come in.
QCoro::Task<void> BatchSelectorAlertDialogForPrintBarcode::buildSearchProductBatchesWithProductFilter()
{
    QPointer<BatchSelectorAlertDialogForPrintBarcode> self(this);
    const int request = ++m_searchRequest;
    // The waiting text appears only until a first current reply has come. After that the previous
    // rows stay in place while the next search runs, so the list does not flicker with each key.
    if (!m_searchAnswered)
        showListMessage(m_searchList, QStringLiteral("Please wait ..."));
    try {
        const ApiResponse reply =
            co_await api::getProductBatchesFilteredByProduct(m_product, m_selection.searchText, m_store.id);
        if (!self || request != m_searchRequest)
            co_return;
        m_searchAnswered = true;
        if (!reply.isSuccess()) {
            showListMessage(m_searchList, api::failureText(reply));
            co_return;
        }
        const QList<ProductBatchModel> batches = ProductBatchModel::listFromPage(reply.data.get());
        if (batches.isEmpty()) {
            showListMessage(m_searchList, QStringLiteral("No product batches found for provided search query !"));
            co_return;
        }
        // The selection sees the result before the rows are drawn, because the rows are
        // highlighted by selectedRowIndex. The details are fetched only when it reports that a
        // batch was chosen.
        const bool chosen = m_selection.searchResultArrived(batches);
        showSearchRows(batches);
        if (chosen)
            selectionChanged();
    } catch (const std::exception &error) {
        if (self && request == m_searchRequest)
            showListMessage(m_searchList, QString::fromUtf8(error.what()));
    }
}

// Draws the rows anew on each call, so the highlight follows selectedRowIndex. The rows are named
// by position, counted from 0.
void BatchSelectorAlertDialogForPrintBarcode::showSearchRows(const QList<ProductBatchModel> &batches)
{
    clearList(m_searchList);
    QWidget *holder = m_searchList->parentWidget();
    for (qsizetype i = 0; i < batches.size(); ++i) {
        auto *button = listRow(batchRow(batches[i], m_store), i == m_selection.selectedRowIndex,
                               QStringLiteral("searchRow:%1").arg(i), holder);
        const ProductBatchModel batch = batches[i];
        const int row = int(i);
        // The handler redraws the list its own button stands in. That works because clearList
        // deletes later: the button, and the batch list captured here, last until the handler has
        // returned. The capture lets the redraw do without a new search.
        connect(button, &QPushButton::clicked, this, [this, batch, row, batches] {
            m_selection.searchRowTapped(batch, row);
            showSearchRows(batches);
            selectionChanged();
        });
        m_searchList->addWidget(button);
    }
}

// Fills the sold tab with one row per sale and a button for the full logs below them. A failed
// reply, an exception and an empty result each leave a message in place of the busy indicator.
QCoro::Task<void> BatchSelectorAlertDialogForPrintBarcode::buildProductBatchesSold()
{
    QPointer<BatchSelectorAlertDialogForPrintBarcode> self(this);
    QVBoxLayout *list = m_tabLists.value(QStringLiteral("sold"));
    try {
        const ApiResponse reply = co_await api::getSalesInReserve(m_product.id, m_store.id);
        if (!self)
            co_return;
        if (!reply.isSuccess()) {
            showListMessage(list, api::failureText(reply));
            co_return;
        }
        QList<SaleModel> sales;
        const Json &data = reply.data.get();
        // A reply of another shape, or one without a "sales" array, counts as having no sales and
        // ends in the message below.
        if (data.is_object() && data.contains("sales") && data["sales"].is_array()) {
            for (const Json &sale : data["sales"])
                sales << SaleModel::fromJson(sale);
        }
        if (sales.isEmpty()) {
            showListMessage(list, QStringLiteral("No sold varients found for ") + m_product.name);
            co_return;
        }
        clearList(list);
        QWidget *holder = list->parentWidget();
        for (qsizetype i = 0; i < sales.size(); ++i) {
            auto *button = listRow(soldRow(sales[i], m_store), false, QStringLiteral("soldRow:%1").arg(i), holder);
            // The sale carries only the id of its batch as far as this row needs it; the batch
            // itself is fetched when the row is clicked.
            const QString batchId = sales[i].batchId;
            connect(button, &QPushButton::clicked, this, [this, batchId] { selectSoldLine(batchId); });
            list->addWidget(button);
        }
        auto *all = new QPushButton(QStringLiteral("View All Sales"), holder);
        all->setObjectName(QStringLiteral("viewAllSales"));
        connect(all, &QPushButton::clicked, this, [this] {
            // The store's item-level transaction logs.
            const StorePageFactory *logs = findPage(*m_services, pages::transactionLogsScreen);
            // Nothing opens when the page is not registered, when its factory is empty or when the
            // factory returns no page.
            if (QWidget *page = logs && *logs ? (*logs)(m_store, nullptr) : nullptr)
                Navigator::openScreen(this, withBackBar(QStringLiteral("Transaction Logs"), page));
        });
        list->addWidget(all);
    } catch (const std::exception &error) {
        if (self)
            showListMessage(list, QString::fromUtf8(error.what()));
    }
}

// The id is taken by value, because the coroutine goes on after the click handler that passed it
// has returned.
QCoro::Task<void> BatchSelectorAlertDialogForPrintBarcode::selectSoldLine(QString batchId)
{
    QPointer<BatchSelectorAlertDialogForPrintBarcode> self(this);
    try {
        const ApiResponse reply = co_await api::getProductBatchByBatchId(batchId, m_store.id);
        if (!self)
            co_return;
        if (!reply.isSuccess()) {
            toast(api::failureText(reply));
            co_return;
        }
        m_selection.soldLineFetched(ProductBatchModel::fromJson(reply.data.get()));
        // The lost list is highlighted by selectedRowIndex, so it is drawn again after the
        // selection has changed. With no lost batches loaded the call does nothing.
        buildProductBatchList(m_lostBatches);
        selectionChanged();
    } catch (const std::exception &error) {
        posDebug(lcBatchViewer) << "sold line's batch failed:" << error.what();
    }
}

QCoro::Task<void> BatchSelectorAlertDialogForPrintBarcode::buildInStockProductBatches()
{
    QPointer<BatchSelectorAlertDialogForPrintBarcode> self(this);
    QVBoxLayout *list = m_tabLists.value(QStringLiteral("lost"));
    try {
        const ApiResponse reply =
            co_await api::getProductBatchLostStock(0, m_product.id, QStringLiteral("product"), m_store.id);
        if (!self)
            co_return;
        if (!reply.isSuccess()) {
            showListMessage(list, api::failureText(reply));
            co_return;
        }
        // Kept as a member because the rows are rebuilt from it after each selection, without
        // asking the server again.
        m_lostBatches = ProductBatchModel::listFromPage(reply.data.get());
        if (m_lostBatches.isEmpty()) {
            showListMessage(list, QStringLiteral("No batches in lost found"));
            co_return;
        }
        buildProductBatchList(m_lostBatches);
    } catch (const std::exception &error) {
        if (self)
            showListMessage(list, QString::fromUtf8(error.what()));
    }
}

// Draws the lost rows with the current highlight, followed by the button for the whole store's
// lost stock.
void BatchSelectorAlertDialogForPrintBarcode::buildProductBatchList(const QList<ProductBatchModel> &batches)
{
    QVBoxLayout *list = m_tabLists.value(QStringLiteral("lost"));
    // An empty list must not clear the tab: it may still show the busy indicator, a failure or the
    // text that nothing was found, and those have to stay.
    if (!list || batches.isEmpty())
        return;
    clearList(list);
    QWidget *holder = list->parentWidget();
    for (qsizetype i = 0; i < batches.size(); ++i) {
        auto *button = listRow(batchRow(batches[i], m_store), i == m_selection.selectedRowIndex,
                               QStringLiteral("lostRow:%1").arg(i), holder);
        const ProductBatchModel batch = batches[i];
        const int row = int(i);
        // The row's batch is selected first, then the list is redrawn to move the highlight, then
        // the details are fetched. The redraw may replace the clicked button because clearList
        // puts the deletion off.
        connect(button, &QPushButton::clicked, this, [this, batch, row] {
            m_selection.lostRowTapped(batch, row);
            buildProductBatchList(m_lostBatches);
            selectionChanged();
        });
        list->addWidget(button);
    }
    auto *all = new QPushButton(QStringLiteral("View All Lost Stock"), holder);
    all->setObjectName(QStringLiteral("viewAllLostStock"));
    connect(all, &QPushButton::clicked, this, [this] {
        // The factory is looked up at the click, not when the list is drawn, and without a usable
        // one the click does nothing.
        if (!findPage(*m_services, pages::lostStockScreen) || !*findPage(*m_services, pages::lostStockScreen))
            return;
        // The store's lost stock under a bar of its own.
        auto *page = new QWidget;
        page->setObjectName(QStringLiteral("lostStockScreen"));
        auto *column = new QVBoxLayout(page);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto *bar = new QWidget(page);
        auto *barRow = new QHBoxLayout(bar);
        auto *back = new QToolButton(bar);
        back->setObjectName(QStringLiteral("lostStockBack"));
        back->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
        back->setAutoRaise(true);
        // The page is the context of the connection, so the handler cannot run once the page has
        // been deleted.
        connect(back, &QToolButton::clicked, page, [page] { Navigator::closeScreen(page); });
        barRow->addWidget(back);
        barRow->addWidget(new QLabel(QStringLiteral("Lost Stock"), bar), 1);
        column->addWidget(bar);
        column->addWidget((*findPage(*m_services, pages::lostStockScreen))(m_store, page), 1);
        Navigator::openScreen(this, page);
    });
    list->addWidget(all);
}

// To be called after every change of m_selection that the page should show. It brings the note
// draft, the Edit Variant button and the details in line with it.
void BatchSelectorAlertDialogForPrintBarcode::selectionChanged()
{
    // The flag is used up here: the draft is dropped once and the flag lowered. This comes before
    // refreshDetails, since the new timeline takes its draft from these members.
    if (m_selection.noteCleared) {
        m_notePicture.reset();
        m_noteText.clear();
        m_selection.noteCleared = false;
    }
    m_editVariant->setVisible(m_selection.hasSelection());
    refreshDetails();
}

// Replaces the right pane. The scroll area takes ownership of the new content and deletes the old
// one, so pointers into the previous pane are invalid afterwards. Null asks for a placeholder,
// which says that no batch is selected only if that is so; after a failed fetch callers pass a
// bare widget and the pane is blank.
void BatchSelectorAlertDialogForPrintBarcode::setDetails(QWidget *content)
{
    if (!content) {
        content = new QWidget;
        auto *column = new QVBoxLayout(content);
        if (!m_selection.hasSelection()) {
            auto *none = new QLabel(QStringLiteral("No batch selected"), content);
            none->setObjectName(QStringLiteral("noBatchSelected"));
            column->addWidget(none, 0, Qt::AlignCenter);
        }
    }
    // historyArrived searches this widget for waiting slots, so it has to follow each replacement.
    m_detailsContent = content;
    m_detailsScroll->setWidget(content);
    emit detailsChanged();
}

// Loads in two steps: the batch, after which the pane is drawn, then the history, which is filled
// into that pane. A slow history therefore does not hold back prices and stock.
QCoro::Task<void> BatchSelectorAlertDialogForPrintBarcode::refreshDetails()
{
    QPointer<BatchSelectorAlertDialogForPrintBarcode> self(this);
    // The number is raised before the check for a batch, so an older fetch is overtaken even when
    // nothing is selected now. Clicking batch A (1) and then B (2) drops both the batch and the
    // history reply of A.
    const int request = ++m_detailsRequest;
    const std::optional<QString> batchId = m_selection.editBatchId();
    if (!batchId)
        co_return;
    // The pane keeps what it shows until the new batch has come; its history follows into the pane drawn then.
    try {
        const ApiResponse reply = co_await api::getProductBatchByBatchId(*batchId, m_store.id);
        if (!self || request != m_detailsRequest)
            co_return;
        if (!reply.isSuccess()) {
            m_detailsSettled = false;
            setDetails(new QWidget);
            co_return;
        }
        const ProductBatchModel batch = ProductBatchModel::fromJson(reply.data.get());
        // Kept so that drawDetails can draw the pane again, for instance after a picture was
        // picked, without a new fetch.
        m_fetchedBatch = batch;
        m_detailsSettled = true;
        // Each pane reads the history it was drawn with, never a later fetch's.
        auto history = std::make_shared<BatchPaneHistory>();
        // Must be set before drawDetails: the timeline and the serial tiles take the holder from
        // m_paneHistory while they are built. It is still empty then, so their slots show the busy
        // indicator.
        m_paneHistory = history;
        drawDetails();
        // A try of its own keeps a failed history from reaching the outer handler, which would
        // blank the whole pane. The failure's text appears only in the slots.
        try {
            const ApiResponse answer = co_await api::getProductBatchHistory(batch.id);
            if (!self || request != m_detailsRequest)
                co_return;
            if (answer.isSuccess())
                history->history = ProductBatchTimeLineHistoryModel::fromJson(answer.data.get());
            else
                history->failure = api::failureText(answer);
        } catch (const std::exception &error) {
            if (!self || request != m_detailsRequest)
                co_return;
            history->failure = QString::fromUtf8(error.what());
        }
        // Reached after a success, a refused reply and an exception alike, so the slots stop
        // waiting in each case.
        historyArrived();
    } catch (const std::exception &error) {
        posDebug(lcBatchViewer) << "batch details failed:" << error.what();
        if (self && request == m_detailsRequest) {
            m_detailsSettled = false;
            setDetails(new QWidget);
        }
    }
}

// Draws from the stored batch only. A selected buy-back line takes precedence over a selected
// batch; with neither, the pane stays as it is.
void BatchSelectorAlertDialogForPrintBarcode::drawDetails()
{
    if (!m_fetchedBatch)
        return;
    if (m_selection.selectedBuyBackLine)
        setDetails(buildPurchaseDetails(*m_selection.selectedBuyBackLine, *m_fetchedBatch));
    else if (m_selection.selectedBatch)
        setDetails(batchDetails(*m_fetchedBatch));
}

void BatchSelectorAlertDialogForPrintBarcode::historyArrived()
{
    if (!m_detailsContent)
        return;
    // The search goes through all levels, so it finds the timeline's slot and those in serial
    // tiles that are already open. A tile opened later needs no call, since its slot fills itself
    // when made.
    for (QWidget *widget : m_detailsContent->findChildren<QWidget *>(QStringLiteral("historySlot"))) {
        // HistorySlot has no Q_OBJECT macro, so Qt's own cast cannot recognise it. The slots are
        // found by name and then checked with dynamic_cast.
        auto *slot = dynamic_cast<HistorySlot *>(widget);
        if (slot && slot->history() == m_paneHistory.get())
            slot->fill();
    }
    emit detailsChanged();
}

// Builds the pane of a batch from top to bottom: titles and stock, custom fields, prices,
// insights, stock lines, labels, timeline. The pane is returned without a parent, for setDetails
// to hand over to the scroll area.
QWidget *BatchSelectorAlertDialogForPrintBarcode::batchDetails(const ProductBatchModel &batch)
{
    auto *pane = new QWidget;
    pane->setObjectName(QStringLiteral("batchDetails"));
    auto *column = new QVBoxLayout(pane);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(6);

    auto *header = new QHBoxLayout;
    header->addLayout(batchTitles(batch, pane), 1);
    header->addWidget(new QLabel(QStringLiteral("In Stock"), pane));
    auto *inStock = chip(batch.availableStock.toString(), pane);
    inStock->setObjectName(QStringLiteral("inStockChip"));
    header->addWidget(inStock);
    header->addWidget(new QLabel(QStringLiteral("Lost"), pane));
    auto *lost = chip(wholeNumberText(batch.lostTotal.value_or(0)), pane);
    lost->setObjectName(QStringLiteral("lostChip"));
    header->addWidget(lost);
    column->addLayout(header);

    const Json &fields = batch.customFields.get();
    if (fields.is_object() && !fields.empty()) {
        auto *chips = new QHBoxLayout;
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            // Text is taken bare, anything else as its JSON form; dumping text would put quotes
            // round it. The fields {"Colour":"Red","Size":42} give the chips "Colour - Red" and
            // "Size - 42".
            const QString value =
                it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString::fromStdString(it->dump());
            chips->addWidget(chip(QString::fromStdString(it.key()) + QStringLiteral(" - ") + value, pane));
        }
        chips->addStretch(1);
        column->addLayout(chips);
    }
    column->addWidget(divider(pane));
    auto *prices = new QHBoxLayout;
    prices->addWidget(new QLabel(QStringLiteral("Buy Price"), pane));
    auto *buy = chip(m_store.currencySymbol + moneyText(batch.costPrice, m_store.decimal), pane);
    buy->setObjectName(QStringLiteral("buyPriceChip"));
    prices->addWidget(buy);
    prices->addSpacing(16);
    prices->addWidget(new QLabel(QStringLiteral("Sell Price"), pane));
    auto *sell = chip(m_store.currencySymbol + moneyText(batch.price, m_store.decimal), pane);
    sell->setObjectName(QStringLiteral("sellPriceChip"));
    prices->addWidget(sell);
    prices->addStretch(1);
    column->addLayout(prices);
    column->addWidget(new MarginBarWidget(batch.costPrice, batch.price, pane));
    column->addWidget(divider(pane));
    column->addWidget(quickInsights(batch));
    column->addWidget(divider(pane));

    QStringList stockLines;
    if (!terminalMode()) {
        column->addWidget(line(QStringLiteral("Remaining Stock : ") + rounded(batch.availableStock.toDouble()), pane));
        auto *lostLine = new QHBoxLayout;
        // The quantity dialog is offered only for a product without serial numbers, and only when
        // some stock is lost. With serial numbers the button stands on those label rows that are
        // marked for it.
        if (!m_product.enableSerialNumber && batch.lostStock.value_or(0) > 0)
            lostLine->addWidget(markAsFoundButton(MarkAsFoundKind::quantity, batch));
        lostLine->addWidget(line(QStringLiteral("Lost Stock : ") + rounded(batch.lostStock.value_or(0)), pane,
                                 QStringLiteral("#d32f2f")));
        lostLine->addStretch(1);
        column->addLayout(lostLine);
    }
    // The total decides whether the line appears, and the line then gives its parts. Each part the
    // batch does not carry is written as 0.
    if (batch.lostTotal.value_or(0) > 0)
        column->addWidget(line(QStringLiteral("Lost Stock : ") + wholeNumberText(batch.lostStock.value_or(0)) +
                                   QStringLiteral(", Lost Reserve : ") +
                                   wholeNumberText(batch.lostReserve.value_or(0)) +
                                   QStringLiteral(", Lost BuyBack : ") + wholeNumberText(batch.lostBuyBack.value_or(0)),
                               pane, QStringLiteral("#d32f2f")));
    auto *available = line(QStringLiteral("Available for Sale : ") + toCleanString(batch.availableStock.toDouble()),
                           pane, QStringLiteral("#1565c0"));
    available->setObjectName(QStringLiteral("availableForSale"));
    column->addWidget(available);
    if (batch.oldBarcode)
        column->addWidget(line(QStringLiteral("Old Barcode : ") + *batch.oldBarcode, pane));

    const LabelRows rows = batchLabelRows(batch, m_store, m_product.enableSerialNumber, terminalMode());
    // The divider is drawn only for rows. The widget of the label rows is added either way,
    // because without rows it may still have a hint to show.
    if (!rows.rows.isEmpty())
        column->addWidget(divider(pane));
    column->addWidget(labelRows(rows, batch));
    column->addWidget(divider(pane));
    column->addWidget(timeline(batch));
    column->addStretch(1);
    return pane;
}

// The pane for a buy-back line: quantities bought back, sold back and cancelled come from the
// purchase, prices and stock from the fetched batch. It has no insights, so the insights' toggle
// does not redraw it.
QWidget *BatchSelectorAlertDialogForPrintBarcode::buildPurchaseDetails(const PurchaseModel &purchase,
                                                                       const ProductBatchModel &batch)
{
    auto *pane = new QWidget;
    pane->setObjectName(QStringLiteral("purchaseDetails"));
    auto *column = new QVBoxLayout(pane);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(6);
    column->addLayout(batchTitles(batch, pane));
    column->addWidget(line(QStringLiteral("Price : ") + toCleanString(batch.price), pane));
    column->addWidget(line(QStringLiteral("Cost Price : ") + toCleanString(batch.costPrice), pane));
    column->addWidget(
        line(QStringLiteral("Quantity Purchased (BuyBack): ") + wholeNumberText(purchase.buyBackQuantitySold), pane));
    column->addWidget(
        line(QStringLiteral("Quantity Sold (SaleBack): ") + wholeNumberText(purchase.buyBackQuantityReturned), pane));
    // Cancelled items are counted as the number of cancelled serial numbers on the purchase.
    column->addWidget(line(QStringLiteral("Quantity Cancelled (BuyBack): ") +
                               QString::number(purchase.buyBackSerialNumberCancelled.size()),
                           pane));
    // A value above 0 proves that the optional is set, so the line below may read it directly. The
    // reserve line works the same way.
    if (batch.lostBuyBack.value_or(0) > 0)
        column->addWidget(
            line(QStringLiteral("Quantity Lost (BuyBack): ") + wholeNumberText(*batch.lostBuyBack), pane));
    if (batch.lostReserve.value_or(0) > 0)
        column->addWidget(
            line(QStringLiteral("Quantity Lost (Reserve): ") + wholeNumberText(*batch.lostReserve), pane));
    if (!terminalMode()) {
        column->addWidget(
            line(QStringLiteral("Available Stock (Cancelled BuyBacks) : ") + rounded(batch.availableStock.toDouble()),
                 pane));
        if (m_product.enableSerialNumber) {
            column->addWidget(
                line(QStringLiteral("Lost Stock (Cancelled BuyBacks) : ") + rounded(batch.lostStock.value_or(0)), pane,
                     QStringLiteral("#d32f2f")));
        } else {
            auto *lostLine = new QHBoxLayout;
            if (batch.lostStock.value_or(0) > 0)
                lostLine->addWidget(markAsFoundButton(MarkAsFoundKind::quantity, batch));
            lostLine->addWidget(line(QStringLiteral("Lost Stock : ") + rounded(batch.lostStock.value_or(0)), pane,
                                     QStringLiteral("#d32f2f")));
            lostLine->addStretch(1);
            column->addLayout(lostLine);
        }
    }
    column->addWidget(line(QStringLiteral("Available for Sale (Cancelled BuyBacks) : ") +
                               toCleanString(batch.availableStock.toDouble()),
                           pane, QStringLiteral("#1565c0")));
    column->addWidget(divider(pane));
    column->addWidget(labelRows(buyBackLabelRows(purchase, batch, m_store, terminalMode()), batch));
    column->addWidget(divider(pane));
    column->addWidget(timeline(batch));
    column->addStretch(1);
    return pane;
}

// The button is made without a parent and gets the pane as its parent when the row it is added to
// joins the pane's layout. It keeps its own copy of the batch as it was when the pane was drawn.
QWidget *BatchSelectorAlertDialogForPrintBarcode::markAsFoundButton(MarkAsFoundKind kind,
                                                                    const ProductBatchModel &batch)
{
    auto *button =
        new QPushButton(lineIcon(LineIcon::search, QColor(0x15, 0x65, 0xc0)), QStringLiteral("Mark as Found"));
    button->setObjectName(QStringLiteral("markAsFound"));
    button->setStyleSheet(QStringLiteral("color:#1565c0;"));
    connect(button, &QPushButton::clicked, this, [this, kind, batch] { openMarkAsFound(kind, batch); });
    return button;
}

void BatchSelectorAlertDialogForPrintBarcode::openMarkAsFound(MarkAsFoundKind kind, const ProductBatchModel &batch)
{
    // A quantity of a batch without serial numbers, or a choice of the batch's lost serial numbers, modal over the
    // viewer: a tap outside does not close it.
    const BatchDialogFactory *factory =
        findPage(*m_services, kind == MarkAsFoundKind::quantity ? pages::markAsFoundQuantityDialog
                                                                : pages::markAsFoundSerialsDialog);
    // A dialog that is not registered, an empty factory and a factory that returns null all end in
    // no dialog being opened.
    QDialog *dialog = factory && *factory ? (*factory)(batch, window()) : nullptr;
    if (!dialog)
        return;
    // open() returns at once instead of waiting for the dialog to close, so no code here could
    // delete it afterwards; it has to delete itself on closing.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    m_markAsFound = dialog;
    dialog->open();
}

// Makes one row per label. A row without a serial number is its SKU beside a button; one with a
// serial number becomes an expandable tile with that item's history inside. A hint replaces the
// rows altogether.
QWidget *BatchSelectorAlertDialogForPrintBarcode::labelRows(const LabelRows &rows, const ProductBatchModel &batch)
{
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("labelRows"));
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    if (!rows.hint.isEmpty()) {
        auto *hint = new QLabel(rows.hint, holder);
        hint->setObjectName(QStringLiteral("labelHint"));
        hint->setWordWrap(true);
        hint->setAlignment(Qt::AlignCenter);
        hint->setStyleSheet(QStringLiteral("color:#d32f2f;"));
        column->addWidget(hint);
        return holder;
    }
    for (const LabelRow &row : rows.rows) {
        // Made without a parent, because where it belongs depends on the row: in the holder beside
        // the SKU, or in the tile.
        auto *action = new QPushButton(row.markAsFound ? QStringLiteral("Mark as Found") : QStringLiteral("Print"));
        action->setObjectName((row.markAsFound ? QStringLiteral("markAsFound:") : QStringLiteral("printLabel:")) +
                              QString::number(row.position));
        action->setStyleSheet(row.markAsFound ? QStringLiteral("color:white;background:#1565c0;padding:4px 10px;")
                                              : QStringLiteral("color:white;background:#0d2a4d;padding:4px 10px;"));
        // Copied out of the row, since the click comes long after the loop and the LabelRows
        // passed in may be gone.
        const int position = row.position;
        const QString serial = row.serialNumber.value_or(QString());
        if (row.markAsFound)
            connect(action, &QPushButton::clicked, this,
                    [this, batch] { openMarkAsFound(MarkAsFoundKind::serials, batch); });
        else
            connect(action, &QPushButton::clicked, this,
                    [this, batch, position, serial] { printLabel(batch, position, serial); });
        if (!row.serialNumber) {
            auto *line = new QHBoxLayout;
            auto *sku = new QLabel(row.sku, holder);
            sku->setObjectName(QStringLiteral("labelSku"));
            sku->setTextInteractionFlags(Qt::TextSelectableByMouse);
            line->addWidget(sku, 1);
            action->setParent(holder);
            line->addWidget(action);
            column->addLayout(line);
            continue;
        }
        // The title is rich text, so the texts from the data are escaped. All three are filled in
        // by a single arg call, which replaces them in one pass: a "%2" inside a SKU stays as it
        // is.
        QString title = QStringLiteral("<span style=\"font-size:17pt\">%1<span style=\"color:%2\">%3</span>")
                            .arg(row.sku.toHtmlEscaped(), colourOf(row.tone), row.status.toHtmlEscaped());
        // The markers go inside the outer span, which is closed only after the loop, so they have
        // the size of the SKU but a red of their own.
        for (const QString &marker : row.markers)
            title += QStringLiteral("<span style=\"color:#d32f2f\">%1</span>").arg(marker.toHtmlEscaped());
        title += QStringLiteral("</span>");
        auto *tile = new CustomeExpansionTile(
            serial + QLatin1Char(':') + QString::number(position), title, QStringLiteral("SN : ") + serial,
            [this, batch, serial, history = m_paneHistory](QWidget *parent) -> QList<QWidget *> {
                return {new HistorySlot(
                    history,
                    [this, batch, serial](const ProductBatchTimeLineHistoryModel &lines, QWidget *holder) {
                        // This overload takes the serial number in place of a note form. Notes are
                        // written only in the timeline at the foot of the pane.
                        return new TimelineHistoryWidget(*m_services, batch, lines, m_store, serial, holder);
                    },
                    parent)};
            },
            action, holder);
        tile->setObjectName(QStringLiteral("labelRow:") + QString::number(position));
        column->addWidget(tile);
    }
    return holder;
}

// The form is put together when the slot is filled, not when the pane is built, so it starts from
// the note text and picture as they are at that moment.
QWidget *BatchSelectorAlertDialogForPrintBarcode::timeline(const ProductBatchModel &batch)
{
    return new HistorySlot(
        m_paneHistory, [this, batch](const ProductBatchTimeLineHistoryModel &lines, QWidget *parent) {
            TimelineNoteForm form;
            form.pickedImage = m_notePicture;
            form.onPickImage = [this] { pickNotePicture(); };
            form.noteText = m_noteText;
            // The text is only stored, without a redraw, which would replace the field being typed
            // in. The stored text is what brings the draft back after the pane has been redrawn
            // for another reason.
            form.onNoteTextChanged = [this](const QString &text) { m_noteText = text; };
            form.staff = m_staff;
            form.sender = m_noteSender;
            return new TimelineHistoryWidget(*m_services, batch, lines, m_store, std::move(form), parent);
        });
}

// Runs when the sender reports a saved note. selectionChanged then fetches the batch and its
// history again, so the timeline is drawn from a fresh reply and not patched by hand.
void BatchSelectorAlertDialogForPrintBarcode::onNoteSuccessUpdate()
{
    m_selection.noteSaved();
    selectionChanged();
}

QCoro::Task<void> BatchSelectorAlertDialogForPrintBarcode::pickNotePicture()
{
    QPointer<BatchSelectorAlertDialogForPrintBarcode> self(this);
    // The viewer may be closed while the picker is open. With no outcome the picture already in
    // the draft stays.
    const auto outcome = co_await pickImageOver(m_services, this);
    if (!self || !outcome)
        co_return;
    m_notePicture = *outcome;
    // Only the pane is drawn again; its replies are kept.
    drawDetails();
}

// The batch and the serial number are taken by value, because the coroutine outlives the click
// handler and possibly the pane they came from.
QCoro::Task<void> BatchSelectorAlertDialogForPrintBarcode::printLabel(ProductBatchModel batch, int position,
                                                                      QString serialNumber)
{
    // Labels always go to the linked terminal of this computer, whichever mode the viewer runs in.
    const std::optional<TerminalModel> terminal =
        m_services->session ? m_services->session->terminal() : std::optional<TerminalModel>();
    if (!terminal) {
        toast(QStringLiteral("Please login to terminal to reprint product varient SKU !"));
        co_return;
    }
    // Printing errors have to be caught here: the caller drops the task, and an exception left in
    // it would go unnoticed.
    try {
        co_await reprintProductBatch(std::move(batch), position, m_store, *terminal, std::move(serialNumber));
    } catch (const std::exception &error) {
        toast(QString::fromUtf8(error.what()));
    }
}

// Fetches the batch anew, so the editor starts from the server's present state and not from the
// copy the pane was drawn with. A refused reply is told in a toast and no editor opens.
QCoro::Task<void> BatchSelectorAlertDialogForPrintBarcode::editVariant()
{
    const std::optional<QString> batchId = m_selection.editBatchId();
    if (!batchId)
        co_return;
    QPointer<BatchSelectorAlertDialogForPrintBarcode> self(this);
    try {
        const ApiResponse reply = co_await api::getProductBatchByBatchId(*batchId, m_store.id);
        if (!self)
            co_return;
        if (!reply.isSuccess()) {
            toast(api::failureText(reply));
            co_return;
        }
        auto *screen = new EditProductBatchScreen(*m_services, m_store, m_product,
                                                  ProductBatchModel::fromJson(reply.data.get()), m_staff);
        // The coroutine resumes when the awaited screen is done. What it returns is not looked at:
        // the details are fetched again whether or not something was changed.
        co_await Navigator::openScreen(this, screen);
        if (!self)
            co_return;
        refreshDetails();
    } catch (const std::exception &error) {
        posDebug(lcBatchViewer) << "edit variant failed:" << error.what();
    }
}

// Shows sales figures either for the batch's condition or for the batch alone. The panel is
// returned at once with empty fields, and a coroutine started at the end fills them as the replies
// come.
QWidget *BatchSelectorAlertDialogForPrintBarcode::quickInsights(const ProductBatchModel &batch)
{
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("quickInsights"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    auto *buttons = new QHBoxLayout;
    // Read from the selection and not kept in the panel, so the choice survives each redraw of the
    // pane.
    const bool showCondition = m_selection.showConditionInsights;
    const QString filled =
        QStringLiteral("QPushButton{background:%1;color:white;padding:6px;}").arg(getPrimaryColor().name());
    const QString clear =
        QStringLiteral("QPushButton{background:white;color:black;border:1px solid #bdbdbd;padding:6px;}");
    auto *conditionButton = new QPushButton(
        QStringLiteral("\"") + conditionName(batch.condition) + QStringLiteral("\" Condition - Quick Insights"), panel);
    conditionButton->setObjectName(QStringLiteral("conditionInsights"));
    conditionButton->setStyleSheet(showCondition ? filled : clear);
    auto *batchButton = new QPushButton(QStringLiteral("Batch - Quick Insights"), panel);
    batchButton->setObjectName(QStringLiteral("batchInsights"));
    batchButton->setStyleSheet(showCondition ? clear : filled);
    buttons->addWidget(conditionButton, 1);
    buttons->addWidget(batchButton, 1);
    column->addLayout(buttons);
    // Both buttons share this handler. It draws the whole pane again from the batch at hand,
    // without fetching that batch, and the new panel asks for its own figures. The pane is
    // replaced only if it is the batch pane.
    const auto toggle = [this, batch] {
        m_selection.showConditionInsights = !m_selection.showConditionInsights;
        if (m_selection.selectedBatch && !m_selection.selectedBuyBackLine)
            setDetails(batchDetails(batch));
    };
    connect(conditionButton, &QPushButton::clicked, this, toggle);
    connect(batchButton, &QPushButton::clicked, this, toggle);

    auto *history = new QHBoxLayout;
    auto *historyHolder = new QWidget(panel);
    historyHolder->setObjectName(QStringLiteral("salesHistory"));
    historyHolder->setLayout(history);
    history->setContentsMargins(0, 0, 0, 0);
    history->addWidget(new QLabel(QStringLiteral("Sales History"), historyHolder));
    // The stretch stays the last item of the row; the sales figures are later inserted just before
    // it.
    history->addStretch(1);
    column->addWidget(historyHolder);
    auto *days = new QHBoxLayout;
    auto *daysHolder = new QWidget(panel);
    daysHolder->setObjectName(QStringLiteral("averageDays"));
    daysHolder->setLayout(days);
    days->setContentsMargins(0, 0, 0, 0);
    days->addWidget(new QLabel(QStringLiteral("Average Days to Sell"), daysHolder));
    auto *daysChip = chip(QString(), daysHolder);
    daysChip->setObjectName(QStringLiteral("averageDaysChip"));
    days->addWidget(daysChip);
    auto *ageLabel = new QLabel(QStringLiteral("Stock Age"), daysHolder);
    auto *ageChip = chip(QString(), daysHolder);
    ageChip->setObjectName(QStringLiteral("stockAgeChip"));
    days->addWidget(ageLabel);
    days->addWidget(ageChip);
    days->addStretch(1);
    column->addWidget(daysHolder);

    // Fills and shows the stock age. It runs at most once per panel: here for a batch, or after
    // the reply for a condition. The red is set by replacing the default colour's text in the
    // chip's style sheet.
    const auto showAge = [ageChip, ageLabel, this](std::optional<qint64> createdOn) {
        const int age = stockAgeDays(createdOn, now());
        ageChip->setText(QString::number(age) + QStringLiteral(" Days Old"));
        ageChip->setStyleSheet(ageChip->styleSheet().replace(
            QStringLiteral("#212121"), isOldStock(age) ? QStringLiteral("#d32f2f") : QStringLiteral("#212121")));
        ageLabel->show();
        ageChip->show();
    };
    // For a condition the age is that of its oldest batch in stock, known only from the reply, so
    // the age stays hidden until then. For a single batch the age is known now and the average
    // days are what has to wait.
    if (showCondition) {
        ageLabel->hide();
        ageChip->hide();
    } else {
        daysChip->hide();
        showAge(batch.createdOn);
    }

    // Everything the coroutine needs is passed as a parameter, because parameters are copied into
    // its frame. Captures would live in the lambda object, which is gone after this statement
    // while the coroutine still waits. The layout and holder may be plain pointers: they live as
    // long as the panel, which is tested after each wait.
    [](QPointer<QWidget> panel, QPointer<QLabel> daysChip, QHBoxLayout *history, QWidget *historyHolder,
       std::function<void(std::optional<qint64>)> showAge, QPointer<QLabel> ageChip, QPointer<QLabel> ageLabel,
       bool showCondition, ProductBatchModel batch, QString productId) -> QCoro::Task<void> {
        // Pairs a reply's key with the label shown for it, in the order of display. Being static,
        // the table is there throughout the waits.
        static const std::pair<const char *, const char *> periods[] = {
            {"productBatchSalesAndPurchaseInfoFromLastSevenDays", "Last 7 Days"},
            {"productBatchSalesAndPurchaseInfoFromThirtyDays", "Last 30 Days"},
            {"productBatchSalesAndPurchaseInfoFromSixtyDays", "Last 60 Days"},
            {"productBatchSalesAndPurchaseInfoFromNinetyDays", "Last 90 Days"},
            {"productBatchSalesAndPurchaseInfoFromAllTime", "Total"},
        };
        const QString condition = batch.condition.value_or(QString());
        try {
            // Awaited apart: an await inside a conditional expression frees its reply twice under GCC 12.
            ApiResponse sales;
            if (showCondition)
                sales = co_await api::getProductConditionSalesHistory(batch.product.value_or(QString()), condition);
            else
                sales = co_await api::getProductBatchSalesHistory(batch.id);
            // Another selection, a toggle or any other redraw deletes the panel during the wait,
            // and nothing in it may be touched then.
            if (!panel)
                co_return;
            // A refused reply leaves the row with its title only, and the coroutine goes on to the
            // average days.
            if (sales.isSuccess()) {
                const Json &data = sales.data.get();
                QStringList chips;
                // The texts are collected first and the labels made afterwards, so an exception
                // while reading one period leaves the row without figures instead of with some of
                // them.
                for (const auto &[key, label] : periods)
                    chips << QString::fromLatin1(label) + QStringLiteral(" ") +
                                 ProductBatchSalesAndPurchaseInfoModel::fromJson(data.at(key)).quantitySold.toString();
                for (qsizetype i = 0; i < chips.size(); ++i) {
                    // The last word is the number and the rest its label: "Last 7 Days 12" becomes
                    // a grey "Last 7 Days" and a bold "12".
                    auto *label = new QLabel(QStringLiteral("<span style=\"color:grey\">%1</span> <b>%2</b>")
                                                 .arg(chips[i].section(u' ', 0, -2).toHtmlEscaped(),
                                                      chips[i].section(u' ', -1).toHtmlEscaped()),
                                             historyHolder);
                    label->setObjectName(QStringLiteral("salesHistoryChip"));
                    // The shown text carries markup, so the plain text is given as the accessible
                    // name.
                    label->setAccessibleName(chips[i]);
                    // Index count - 1 is the place before the stretch. With the title and the
                    // stretch the first label goes to index 1, the next to 2, which keeps the
                    // order of the periods.
                    history->insertWidget(history->count() - 1, label);
                }
            }
        } catch (const std::exception &error) {
            posDebug(lcBatchViewer) << "sales history failed:" << error.what();
        }
        // A separate try, so an exception from the sales figures does not cost the average days as
        // well.
        try {
            if (showCondition) {
                const ApiResponse reply = co_await api::getProductConditionWiseAverageDaysToSell(productId, condition);
                if (!panel || !reply.isSuccess())
                    co_return;
                const ProductAverageDaysToSellModel model = ProductAverageDaysToSellModel::fromJson(reply.data.get());
                // A missing average is passed on as an empty optional and not as 0, which would
                // read as sold on the same day.
                daysChip->setText(
                    averageDaysText(model.averageNoOfDaysNeedForSales
                                        ? std::optional<double>(model.averageNoOfDaysNeedForSales->toDouble())
                                        : std::nullopt));
                // Without an oldest batch there is no date to reckon from, so the chip says that
                // nothing is in stock. After a refused reply this is not reached and the age stays
                // hidden.
                if (model.oldestBatchInStock) {
                    showAge(model.oldestBatchInStock->createdOn);
                } else if (ageChip && ageLabel) {
                    ageChip->setText(QStringLiteral("No items available in stock"));
                    ageChip->show();
                    ageLabel->show();
                }
            } else {
                const ApiResponse reply = co_await api::getProductBatchAverageDaysToSell(batch.id);
                if (!panel || !reply.isSuccess())
                    co_return;
                const Json &data = reply.data.get();
                // The average may come as a number or as text, such as 12.5 or "12.5". Any other
                // type leaves the optional empty, and averageDaysText words that case.
                std::optional<double> days;
                if (data.is_number())
                    days = data.get<double>();
                else if (data.is_string())
                    days = tryParseDouble(QString::fromStdString(data.get<std::string>()));
                daysChip->setText(averageDaysText(days));
                // The chip was hidden when the panel was built for a single batch, and after a
                // refused reply or an exception it stays hidden.
                daysChip->show();
            }
        } catch (const std::exception &error) {
            posDebug(lcBatchViewer) << "average days failed:" << error.what();
        }
    }(panel, daysChip, history, historyHolder, showAge, ageChip, ageLabel, showCondition, batch, m_product.id);
    return panel;
}

} // namespace pos
