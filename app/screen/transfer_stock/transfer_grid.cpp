/*
 * Turns transfer statuses into colours and tick permission, draws the select-all heading, and
 * wires the search and sort header to its screen. The header keeps no filter state of its own: an
 * event writes through a pointer into a string the screen owns, then runs the screen's callback,
 * so the callback can already read the new value. Suggestions take a separate path, from the
 * search box through a coroutine to the given request and back as a list of names. The badge
 * button is built from two labels in a layout and therefore works out its own size.
 */
#include "screen/transfer_stock/transfer_grid.h"

#include "screen/transfer_stock/transfer_quantity.h"
#include "widget/controls/drop_down_widget.h"
#include "widget/controls/line_icons.h"
#include "widget/controls/suggestion_field.h"
#include "widget/grid/paged_grid_view.h"

#include "util/logging.h"
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLoggingCategory>
#include <QPainter>
#include <QPixmap>

Q_LOGGING_CATEGORY(lcTransferGrid, "pos.transfer.grid")

namespace pos::transfer {

// The tests run from top to bottom and the first match wins, so a status holding both "pending"
// and "cancel" is orange. "Partially Transferred" gives brown with transferList true and green
// with it false. An empty or unknown status also ends up green.
QColor statusColor(const QString &status, bool transferList)
{
    const QString lower = transferList ? status.trimmed().toLower() : status.toLower();
    if (lower.contains(QLatin1String("pending")))
        return QColor(0xFF, 0xA7, 0x26);
    if (lower.contains(QLatin1String("cancel")) || lower.contains(QLatin1String("reject")))
        return QColor(0xEF, 0x53, 0x50);
    if (transferList && lower.contains(QLatin1String("partially transferred")))
        return QColor(0x8D, 0x6E, 0x63);
    return QColor(0x66, 0xBB, 0x6A);
}

// "Partially transferred" is refused by the same test as "Transferred", because it contains that
// word. A rejected or empty status contains neither word and can be ticked.
bool isTickable(const QString &status)
{
    const QString lower = status.toLower();
    return !lower.contains(QLatin1String("cancel")) && !lower.contains(QLatin1String("transferred"));
}

QString orDash(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("-") : text;
}

QIcon selectAllIcon(bool mixed)
{
    QPixmap pixmap(18, 18);
    // A new QPixmap starts with undefined content, so it is cleared before painting. The pen is 2
    // wide and centred on a rectangle from 1 to 17, so the outline reaches from 0 to 18, the full
    // pixmap.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 2));
    painter.drawRoundedRect(QRectF(1, 1, 16, 16), 2, 2);
    if (mixed)
        painter.drawLine(QPointF(5, 9), QPointF(13, 9));
    // Painting has to end before the pixmap is copied into the icon.
    painter.end();
    return QIcon(pixmap);
}

QString selectAllText(bool mixed)
{
    return mixed ? QStringLiteral("Unselect all") : QStringLiteral("Select all");
}

void onSelectAllPressed(PagedGridView *grid, std::function<void()> toggle)
{
    QHeaderView *header = grid->table()->horizontalHeader();
    // The header emits sectionClicked only while its sections are clickable. The grid is the
    // connection's context, so the connection ends with it. Each call adds a connection: calling
    // this twice for one grid would run the toggle twice per press.
    header->setSectionsClickable(true);
    QObject::connect(header, &QHeaderView::sectionClicked, grid, [toggle](int section) {
        if (section == 0 && toggle)
            toggle();
    });
}

const QList<QPair<QString, QString>> &sortFields()
{
    // Built once, on the first call, so the returned reference stays valid afterwards. The second
    // text of a pair is what addSearchSortControls stores in the screen's string.
    static const QList<QPair<QString, QString>> fields{
        {QStringLiteral("Name"), QStringLiteral("name")},
        {QStringLiteral("Description"), QStringLiteral("description")},
        {QStringLiteral("Barcode (EAN or UPC)"), QStringLiteral("barcode")},
        {QStringLiteral("Condition"), QStringLiteral("condition")},
        {QStringLiteral("Buying"), QStringLiteral("costPrice")},
        {QStringLiteral("Selling"), QStringLiteral("price")},
        {QStringLiteral("Buying From"), QStringLiteral("costPriceFrom")},
        {QStringLiteral("Selling From"), QStringLiteral("priceFrom")},
        {QStringLiteral("VAT"), QStringLiteral("vat")},
        {QStringLiteral("Remaining Stock"), QStringLiteral("remainingStock")},
        {QStringLiteral("Lost Stock"), QStringLiteral("lostStock")},
        {QStringLiteral("Items Sold"), QStringLiteral("itemsSold")},
        {QStringLiteral("Created on"), QStringLiteral("createdOn")},
        {QStringLiteral("Updated on"), QStringLiteral("updatedOn")},
    };
    return fields;
}

const QList<QPair<QString, QString>> &sortDirections()
{
    static const QList<QPair<QString, QString>> directions{{QStringLiteral("Ascending"), QStringLiteral("asc")},
                                                           {QStringLiteral("Descending"), QStringLiteral("desc")}};
    return directions;
}

// Both parameters are taken by value because the coroutine needs its own copies while the request
// is awaited; a reference could outlive the caller's object.
QCoro::Task<QStringList> suggestionsOf(QString text, std::function<QCoro::Task<ApiResponse>(QString)> ask)
{
    if (text.isEmpty())
        co_return QStringList();
    try {
        const ApiResponse reply = co_await ask(text);
        co_return nameSuggestions(text, reply);
    } catch (const std::exception &error) {
        // A failed request only costs the extra names: control leaves the handler and reaches the
        // last line, which offers the typed text alone.
        posDebug(lcTransferGrid).noquote() << "Suggestions failed:" << error.what();
    }
    co_return QStringList{text};
}

SearchSortControls addSearchSortControls(QHBoxLayout *row, QWidget *bar, QObject *owner,
                                         std::function<QCoro::Task<ApiResponse>(QString)> ask, QString *query,
                                         QString *orderBy, QString *sortBy, std::function<void()> changed)
{
    SearchSortControls controls;
    // This lambda is no coroutine itself. It hands copies of the text and the request to
    // suggestionsOf, so its captures need not live until the reply arrives.
    controls.search = new SuggestionField([ask](QString text) { return suggestionsOf(std::move(text), ask); }, bar);
    controls.search->setObjectName(QStringLiteral("searchProduct"));
    controls.search->setPlaceholderText(QStringLiteral("Search Product"));
    controls.search->setFixedHeight(40);
    controls.search->addAction(lineIcon(LineIcon::search, QColor(0x61, 0x61, 0x61)), QLineEdit::TrailingPosition);
    QObject::connect(controls.search, &QLineEdit::textChanged, owner, [query, changed](const QString &text) {
        *query = text;
        changed();
    });
    // A chosen text may already have arrived through textChanged. Comparing it with the stored
    // query keeps the callback from running a second time for the same text.
    QObject::connect(controls.search, &SuggestionField::chosen, owner, [query, changed](const QString &text) {
        if (*query != text) {
            *query = text;
            changed();
        }
    });
    row->addWidget(controls.search);

    // The helper captures by reference because it is used only within this function. The
    // connection inside it outlives the call and so captures by value; the strings behind the
    // pointers must live as long as the owner.
    const auto addChoice = [&](const QString &name, const QList<QPair<QString, QString>> &items, QString *value,
                               const QString &fallback) {
        QComboBox *box = makeChoiceBox(name, items, *value);
        // The activated signal comes from the user's choice, not from setting the index in code,
        // and also when the current item is picked again.
        QObject::connect(box, &QComboBox::activated, owner, [box, value, fallback, changed](int index) {
            const QString chosen = box->itemData(index).toString();
            *value = chosen.isEmpty() ? fallback : chosen;
            changed();
        });
        row->addWidget(new DropDownWidget(box));
        return box;
    };
    controls.sortField = addChoice(QStringLiteral("sortField"), sortFields(), orderBy, QStringLiteral("name"));
    controls.sortDirection =
        addChoice(QStringLiteral("sortDirection"), sortDirections(), sortBy, QStringLiteral("asc"));
    return controls;
}

// The width follows the window only when this is called again after a resize. A window 1000 wide
// gives 200; one 700 wide would give 140 and is held at 160.
void fitSearchSortControls(const SearchSortControls &controls, const QWidget *window, bool sortable)
{
    controls.sortField->setEnabled(sortable);
    controls.sortDirection->setEnabled(sortable);
    controls.search->setFixedWidth(qMax(160, window->width() / 5));
}

} // namespace pos::transfer

namespace pos {

CountBadgeButton::CountBadgeButton(const QString &label, QColor color, QWidget *parent)
    : QPushButton(parent)
    , m_badge(new QLabel(this))
    , m_label(new QLabel(label, this))
{
    // Qt style sheets write a namespace's "::" as "--" in a type selector. The selector keeps the
    // background off the child labels, and the radius is half the minimum height of 44, which
    // rounds the ends fully.
    setStyleSheet(QStringLiteral("pos--CountBadgeButton { background:%1; border-radius:22px; }").arg(color.name()));
    setMinimumHeight(44);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 4, 18, 4);
    m_badge->setObjectName(QStringLiteral("countBadge"));
    m_badge->setAlignment(Qt::AlignCenter);
    m_badge->setMinimumSize(28, 28);
    m_badge->setStyleSheet(
        QStringLiteral("background:white; color:%1; border-radius:14px; font-weight:bold; padding:0 4px;")
            .arg(color.name()));
    m_label->setStyleSheet(QStringLiteral("color:white; font-weight:bold;"));
    // The labels cover much of the button, so they let the mouse through and presses land on the
    // button itself.
    m_badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_badge);
    row->addWidget(m_label);
    setMinimumWidth(180);
}

void CountBadgeButton::setCount(qsizetype count)
{
    m_badge->setText(countBadgeText(count));
}

QString CountBadgeButton::badgeText() const
{
    return m_badge->text();
}

QString CountBadgeButton::labelText() const
{
    return m_label->text();
}

// The button has no text of its own, so the inherited hint would not count the labels. The
// layout's hint is used instead, never below the minimum of 180 by 44.
QSize CountBadgeButton::sizeHint() const
{
    // The labels' bold style sheet decides their width: polished first.
    ensurePolished();
    return layout()->sizeHint().expandedTo(minimumSize());
}

} // namespace pos
