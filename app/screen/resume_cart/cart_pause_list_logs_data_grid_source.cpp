/*
 * Turns paused carts into grid rows, both for the first page given to the constructor and for
 * later ones fetched on demand. rowOf makes the text cells, and the cart is kept beside its row so
 * that the Resume and Cancel buttons get the full record. fetchPage and readPage are the steps the
 * paged base class is given for further pages. Columns and cells are matched by position, so
 * pauseCartColumns and rowOf have to change together.
 */
#include "screen/resume_cart/cart_pause_list_logs_data_grid_source.h"

#include "model/json_read.h"
#include "model/record_read_error.h"
#include "screen/resume_cart/pause_cart_types.h"
#include "screen/resume_cart/resume_cart_buttons.h"
#include "util/api/checkout_api.h"
#include "util/date_presets.h"

#include <QHBoxLayout>

#include "model/json.h"
#include "util/person_name.h"

namespace pos {

// Seven columns are shared, two follow for the party of the mode, and the ID comes last: ten in
// all, as many as rowOf fills. cellWidget answers the keys resume and cancel with buttons.
QList<GridColumn> pauseCartColumns(bool isCustomer)
{
    QList<GridColumn> columns = {
        {QStringLiteral("date"), QStringLiteral("Date"), 100},
        {QStringLiteral("time"), QStringLiteral("Time"), 100},
        {QStringLiteral("resume"), QStringLiteral("Resume"), 120, 0, Qt::AlignLeft | Qt::AlignVCenter, true},
        {QStringLiteral("cancel"), QStringLiteral("Cancel"), 120, 0, Qt::AlignLeft | Qt::AlignVCenter, true},
        {QStringLiteral("type"), QStringLiteral("Type"), 100},
        {QStringLiteral("staff"), QStringLiteral("Paused By"), 120},
        {QStringLiteral("terminal"), QStringLiteral("Paused From"), 120},
    };
    if (isCustomer) {
        columns.append(GridColumn{QStringLiteral("customer"), QStringLiteral("Customer"), 120});
        columns.append(GridColumn{QStringLiteral("customerEmail"), QStringLiteral("Customer Email"), 120});
    } else {
        columns.append(GridColumn{QStringLiteral("supplier"), QStringLiteral("Supplier"), 120});
        columns.append(GridColumn{QStringLiteral("supplierEmail"), QStringLiteral("Supplier Email"), 120});
    }
    columns.append(GridColumn{QStringLiteral("id"), QStringLiteral("ID"), 120});
    return columns;
}

QList<CartModel> readPausedCarts(const JsonValue &data)
{
    const Json &object = data.get();
    read::requireObject(object, "paused carts");
    QList<CartModel> carts;
    // A missing or null list counts as no carts, while a value of another type is an error. One
    // unreadable entry throws as well, so a page is read whole or not at all.
    const Json *list = read::find(object, "carts");
    if (!list || list->is_null())
        return carts;
    if (!list->is_array())
        throw RecordReadError("carts", "not a list");
    for (const auto &entry : *list)
        carts.append(CartModel::fromJson(entry));
    return carts;
}

namespace {

// A button with some air around it, as a grid cell holds it.
QWidget *inCell(QPushButton *button, QWidget *parent)
{
    auto *cell = new QWidget(parent);
    cell->setObjectName(QStringLiteral("pauseCartActionCell"));
    auto *layout = new QHBoxLayout(cell);
    layout->setContentsMargins(8, 6, 8, 6);
    // The layout makes the button a child of the cell, so both are deleted together.
    layout->addWidget(button);
    return cell;
}

} // namespace

CartPauseListLogsDataGridSource::CartPauseListLogsDataGridSource(QList<CartModel> carts, StoreModel store,
                                                                 QString query, QString searchField, QString type,
                                                                 std::function<void()> refresh, bool isCustomer,
                                                                 ResumeCartServices services, QObject *parent)
    : KeyedPagedGridSource<CartModel>(pauseCartColumns(isCustomer), parent)
    , m_store(std::move(store))
    , m_query(std::move(query))
    , m_searchField(std::move(searchField))
    , m_type(std::move(type))
    , m_refresh(std::move(refresh))
    , m_isCustomer(isCustomer)
    , m_services(std::move(services))
{
    // The rows have to be made before keep() takes the carts. The mode is not checked here: the
    // caller passes only carts that belong to it.
    QList<GridRow> rows;
    rows.reserve(carts.size());
    for (const CartModel &cart : carts)
        rows.append(rowOf(cart));
    keep(std::move(carts));
    // Every id shown so far, the first page's included: a cart that comes again on a later page is not shown twice.
    setFirstPage(std::move(rows));
}

QWidget *CartPauseListLogsDataGridSource::cellWidget(int row, const QString &key, QWidget *parent)
{
    if (row < 0 || row >= rowCount())
        return nullptr;
    const CartModel &cart = record(row);
    if (key == QLatin1String("resume"))
        return inCell(new ResumeCartDataGridButton(cart, m_services), parent);
    if (key == QLatin1String("cancel"))
        return inCell(new CancelResumeCartButton(cart, m_refresh), parent);
    return nullptr;
}

// Button cells are enabled only, neither selectable nor editable; the others keep the flags of the
// base class.
Qt::ItemFlags CartPauseListLogsDataGridSource::flags(const QModelIndex &index) const
{
    // A click beside a button lands on its cell, which opens no text field over the buttons.
    if (index.isValid() && columns().at(index.column()).widgetCells)
        return Qt::ItemIsEnabled;
    return KeyedPagedGridSource<CartModel>::flags(index);
}

QString CartPauseListLogsDataGridSource::cartIdAt(int row) const
{
    // The parameter hides the inherited row() method, hence the this-> before the call. A row
    // outside the grid gives an empty string.
    return row >= 0 && row < rowCount() ? this->row(row).id : QString();
}

std::optional<CartModel> CartPauseListLogsDataGridSource::cartById(const QString &id) const
{
    // The id is looked up in the rows, and the same index then leads to the record. The result is
    // a copy, so it does not depend on the grid afterwards.
    for (int r = 0; r < rowCount(); ++r) {
        if (this->row(r).id == id)
            return record(r);
    }
    return std::nullopt;
}

QStringList CartPauseListLogsDataGridSource::shownIds() const
{
    QStringList ids;
    for (int r = 0; r < rowCount(); ++r)
        ids.append(row(r).id);
    return ids;
}

GridRow CartPauseListLogsDataGridSource::rowOf(const CartModel &cart) const
{
    // The dash marks a missing record only; a customer with an empty email leaves that cell empty.
    const QString none = QStringLiteral("-");
    QString party;
    QString partyEmail;
    if (m_isCustomer) {
        party = cart.customerData
                    ? personName(cart.customerData->name, cart.customerData->firstName, cart.customerData->lastName)
                    : none;
        partyEmail = cart.customerData ? cart.customerData->email : none;
    } else {
        party = cart.supplierData ? cart.supplierData->name : none;
        partyEmail = cart.supplierData ? cart.supplierData->email : none;
    }
    GridRow row;
    row.id = cart.id;
    // In column order; the resume and cancel cells are buttons and hold no text.
    row.cells << longDateText(cart.createdOn) << shortTimeText(cart.createdOn) << QString() << QString()
              << pauseCartTypeDisplayName(cart.type) << (cart.staffData ? cart.staffData->name : none)
              << (cart.terminalData ? cart.terminalData->name : none) << party << partyEmail << cart.id;
    return row;
}

QCoro::Task<ApiResponse> CartPauseListLogsDataGridSource::fetchPage(int page)
{
    return api::getPausedCartsByStore(page, m_query, m_searchField, m_store.id, m_type);
}

PagedGridSource::Page CartPauseListLogsDataGridSource::readPage(const JsonValue &data)
{
    QList<CartModel> carts = readPausedCarts(data);
    Page page;
    // Read before any cart is kept, so a reply without a page number throws here and leaves the
    // kept records as they were. The number is taken even when no cart of the page fits the mode.
    page.nextPage = read::required<int>(data.get(), "page");
    QList<CartModel> kept;
    for (CartModel &cart : carts) {
        // A cart of the other mode is not listed here.
        if (!belongsToPauseCartMode(cart, m_isCustomer))
            continue;
        // The row is made first, because the cart must not be read after the move below. Of three
        // carts with one of the other mode, page.rows and kept get two each, in the same order.
        page.rows.append(rowOf(cart));
        kept.append(std::move(cart));
    }
    // A cart already shown keeps the record its row was made from.
    keep(std::move(kept));
    return page;
}

} // namespace pos
