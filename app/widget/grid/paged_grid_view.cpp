#include "widget/grid/paged_grid_view.h"

#include "platform/platform_helpers.h"
#include "route/loading_widget.h"
#include "widget/busy_spinner.h"
#include "widget/grid/paged_grid_source.h"
#include "widget/grid/paged_live_grid.h"

#include <QApplication>
#include <QCache>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedLayout>
#include <QStaticText>
#include <QStyledItemDelegate>
#include <QTextOption>
#include <QTimer>
#include <QVBoxLayout>
#include <QtMath>

namespace pos {

namespace {

// Space between a cell's text and its grid lines (with the style's own margin, about the header's), kept small so a
// date fits a column of 160.
constexpr int kCellPadding = 4;

bool showsEveryLine(const QModelIndex &index)
{
    const auto *source = qobject_cast<const PagedGridSource *>(index.model());
    return source && source->multiLineText();
}

// Whether the widget of a cell is in use: it or one of its children holds the keyboard focus or the mouse, or a
// window of its own is open (a row's confirmation dialog, which goes with it).
bool inUse(const QWidget *widget)
{
    const auto within = [widget](const QWidget *other) {
        return other && (other == widget || widget->isAncestorOf(other));
    };
    if (within(QApplication::focusWidget()) || within(QWidget::mouseGrabber()))
        return true;
    for (const QObject *child : widget->children()) {
        const auto *window = qobject_cast<const QWidget *>(child);
        if (window && window->isWindow() && window->isVisible())
            return true;
    }
    return false;
}

bool reportsClicks(const QModelIndex &index)
{
    return index.isValid() &&
           (index.data(PagedGridSource::ButtonRole).toBool() || index.data(PagedGridSource::ClickableRole).toBool());
}

// The cells' texts laid out once each, by text and font. Laying a text out (shaping it) is most of what measuring
// and drawing a cell costs; the style lays it out again at every measure and every paint, so a grid keeps the
// layouts of the texts it showed last.
class CellTextLayouts
{
public:
    QStaticText layout(const QString &text, const QFont &font)
    {
        const Key key{text, font};
        if (const QStaticText *kept = m_layouts.object(key))
            return *kept;
        auto *made = new QStaticText(text);
        made->setTextFormat(Qt::PlainText);
        made->setTextWidth(-1);
        // Laid out left to right, as the grid lays out its cells, whatever script the text begins with.
        QTextOption option;
        option.setTextDirection(Qt::LeftToRight);
        made->setTextOption(option);
        made->prepare(QTransform(), font);
        const QStaticText layout = *made;
        m_layouts.insert(key, made);
        return layout;
    }

private:
    struct Key
    {
        QString text;
        QFont font;
        bool operator==(const Key &other) const { return text == other.text && font == other.font; }
        friend size_t qHash(const Key &key, size_t seed = 0) { return qHashMulti(seed, key.text, key.font); }
    };
    // At most 4,000 layouts a grid: some forty screens of ten rows of ten cells.
    QCache<Key, QStaticText> m_layouts{4000};
};

// Draws button cells as a flat text button in the primary colour; the table reports their clicks. A left-aligned
// cell of one line of plain text that fits is drawn from its kept layout, as the style would draw it; any other
// cell (a picture, a text to elide, a background, a right-aligned or centred text, which the style places by
// fractions of a pixel) the style draws.
class GridCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The line under the cell, one pixel high (filled: the same pixels as a drawn line, at a fraction of its
        // cost).
        if (const auto *table = qobject_cast<const PagedGridTable *>(option.widget); table && table->rowLinesOnly())
            painter->fillRect(QRect(option.rect.left(), option.rect.bottom(), option.rect.width(), 1),
                              QColor(0xE0, 0xE0, 0xE0));
        // A cell whose widget is in place shows only the widget: its text drawn beneath would show through a
        // cell without a background of its own.
        if (const auto *view = qobject_cast<const QAbstractItemView *>(option.widget); view && view->indexWidget(index))
            return;
        if (!index.data(PagedGridSource::ButtonRole).toBool()) {
            QStyleOptionViewItem padded(option);
            padded.rect.adjust(kCellPadding, 0, -kCellPadding, 0);
            if (!paintPlainText(painter, padded, index))
                QStyledItemDelegate::paint(painter, padded, index);
            return;
        }
        painter->save();
        QFont font = option.font;
        font.setBold(true);
        painter->setFont(font);
        painter->setPen(getPrimaryColor());
        const QRect area = option.rect.adjusted(8, 0, -8, 0);
        const QString label = index.data(Qt::DisplayRole).toString();
        const QStaticText text = m_layouts.layout(label, font);
        const QSizeF size = text.size();
        // Centred as drawText centres a line: by fractions of a pixel.
        if (isPlainLine(label) && painter->layoutDirection() == Qt::LeftToRight && size.width() <= area.width())
            painter->drawStaticText(QPointF(area.left() + (area.width() - size.width()) / 2,
                                            area.top() + (area.height() - size.height()) / 2),
                                    text);
        else
            painter->drawText(area, Qt::AlignCenter, label);
        painter->restore();
    }

    // A text cell opens as a read-only field on a click, so its text can be selected and copied; nothing is
    // written back.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *field = new QLineEdit(parent);
        field->setObjectName(QStringLiteral("gridCellText"));
        field->setReadOnly(true);
        field->setFrame(false);
        field->setTextMargins(kCellPadding - 2, 0, kCellPadding - 2, 0);
        return field;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *field = qobject_cast<QLineEdit *>(editor)) {
            field->setText(index.data(Qt::DisplayRole).toString());
            field->selectAll();
        }
    }

    void setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const override {}

protected:
    // A grid of one-line cells shows a text's line breaks (which the display text holds as line separators) as
    // blanks.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (option->text.contains(QChar::LineSeparator) && !showsEveryLine(index))
            option->text.replace(QChar::LineSeparator, QLatin1Char(' '));
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const bool button = index.data(PagedGridSource::ButtonRole).toBool();
        QSize size;
        QStyleOptionViewItem plain(option);
        initStyleOption(&plain, index);
        if (isPlainText(plain)) {
            const QSizeF text = m_layouts.layout(plain.text, plain.font).size();
            size = QSize(qCeil(text.width()) + 2 * textMargin(plain), qCeil(text.height()));
        } else {
            size = QStyledItemDelegate::sizeHint(option, index);
        }
        const int padding = button ? 24 : 2 * kCellPadding;
        return {size.width() + padding, qMax(size.height(), 36)};
    }

private:
    // The space the style leaves on either side of a cell's text.
    static int textMargin(const QStyleOptionViewItem &option)
    {
        const QWidget *widget = option.widget;
        const QStyle *style = widget ? widget->style() : QApplication::style();
        return style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    }

    // A text of one line without tabs or other control characters.
    static bool isPlainLine(const QString &text)
    {
        for (const QChar c : text) {
            if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
                return false;
        }
        return true;
    }

    // One line of plain text (or none) and nothing else: no picture, tick, background, selection or focus, left to
    // right and, when there is a text, left-aligned.
    static bool isPlainText(const QStyleOptionViewItem &option)
    {
        constexpr auto others = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration |
                                QStyleOptionViewItem::Alternate | QStyleOptionViewItem::WrapText;
        constexpr auto placed = Qt::AlignRight | Qt::AlignHCenter | Qt::AlignJustify;
        return !(option.features & others) && (option.text.isEmpty() || !(option.displayAlignment & placed)) &&
               option.backgroundBrush.style() == Qt::NoBrush &&
               !(option.state & (QStyle::State_Selected | QStyle::State_HasFocus)) &&
               option.direction == Qt::LeftToRight && isPlainLine(option.text);
    }

    // Draws a plain text cell from its kept layout; false when the style must draw it.
    bool paintPlainText(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
    {
        QStyleOptionViewItem cell(option);
        initStyleOption(&cell, index);
        if (!isPlainText(cell))
            return false;
        if (cell.text.isEmpty())
            return true;
        const int margin = textMargin(cell);
        const QRect area = cell.rect.adjusted(margin, 0, -margin, 0);
        const QStaticText text = m_layouts.layout(cell.text, cell.font);
        const QSizeF size = text.size();
        // A text wider than its cell is elided by the style.
        if (size.width() > area.width())
            return false;
        QPalette::ColorGroup group = cell.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        if (group == QPalette::Normal && !(cell.state & QStyle::State_Active))
            group = QPalette::Inactive;
        const QRect place = QStyle::alignedRect(cell.direction, cell.displayAlignment, size.toSize(), area);
        painter->save();
        painter->setFont(cell.font);
        painter->setPen(cell.palette.color(group, QPalette::Text));
        painter->drawStaticText(place.topLeft(), text);
        painter->restore();
        return true;
    }

    mutable CellTextLayouts m_layouts;
};

} // namespace

PagedGridTable::PagedGridTable(QWidget *parent)
    : QTableView(parent)
{
    setObjectName(QStringLiteral("pagedGridTable"));
    setItemDelegate(new GridCellDelegate(this));
    setSelectionMode(QAbstractItemView::NoSelection);
    // Rows are never selected; a text cell's own text is, in its read-only field.
    setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked);
    setFocusPolicy(Qt::NoFocus);
    setShowGrid(true);
    setWordWrap(false);
    setMouseTracking(true);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(40);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setMinimumSectionSize(40);
    const QColor primary = getPrimaryColor();
    setStyleSheet(QStringLiteral("QTableView { gridline-color: #E0E0E0; background: white; }"
                                 "QHeaderView::section { background: %1; color: white; font-weight: bold;"
                                 " padding: 6px 8px; border: none; border-right: 1px solid #E0E0E0;"
                                 " border-bottom: 1px solid #E0E0E0; }")
                      .arg(primary.name()));
}

std::pair<int, int> PagedGridTable::rowsInView() const
{
    const int rows = model() ? model()->rowCount() : 0;
    if (rows == 0)
        return {-1, -1};
    // Before the first layout, or with rows that do not fill the viewport, the end is the last row.
    const int top = qMax(0, rowAt(0));
    int bottom = rowAt(viewport()->height() - 1);
    if (bottom < 0)
        bottom = rows - 1;
    // A viewport not laid out yet can be of any height: measure a screenful at most.
    return {top, qMin(bottom, top + 100)};
}

int PagedGridTable::cellWidth(int row, int column)
{
    if (m_cellWidths.size() <= row)
        m_cellWidths.resize(row + 1);
    QList<int> &widths = m_cellWidths[row];
    const int columns = model()->columnCount();
    if (widths.size() != columns)
        widths.fill(-1, columns);
    int &width = widths[column];
    if (width < 0) {
        const QModelIndex index = model()->index(row, column);
        if (QWidget *widget = indexWidget(index)) {
            width = widget->sizeHint().width();
        } else {
            QStyleOptionViewItem option;
            initViewItemOption(&option);
            width = itemDelegateForIndex(index)->sizeHint(option, index).width();
        }
        // The grid line beside the cell.
        if (showGrid())
            ++width;
    }
    return width;
}

void PagedGridTable::forgetCellWidths()
{
    m_cellWidths.clear();
    m_headerWidths.clear();
    m_fitted = false;
}

void PagedGridTable::setModel(QAbstractItemModel *model)
{
    if (this->model())
        disconnect(this->model(), &QAbstractItemModel::headerDataChanged, this, nullptr);
    QTableView::setModel(model);
    forgetCellWidths();
    // A header whose text changes ("Select all", "Unselect all") is measured again at the next fit.
    if (model)
        connect(model, &QAbstractItemModel::headerDataChanged, this, [this] {
            m_headerWidths.clear();
            m_fitted = false;
        });
}

void PagedGridTable::changeEvent(QEvent *event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        forgetCellWidths();
}

void PagedGridTable::fitColumns()
{
    auto *source = qobject_cast<PagedGridSource *>(model());
    if (!source)
        return;
    const std::pair<int, int> rows = rowsInView();
    // The same rows as at the last fit, none of them changed: the widths stand.
    if (m_fitted && rows == m_fittedRows)
        return;
    m_fitted = true;
    m_fittedRows = rows;
    const QList<GridColumn> &columns = source->columns();
    // The header's texts are measured once, and again only when they change; not as the rows come and go.
    if (m_headerWidths.size() != columns.size()) {
        m_headerWidths.clear();
        for (int c = 0; c < columns.size(); ++c)
            m_headerWidths.append(horizontalHeader()->sectionSizeHint(c));
    }
    for (int c = 0; c < columns.size(); ++c) {
        int width = m_headerWidths.at(c);
        for (int r = rows.first; r >= 0 && r <= rows.second; ++r)
            width = qMax(width, cellWidth(r, c));
        width = qMax(width, columns.at(c).minimumWidth);
        if (columns.at(c).maximumWidth > 0)
            width = qMin(width, columns.at(c).maximumWidth);
        if (columnWidth(c) != width)
            setColumnWidth(c, width);
    }
}

std::pair<int, int> PagedGridTable::rowsAtScrollValue(int value) const
{
    const int rows = model() ? model()->rowCount() : 0;
    if (rows == 0)
        return {-1, -1};
    const QHeaderView *header = verticalHeader();
    const int top =
        verticalScrollMode() == ScrollPerPixel ? value : header->sectionPosition(header->logicalIndex(value));
    // The header finds a position counted from its own offset, which still holds the old value.
    const int first = qMax(0, header->logicalIndexAt(top - header->offset()));
    int last = header->logicalIndexAt(top + viewport()->height() - 1 - header->offset());
    if (last < 0)
        last = rows - 1;
    return {first, qMin(last, first + 100)};
}

void PagedGridTable::releaseCellWidgets(std::pair<int, int> rows, bool now)
{
    for (qsizetype i = m_widgetCells.size() - 1; i >= 0; --i) {
        const QPersistentModelIndex cell = m_widgetCells.at(i);
        if (!cell.isValid()) {
            m_widgetCells.removeAt(i);
            continue;
        }
        if (cell.row() >= rows.first && cell.row() <= rows.second)
            continue;
        QWidget *widget = indexWidget(cell);
        if (widget && inUse(widget))
            continue;
        m_widgetCells.removeAt(i);
        // The view deletes it on the next turn of the event loop; until then it is neither shown nor drawn.
        setIndexWidget(cell, nullptr);
        if (!widget)
            continue;
        widget->hide();
        if (now)
            delete widget;
    }
}

void PagedGridTable::scrollContentsBy(int dx, int dy)
{
    // The rows leaving the view let go of their widgets before the view moves its children, so it moves only those
    // that stay. Deleted at once: scrolling through a long list faster than the event loop turns would otherwise
    // leave every row passed by holding its widget, moved at each further step. (Called for a scroll only, never
    // from within a cell's own widget, which could not be deleted then.)
    if (dy != 0 && !m_widgetCells.isEmpty())
        releaseCellWidgets(rowsAtScrollValue(verticalScrollBar()->value()), true);
    QTableView::scrollContentsBy(dx, dy);
}

void PagedGridTable::placeCellWidgets()
{
    auto *source = qobject_cast<PagedGridSource *>(model());
    if (!source)
        return;
    const std::pair<int, int> rows = rowsInView();
    const QList<GridColumn> &columns = source->columns();
    // A grid that shrinks for a moment (the load-more bar showing) keeps the widgets of the rows just out of view;
    // a scroll lets go of every row it leaves (scrollContentsBy).
    const int screen = rows.second - rows.first + 1;
    releaseCellWidgets({rows.first - screen, rows.second + screen}, false);
    bool placed = false;
    for (int c = 0; c < columns.size(); ++c) {
        if (!columns.at(c).widgetCells)
            continue;
        for (int r = rows.first; r >= 0 && r <= rows.second; ++r) {
            const QModelIndex index = source->index(r, c);
            if (indexWidget(index))
                continue;
            if (QWidget *widget = source->cellWidget(r, columns.at(c).key, viewport())) {
                setIndexWidget(index, widget);
                m_widgetCells.append(QPersistentModelIndex(index));
                if (r < m_cellWidths.size() && c < m_cellWidths.at(r).size())
                    m_cellWidths[r][c] = -1;
                placed = true;
            }
        }
    }
    // The new widgets' widths count from now on.
    if (placed)
        m_fitted = false;
}

void PagedGridTable::rememberCellWidths()
{
    m_widthsById.clear();
    auto *source = qobject_cast<PagedGridSource *>(model());
    if (!source)
        return;
    for (int r = 0; r < m_cellWidths.size() && r < source->rowCount(); ++r) {
        if (!m_cellWidths.at(r).isEmpty())
            m_widthsById.insert(source->row(r).id, m_cellWidths.at(r));
    }
}

void PagedGridTable::layoutRows()
{
    executeDelayedItemsLayout();
    m_cellWidths.clear();
    m_fitted = false;
    auto *source = qobject_cast<PagedGridSource *>(model());
    if (source && !m_widthsById.isEmpty()) {
        const std::pair<int, int> rows = rowsInView();
        for (int r = rows.first; r >= 0 && r <= rows.second; ++r) {
            const auto found = m_widthsById.constFind(source->row(r).id);
            if (found == m_widthsById.constEnd())
                continue;
            if (m_cellWidths.size() <= r)
                m_cellWidths.resize(r + 1);
            m_cellWidths[r] = *found;
        }
    }
    m_widthsById.clear();
}

void PagedGridTable::fitRowHeights(int first, int last)
{
    auto *source = qobject_cast<PagedGridSource *>(model());
    if (!source || !source->multiLineText())
        return;
    const int lineHeight = fontMetrics().lineSpacing();
    const int oneLine = verticalHeader()->defaultSectionSize();
    const int columns = source->columnCount();
    for (int r = qMax(0, first); r <= last && r < source->rowCount(); ++r) {
        qsizetype lines = 1;
        for (int c = 0; c < columns; ++c)
            lines = qMax(lines, source->row(r).cells.value(c).count(QLatin1Char('\n')) + 1);
        const int height = lines > 1 ? qMax(oneLine, int(lines) * lineHeight + 2 * kCellPadding + 8) : oneLine;
        if (rowHeight(r) != height)
            setRowHeight(r, height);
    }
}

void PagedGridTable::setRowLinesOnly(bool rowLinesOnly)
{
    m_rowLinesOnly = rowLinesOnly;
    setShowGrid(!rowLinesOnly);
    forgetCellWidths();
    viewport()->update();
}

void PagedGridTable::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    // A taller grid shows more rows.
    placeCellWidgets();
    fitColumns();
}

void PagedGridTable::mouseReleaseEvent(QMouseEvent *event)
{
    QTableView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (reportsClicks(index))
        emit buttonClicked(index);
}

void PagedGridTable::mouseMoveEvent(QMouseEvent *event)
{
    QTableView::mouseMoveEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    viewport()->setCursor(reportsClicks(index) ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

PagedGridView::PagedGridView(PagedGridSource *source, QWidget *parent)
    : QWidget(parent)
    , m_source(source)
    , m_table(new PagedGridTable(this))
    , m_loadMoreBar(new QFrame(this))
{
    setObjectName(QStringLiteral("pagedGridView"));
    m_source->setParent(this);
    m_table->setModel(m_source);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_table, 1);

    m_loadMoreBar->setObjectName(QStringLiteral("loadMoreBar"));
    m_loadMoreBar->setFixedHeight(60);
    m_loadMoreBar->setStyleSheet(QStringLiteral("#loadMoreBar { background: white; border-top: 1px solid #BDBDBD; }"));
    auto *barLayout = new QHBoxLayout(m_loadMoreBar);
    barLayout->addWidget(new BusySpinner(28, getPrimaryColor(), m_loadMoreBar), 0, Qt::AlignCenter);
    m_loadMoreBar->hide();
    layout->addWidget(m_loadMoreBar);

    connect(m_source, &PagedGridSource::loadingMoreChanged, m_loadMoreBar, &QWidget::setVisible);
    connect(m_table, &PagedGridTable::buttonClicked, this, [this](const QModelIndex &index) {
        const QList<GridColumn> &columns = m_source->columns();
        if (index.column() < columns.size())
            m_source->activate(index.row(), columns.at(index.column()).key);
    });
    // Only the user reaching the end asks for more. The range also changes by itself (the load-more bar hiding
    // shrinks it and moves a position at the old end back onto the new one), which is no reason to ask again. So
    // the end counts when a scroll-bar action reaches it, or when the position moves forward onto it (dragging,
    // the keyboard).
    connect(m_table->verticalScrollBar(), &QAbstractSlider::actionTriggered, this, [this](int) {
        const QScrollBar *bar = m_table->verticalScrollBar();
        // Asked for once the action has moved the position: the load-more bar showing changes the range, which
        // within the action would put the position back where it was.
        if (bar->sliderPosition() > 0 && bar->sliderPosition() >= bar->maximum())
            QMetaObject::invokeMethod(m_source, &PagedGridSource::requestMore, Qt::QueuedConnection);
    });
    connect(m_table->verticalScrollBar(), &QScrollBar::valueChanged, this, &PagedGridView::onScrolled);
    // Widths follow the rows in view: after a page arrives and as the rows in view change. Appended rows keep
    // the widths measured for the rows before them; replaced or changed rows are measured again.
    auto fit = [this] {
        m_table->placeCellWidgets();
        m_table->fitColumns();
    };
    auto refit = [this, fit] {
        m_table->forgetCellWidths();
        fit();
    };
    connect(m_source, &QAbstractItemModel::modelReset, this, [this, refit] {
        m_table->fitRowHeights(0, m_source->rowCount() - 1);
        refit();
    });
    // A filter picked the rows again: those that stay keep their widgets and widths.
    connect(m_source, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] { m_table->rememberCellWidths(); });
    connect(m_source, &QAbstractItemModel::layoutChanged, this, [this, fit] {
        m_table->layoutRows();
        m_table->fitRowHeights(0, m_source->rowCount() - 1);
        fit();
    });
    connect(m_source, &QAbstractItemModel::dataChanged, this, refit);
    connect(m_source, &QAbstractItemModel::rowsInserted, this, [this, fit](const QModelIndex &, int first, int last) {
        m_table->fitRowHeights(first, last);
        fit();
    });
    // The first page arrived with the source.
    m_table->fitRowHeights(0, m_source->rowCount() - 1);
    QTimer::singleShot(0, this, fit);
}

void PagedGridView::onScrolled(int value)
{
    const bool forward = value > m_lastValue;
    m_lastValue = value;
    m_table->placeCellWidgets();
    m_table->fitColumns();
    if (forward && value > 0 && value >= m_table->verticalScrollBar()->maximum())
        m_source->requestMore();
}

PagedGridHolder::PagedGridHolder(QWidget *parent)
    : QWidget(parent)
    , m_stack(new QStackedLayout(this))
{
    setObjectName(QStringLiteral("pagedGridHolder"));
}

void PagedGridHolder::showPage(QWidget *page)
{
    if (m_page) {
        m_stack->removeWidget(m_page);
        m_page->hide();
        m_page->deleteLater();
    }
    m_grid = qobject_cast<PagedGridView *>(page);
    m_page = page;
    m_stack->addWidget(page);
    m_stack->setCurrentWidget(page);
}

void PagedGridHolder::showFailure(const QString &message)
{
    showPage(makeGridFailurePanel(message, this));
}

void PagedGridHolder::load(FetchFirstPage fetch, MakeSource makeSource)
{
    run(std::move(fetch), std::move(makeSource), ++m_generation);
}

QCoro::Task<void> PagedGridHolder::run(FetchFirstPage fetch, MakeSource makeSource, quint64 generation)
{
    m_loading = true;
    showPage(new LoadingWidget(this));
    QPointer<PagedGridHolder> self(this);
    std::optional<ApiResponse> response;
    QString failure;
    try {
        response = co_await fetch();
    } catch (const std::exception &error) {
        failure = errorMessage(error);
    }
    if (!self || generation != m_generation)
        co_return;
    m_loading = false;
    if (!response) {
        showFailure(failure);
    } else if (!response->isSuccess()) {
        showFailure(response->message);
    } else {
        PagedGridSource *source = nullptr;
        try {
            source = makeSource(response->data);
        } catch (const std::exception &error) {
            showFailure(errorMessage(error));
            emit settled();
            co_return;
        }
        if (source) {
            showPage(new PagedGridView(source, this));
        } else if (m_makeEmptyView) {
            showPage(m_makeEmptyView(this));
        } else {
            auto *empty = new QLabel(m_emptyText, this);
            empty->setObjectName(QStringLiteral("gridEmptyText"));
            empty->setAlignment(Qt::AlignCenter);
            showPage(empty);
        }
    }
    emit settled();
}

void PagedGridHolder::setEmptyButton(const QString &holderName, const QString &text,
                                     std::function<void(QWidget *holder)> pressed)
{
    setEmptyView([holderName, text, pressed](QWidget *parent) -> QWidget * {
        auto *holder = new QWidget(parent);
        holder->setObjectName(holderName);
        auto *column = new QVBoxLayout(holder);
        auto *button = new QPushButton(text, holder);
        button->setObjectName(QStringLiteral("createFromSearch"));
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; font-weight: bold; border: none; padding: 8px; }")
                .arg(getPrimaryColor().name()));
        QObject::connect(button, &QPushButton::clicked, holder, [holder, pressed] {
            if (pressed)
                pressed(holder);
        });
        column->addStretch(1);
        column->addWidget(button, 0, Qt::AlignCenter);
        column->addStretch(1);
        return holder;
    });
}

} // namespace pos
