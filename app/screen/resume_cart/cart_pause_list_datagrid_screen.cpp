#include "screen/resume_cart/cart_pause_list_datagrid_screen.h"

#include "platform/platform_helpers.h"
#include "route/loading_widget.h"
#include "screen/resume_cart/cart_pause_list_logs_data_grid_source.h"
#include "screen/resume_cart/pause_cart_types.h"
#include "screen/resume_cart/resume_cart_buttons.h"
#include "util/api/checkout_api.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace pos {

namespace {

// A button with some air around it, as a grid cell holds it.
QWidget *inCell(QPushButton *button)
{
    auto *cell = new QWidget;
    cell->setObjectName(QStringLiteral("pauseCartActionCell"));
    auto *layout = new QHBoxLayout(cell);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->addWidget(button);
    return cell;
}

// Text cells open as a read-only, frameless line on a click, so their text can be selected and copied.
class SelectableTextDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *line = new QLineEdit(parent);
        line->setObjectName(QStringLiteral("pauseCartCellText"));
        line->setReadOnly(true);
        line->setFrame(false);
        return line;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *line = static_cast<QLineEdit *>(editor);
        line->setText(index.data(Qt::DisplayRole).toString());
        line->selectAll();
    }

    // Read only: nothing goes back to the model.
    void setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const override {}
};

} // namespace

CartPauseListDatagridScreen::CartPauseListDatagridScreen(StoreModel store, QString query, QString searchField,
                                                         QString type, std::function<void()> refresh, bool isCustomer,
                                                         ResumeCartServices services, QWidget *parent)
    : QWidget(parent)
    , m_store(std::move(store))
    , m_query(std::move(query))
    , m_searchField(std::move(searchField))
    , m_type(std::move(type))
    , m_refresh(std::move(refresh))
    , m_isCustomer(isCustomer)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("cartPauseListDatagridScreen"));
    m_stack = new QStackedLayout(this);

    m_loading = new LoadingWidget(this);
    m_loading->setObjectName(QStringLiteral("pauseCartLoading"));
    m_stack->addWidget(m_loading);

    m_message = new QWidget(this);
    m_message->setObjectName(QStringLiteral("pauseCartMessage"));
    auto *messageLayout = new QVBoxLayout(m_message);
    messageLayout->addStretch(1);
    m_messageTitle = new QLabel(m_message);
    m_messageTitle->setObjectName(QStringLiteral("pauseCartMessageTitle"));
    m_messageTitle->setAlignment(Qt::AlignCenter);
    QFont bold = m_messageTitle->font();
    bold.setBold(true);
    bold.setPixelSize(16);
    m_messageTitle->setFont(bold);
    messageLayout->addWidget(m_messageTitle);
    m_messageText = new QLabel(m_message);
    m_messageText->setObjectName(QStringLiteral("pauseCartMessageText"));
    m_messageText->setAlignment(Qt::AlignCenter);
    m_messageText->setWordWrap(true);
    m_messageText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    messageLayout->addWidget(m_messageText);
    messageLayout->addStretch(1);
    m_stack->addWidget(m_message);

    m_gridPage = new QWidget(this);
    auto *gridLayout = new QVBoxLayout(m_gridPage);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setSpacing(0);
    m_table = new QTableView(m_gridPage);
    m_table->setObjectName(QStringLiteral("pauseCartGrid"));
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setShowGrid(false);
    m_table->setWordWrap(false);
    m_table->setItemDelegate(new SelectableTextDelegate(m_table));
    m_table->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::DoubleClicked);
    m_table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(48);
    m_table->horizontalHeader()->setHighlightSections(false);
    m_table->horizontalHeader()->setSectionsClickable(false);
    m_table->horizontalHeader()->setMinimumSectionSize(60);
    const QString primary = getPrimaryColor().name();
    // Only horizontal lines between rows; bold white headers on the primary colour.
    m_table->setStyleSheet(QStringLiteral("QTableView { border: none; background: white; }"
                                          "QTableView::item { border-bottom: 1px solid #E0E0E0; padding: 0 8px; }"
                                          "QHeaderView::section { background: %1; color: white; font-weight: bold; "
                                          "border: none; padding: 10px 8px; }")
                               .arg(primary));
    m_table->viewport()->installEventFilter(this);
    // Only the user reaching the end asks for more. The range also changes by itself: the loading bar hiding
    // shrinks it, and a position at the old end is then moved back to the new one, which is no reason to ask
    // again. So the end counts when a scroll-bar action reaches it, or when the position moves forward onto it
    // (dragging the list, the keyboard, which set the position without an action).
    connect(m_table->verticalScrollBar(), &QAbstractSlider::actionTriggered, this, [this](int) {
        const QScrollBar *bar = m_table->verticalScrollBar();
        if (bar->sliderPosition() > 0 && bar->sliderPosition() >= bar->maximum())
            loadMoreRows();
    });
    connect(m_table->verticalScrollBar(), &QAbstractSlider::valueChanged, this, [this](int value) {
        const bool forward = value > m_lastScrollValue;
        m_lastScrollValue = value;
        if (forward && value > 0 && value >= m_table->verticalScrollBar()->maximum())
            loadMoreRows();
    });
    gridLayout->addWidget(m_table, 1);
    m_loadMoreBar = new QProgressBar(m_gridPage);
    m_loadMoreBar->setObjectName(QStringLiteral("pauseCartLoadMoreBar"));
    m_loadMoreBar->setRange(0, 0);
    m_loadMoreBar->setTextVisible(false);
    m_loadMoreBar->setFixedHeight(60);
    m_loadMoreBar->hide();
    gridLayout->addWidget(m_loadMoreBar);
    m_stack->addWidget(m_gridPage);

    m_stack->setCurrentWidget(m_loading);
    loadFirstPage();
}

QCoro::Task<void> CartPauseListDatagridScreen::loadFirstPage()
{
    QPointer<CartPauseListDatagridScreen> self(this);
    try {
        const ApiResponse reply = co_await api::getPausedCartsByStore(0, m_query, m_searchField, m_store.id, m_type);
        if (!self)
            co_return;
        if (!reply.isSuccess()) {
            showMessage(QStringLiteral("Something went wrong !"), reply.message, State::failed);
            co_return;
        }
        const QList<CartModel> carts = readPausedCarts(reply.data);
        if (carts.isEmpty()) {
            showMessage(QStringLiteral("No data present for selected duration !"), QString(), State::empty);
            co_return;
        }
        QList<CartModel> kept;
        for (const CartModel &cart : carts) {
            if (belongsToPauseCartMode(cart, m_isCustomer))
                kept.append(cart);
        }
        showGrid(kept);
    } catch (const std::exception &error) {
        // No reply or one that cannot be read: said plainly instead of a busy indicator that never ends.
        if (self)
            showMessage(QStringLiteral("Something went wrong !"), errorMessage(error), State::failed);
    }
}

void CartPauseListDatagridScreen::showMessage(const QString &title, const QString &text, State state)
{
    m_messageTitle->setText(title);
    m_messageText->setText(text);
    m_messageText->setVisible(!text.isEmpty());
    m_state = state;
    m_stack->setCurrentWidget(m_message);
}

void CartPauseListDatagridScreen::showGrid(QList<CartModel> carts)
{
    auto *source = new CartPauseListLogsDataGridSource(std::move(carts), m_store, m_query, m_searchField, m_type,
                                                       m_refresh, m_isCustomer, this);
    m_source = source;
    m_table->setModel(source);
    connect(source, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int last) {
        addRowButtons(first, last);
        fitColumns();
    });
    connect(source, &CartPauseListLogsDataGridSource::loadingMoreChanged, m_loadMoreBar, &QWidget::setVisible);
    addRowButtons(0, source->rowCount() - 1);
    m_state = State::grid;
    m_stack->setCurrentWidget(m_gridPage);
    fitColumns();
}

void CartPauseListDatagridScreen::addRowButtons(int first, int last)
{
    if (!m_source)
        return;
    const int resumeColumn = m_source->columnOf(QStringLiteral("resume"));
    const int cancelColumn = m_source->columnOf(QStringLiteral("cancel"));
    for (int row = first; row <= last; ++row) {
        const std::optional<CartModel> cart = m_source->cartById(m_source->cartIdAt(row));
        if (!cart)
            continue;
        m_table->setIndexWidget(m_source->index(row, resumeColumn),
                                inCell(new ResumeCartDataGridButton(*cart, m_services)));
        m_table->setIndexWidget(m_source->index(row, cancelColumn),
                                inCell(new CancelResumeCartButton(*cart, m_refresh)));
    }
}

void CartPauseListDatagridScreen::fitColumns()
{
    if (!m_source)
        return;
    m_table->resizeColumnsToContents();
    const QList<GridColumn> &columns = m_source->columns();
    for (int i = 0; i < columns.size(); ++i)
        m_table->setColumnWidth(i, std::max(m_table->columnWidth(i), columns[i].minimumWidth));
}

void CartPauseListDatagridScreen::loadMoreRows()
{
    if (m_source && !m_source->isLoadingMore())
        m_source->handleLoadMoreRows();
}

bool CartPauseListDatagridScreen::eventFilter(QObject *watched, QEvent *event)
{
    // A wheel turned down at the end of the grid asks for more, also when the rows do not fill the view.
    if (watched == m_table->viewport() && event->type() == QEvent::Wheel) {
        const auto *wheel = static_cast<QWheelEvent *>(event);
        const QScrollBar *bar = m_table->verticalScrollBar();
        if (wheel->angleDelta().y() < 0 && bar->value() >= bar->maximum())
            loadMoreRows();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace pos
