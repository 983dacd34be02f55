#include "screen/resume_cart/cart_pause_list_logs_data_grid_source.h"

#include "model/json_read.h"
#include "model/record_read_error.h"
#include "screen/resume_cart/pause_cart_types.h"
#include "util/api/checkout_api.h"

#include <QDateTime>
#include <QLocale>

#include "model/json.h"

namespace pos {

QList<GridColumn> pauseCartColumns(bool isCustomer)
{
    QList<GridColumn> columns = {
        {QStringLiteral("date"), QStringLiteral("Date"), 100},
        {QStringLiteral("time"), QStringLiteral("Time"), 100},
        {QStringLiteral("resume"), QStringLiteral("Resume"), 120},
        {QStringLiteral("cancel"), QStringLiteral("Cancel"), 120},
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
    const Json *list = read::find(object, "carts");
    if (!list || list->is_null())
        return carts;
    if (!list->is_array())
        throw RecordReadError("carts", "not a list");
    for (const auto &entry : *list)
        carts.append(CartModel::fromJson(entry));
    return carts;
}

CartPauseListLogsDataGridSource::CartPauseListLogsDataGridSource(QList<CartModel> carts, StoreModel store,
                                                                 QString query, QString searchField, QString type,
                                                                 std::function<void()> refresh, bool isCustomer,
                                                                 QObject *parent)
    : PagedGridSource(pauseCartColumns(isCustomer), parent)
    , m_store(std::move(store))
    , m_query(std::move(query))
    , m_searchField(std::move(searchField))
    , m_type(std::move(type))
    , m_refresh(std::move(refresh))
    , m_isCustomer(isCustomer)
{
    QList<GridRow> rows;
    for (const CartModel &cart : carts) {
        rows.append(rowOf(cart));
        if (!m_carts.contains(cart.id))
            m_carts.insert(cart.id, cart);
    }
    // Every id shown so far, the first page's included: a cart that comes again on a later page is not shown twice.
    setFirstPage(std::move(rows));
}

QVariant CartPauseListLogsDataGridSource::cellData(int row, int column, int role) const
{
    if (role == Qt::UserRole)
        return this->row(row).id;
    // A text cell opens read-only with its text, so that it can be selected.
    if (role == Qt::EditRole)
        role = Qt::DisplayRole;
    const QString &key = columns().at(column).key;
    // The resume and cancel cells hold buttons.
    if ((key == QLatin1String("resume") || key == QLatin1String("cancel")) && role == Qt::ToolTipRole)
        return {};
    return PagedGridSource::cellData(row, column, role);
}

Qt::ItemFlags CartPauseListLogsDataGridSource::flags(const QModelIndex &index) const
{
    // Rows cannot be selected; a text cell opens read-only so its text can be selected.
    if (!index.isValid())
        return Qt::NoItemFlags;
    const QString &key = columns().at(index.column()).key;
    if (key == QLatin1String("resume") || key == QLatin1String("cancel"))
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

QString CartPauseListLogsDataGridSource::cartIdAt(int row) const
{
    return row >= 0 && row < rowCount() ? this->row(row).id : QString();
}

std::optional<CartModel> CartPauseListLogsDataGridSource::cartById(const QString &id) const
{
    const auto found = m_carts.constFind(id);
    if (found == m_carts.constEnd())
        return std::nullopt;
    return *found;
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
    const QLocale english(QLocale::English, QLocale::UnitedKingdom);
    const QDateTime created = QDateTime::fromMSecsSinceEpoch(cart.createdOn);
    const QString none = QStringLiteral("-");
    QString party;
    QString partyEmail;
    if (m_isCustomer) {
        party = cart.customerData ? cart.customerData->name : none;
        partyEmail = cart.customerData ? cart.customerData->email : none;
    } else {
        party = cart.supplierData ? cart.supplierData->name : none;
        partyEmail = cart.supplierData ? cart.supplierData->email : none;
    }
    GridRow row;
    row.id = cart.id;
    // In column order; the resume and cancel cells are buttons and hold no text.
    row.cells << english.toString(created, QStringLiteral("dd MMMM yyyy"))
              << english.toString(created, QStringLiteral("hh:mm AP")) << QString() << QString()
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
    const QList<CartModel> carts = readPausedCarts(data);
    Page page;
    page.nextPage = read::required<int>(data.get(), "page");
    for (const CartModel &cart : carts) {
        // A cart of the other mode is not listed here.
        if (!belongsToPauseCartMode(cart, m_isCustomer))
            continue;
        page.rows.append(rowOf(cart));
        // A cart already shown keeps the record its row was made from.
        if (!m_carts.contains(cart.id))
            m_carts.insert(cart.id, cart);
    }
    return page;
}

} // namespace pos
