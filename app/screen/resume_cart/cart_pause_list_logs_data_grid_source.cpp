#include "screen/resume_cart/cart_pause_list_logs_data_grid_source.h"

#include "model/json_read.h"
#include "model/record_read_error.h"
#include "platform/platform_helpers.h"
#include "screen/resume_cart/pause_cart_types.h"
#include "util/api/checkout_api.h"
#include "util/toast.h"

#include <QDateTime>
#include <QDebug>
#include <QLocale>
#include <QPointer>

#include "model/json.h"

namespace pos {

QList<PauseCartColumn> pauseCartColumns(bool isCustomer)
{
    QList<PauseCartColumn> columns = {
        {QStringLiteral("date"), QStringLiteral("Date"), 100},
        {QStringLiteral("time"), QStringLiteral("Time"), 100},
        {QStringLiteral("resume"), QStringLiteral("Resume"), 120},
        {QStringLiteral("cancel"), QStringLiteral("Cancel"), 120},
        {QStringLiteral("type"), QStringLiteral("Type"), 100},
        {QStringLiteral("staff"), QStringLiteral("Paused By"), 120},
        {QStringLiteral("terminal"), QStringLiteral("Paused From"), 120},
    };
    if (isCustomer) {
        columns.append({QStringLiteral("customer"), QStringLiteral("Customer"), 120});
        columns.append({QStringLiteral("customerEmail"), QStringLiteral("Customer Email"), 120});
    } else {
        columns.append({QStringLiteral("supplier"), QStringLiteral("Supplier"), 120});
        columns.append({QStringLiteral("supplierEmail"), QStringLiteral("Supplier Email"), 120});
    }
    columns.append({QStringLiteral("id"), QStringLiteral("ID"), 120});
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
    : QAbstractTableModel(parent)
    , m_columns(pauseCartColumns(isCustomer))
    , m_store(std::move(store))
    , m_query(std::move(query))
    , m_searchField(std::move(searchField))
    , m_type(std::move(type))
    , m_refresh(std::move(refresh))
    , m_isCustomer(isCustomer)
{
    for (const CartModel &cart : carts) {
        m_loadedIds.insert(cart.id);
        m_rows.append(rowOf(cart, m_isCustomer));
        m_carts.insert(cart.id, cart);
    }
}

int CartPauseListLogsDataGridSource::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int CartPauseListLogsDataGridSource::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

int CartPauseListLogsDataGridSource::columnOf(const QString &key) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].key == key)
            return i;
    }
    return -1;
}

QVariant CartPauseListLogsDataGridSource::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    const QString &key = m_columns.at(index.column()).key;
    if (role == Qt::UserRole)
        return row.id;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole && role != Qt::EditRole)
        return {};
    if (key == QLatin1String("date"))
        return row.date;
    if (key == QLatin1String("time"))
        return row.time;
    if (key == QLatin1String("type"))
        return row.type;
    if (key == QLatin1String("staff"))
        return row.staff;
    if (key == QLatin1String("terminal"))
        return row.terminal;
    if (key == QLatin1String("customer") || key == QLatin1String("supplier"))
        return row.party;
    if (key == QLatin1String("customerEmail") || key == QLatin1String("supplierEmail"))
        return row.partyEmail;
    if (key == QLatin1String("id"))
        return row.id;
    // The resume and cancel cells hold buttons.
    return role == Qt::ToolTipRole ? QVariant() : QVariant(QString());
}

QVariant CartPauseListLogsDataGridSource::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_columns.at(section).header;
    return {};
}

Qt::ItemFlags CartPauseListLogsDataGridSource::flags(const QModelIndex &index) const
{
    // Rows cannot be selected; a text cell opens read-only so its text can be selected.
    if (!index.isValid())
        return Qt::NoItemFlags;
    const QString &key = m_columns.at(index.column()).key;
    if (key == QLatin1String("resume") || key == QLatin1String("cancel"))
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

QString CartPauseListLogsDataGridSource::cartIdAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).id : QString();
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
    for (const Row &row : m_rows)
        ids.append(row.id);
    return ids;
}

CartPauseListLogsDataGridSource::Row CartPauseListLogsDataGridSource::rowOf(const CartModel &cart, bool isCustomer)
{
    const QLocale english(QLocale::English, QLocale::UnitedKingdom);
    const QDateTime created = QDateTime::fromMSecsSinceEpoch(cart.createdOn);
    const QString none = QStringLiteral("-");
    Row row;
    row.id = cart.id;
    row.date = english.toString(created, QStringLiteral("dd MMMM yyyy"));
    row.time = english.toString(created, QStringLiteral("hh:mm AP"));
    row.type = pauseCartTypeDisplayName(cart.type);
    row.staff = cart.staffData ? cart.staffData->name : none;
    row.terminal = cart.terminalData ? cart.terminalData->name : none;
    if (isCustomer) {
        row.party = cart.customerData ? cart.customerData->name : none;
        row.partyEmail = cart.customerData ? cart.customerData->email : none;
    } else {
        row.party = cart.supplierData ? cart.supplierData->name : none;
        row.partyEmail = cart.supplierData ? cart.supplierData->email : none;
    }
    return row;
}

void CartPauseListLogsDataGridSource::append(const QList<CartModel> &carts)
{
    if (carts.isEmpty())
        return;
    const int first = int(m_rows.size());
    beginInsertRows(QModelIndex(), first, first + int(carts.size()) - 1);
    for (const CartModel &cart : carts) {
        m_rows.append(rowOf(cart, m_isCustomer));
        m_carts.insert(cart.id, cart);
    }
    endInsertRows();
}

void CartPauseListLogsDataGridSource::setLoadingMore(bool loading)
{
    if (m_loadingMore == loading)
        return;
    m_loadingMore = loading;
    emit loadingMoreChanged(loading);
}

QCoro::Task<void> CartPauseListLogsDataGridSource::handleLoadMoreRows()
{
    if (m_loadingMore)
        co_return;
    setLoadingMore(true);
    QPointer<CartPauseListLogsDataGridSource> self(this);
    try {
        const ApiResponse reply =
            co_await api::getPausedCartsByStore(m_nextPage, m_query, m_searchField, m_store.id, m_type);
        if (!self)
            co_return;
        if (!reply.isSuccess()) {
            toast(reply.message);
        } else {
            const QList<CartModel> carts = readPausedCarts(reply.data);
            const int page = read::required<int>(reply.data.get(), "page");
            QList<CartModel> fresh;
            for (const CartModel &cart : carts) {
                if (m_loadedIds.contains(cart.id)) {
                    qDebug().noquote() << QStringLiteral("Repeating Id : ") + cart.id;
                    continue;
                }
                m_loadedIds.insert(cart.id);
                if (belongsToPauseCartMode(cart, m_isCustomer))
                    fresh.append(cart);
            }
            m_nextPage = page;
            append(fresh);
        }
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        handleError(error);
    }
    setLoadingMore(false);
}

} // namespace pos
