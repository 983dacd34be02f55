/*
 * Loads the first page of a store's paused carts for one fixed set of filters and ends as a grid,
 * an empty text or a failure. The constructor starts the load with two functions, one that fetches
 * and one that builds the row source, and onSettled records the outcome once it is known. The
 * message accessors answer from that record, the others from the grid itself. The filters are set
 * only at construction, so other filters need a new object.
 */
#include "screen/resume_cart/cart_pause_list_datagrid_screen.h"

#include "screen/resume_cart/cart_pause_list_logs_data_grid_source.h"
#include "screen/resume_cart/pause_cart_types.h"
#include "util/api/checkout_api.h"

#include <QHeaderView>
#include <QLabel>

namespace pos {

CartPauseListDatagridScreen::CartPauseListDatagridScreen(StoreModel store, QString query, QString searchField,
                                                         QString type, std::function<void()> refresh, bool isCustomer,
                                                         ResumeCartServices services, QWidget *parent)
    : PagedGridHolder(parent)
    , m_store(std::move(store))
    , m_query(std::move(query))
    , m_searchField(std::move(searchField))
    , m_type(std::move(type))
    , m_isCustomer(isCustomer)
{
    setObjectName(QStringLiteral("cartPauseListDatagridScreen"));
    // Connected before the load starts, so that its outcome cannot come before this screen
    // listens.
    connect(this, &PagedGridHolder::settled, this, &CartPauseListDatagridScreen::onSettled);
    // The two functions given to load() hold copies and not this, so neither of them reads a
    // member of the screen.
    const StoreModel shop = m_store;
    const QString listQuery = m_query;
    const QString field = m_searchField;
    const QString cartType = m_type;
    load([shop, listQuery, field,
          cartType] { return api::getPausedCartsByStore(0, listQuery, field, shop.id, cartType); },
         [shop, listQuery, field, cartType, refresh = std::move(refresh), isCustomer,
          services = std::move(services)](const JsonValue &data) -> PagedGridSource * {
             const QList<CartModel> carts = readPausedCarts(data);
             if (carts.isEmpty())
                 return nullptr;
             // A page whose carts all belong to the other mode shows an empty grid, not the empty text.
             QList<CartModel> kept;
             for (const CartModel &cart : carts) {
                 if (belongsToPauseCartMode(cart, isCustomer))
                     kept.append(cart);
             }
             return new CartPauseListLogsDataGridSource(std::move(kept), shop, listQuery, field, cartType, refresh,
                                                        isCustomer, services);
         });
}

void CartPauseListDatagridScreen::onSettled()
{
    // Without a grid the outcome is a failure or an empty list, told apart only by a child named
    // gridFailure. If that name no longer matched, each failure would be recorded as empty.
    if (!grid()) {
        m_state = findChild<QWidget *>(QStringLiteral("gridFailure")) ? State::failed : State::empty;
        return;
    }
    PagedGridTable *grid = table();
    // Rows are parted by horizontal lines only, and tall enough for their buttons.
    grid->setRowLinesOnly(true);
    // A button's cell keeps 6 pixels free above and below, so a row of 48 leaves 36 for the
    // button.
    grid->verticalHeader()->setDefaultSectionSize(48);
    // The buttons are there as soon as the rows are.
    grid->placeCellWidgets();
    grid->fitColumns();
    m_state = State::grid;
}

PagedGridTable *CartPauseListDatagridScreen::table() const
{
    return grid() ? grid()->table() : nullptr;
}

CartPauseListLogsDataGridSource *CartPauseListDatagridScreen::source() const
{
    return grid() ? qobject_cast<CartPauseListLogsDataGridSource *>(grid()->source()) : nullptr;
}

QLabel *CartPauseListDatagridScreen::messageTitle() const
{
    if (m_state == State::failed)
        return findChild<QLabel *>(QStringLiteral("gridFailureTitle"));
    if (m_state == State::empty)
        return findChild<QLabel *>(QStringLiteral("gridEmptyText"));
    return nullptr;
}

QLabel *CartPauseListDatagridScreen::messageText() const
{
    return m_state == State::failed ? findChild<QLabel *>(QStringLiteral("gridFailureMessage")) : nullptr;
}

QWidget *CartPauseListDatagridScreen::loadMoreBar() const
{
    return grid() ? grid()->loadMoreBar() : nullptr;
}

// Does nothing without a grid, nor while a further page is already being loaded.
void CartPauseListDatagridScreen::loadMoreRows()
{
    if (CartPauseListLogsDataGridSource *rows = source(); rows && !rows->isLoadingMore())
        rows->handleLoadMoreRows();
}

} // namespace pos
