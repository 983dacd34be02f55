/*
 * Shows a store's suppliers as a paged, searchable grid with actions on each row. SupplierScreen
 * passes its current query to SupplierDataGridTable, which loads page 0 and builds a
 * SuppliersDataGridSource; the source fetches further pages with the same query and turns them
 * into rows. The route path decides what a row offers: "Select" on the listing route, a dashboard
 * column elsewhere. Ledger, edit, delete and dashboard all receive the same refresh callback,
 * through which a change can reload the list.
 */
#include "screen/supplier/supplier_screen.h"

#include "route/pages/ledger_pages.h"
#include "screen/supplier/supplier_dashboard_screen.h"

#include "bloc/cart_bloc.h"
#include "platform/platform_helpers.h"
#include "provider/authentication.h"
#include "route/app_router.h"
#include "route/navigator.h"
#include "route/route_paths.h"
#include "screen/supplier/supplier_form_screens.h"
#include "util/api/customer_api.h"
#include "util/toast.h"
#include "widget/controls/page_top_bar.h"
#include "widget/controls/suggestion_field.h"
#include "widget/drawn_icon.h"

#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QPainter>
#include <QPolygonF>
#include <QPushButton>
#include <QToolButton>

#include "model/json.h"

namespace pos {

namespace {

const QColor kRed(0xF4, 0x43, 0x36);

// Used for the first page and for later ones, so both carry the same search text, sorting and
// store. A mismatch would mix rows from different result sets.
QCoro::Task<ApiResponse> fetchSuppliers(int page, const PartyListQuery &query)
{
    return api::getSupplier(query.orderBy, page, query.query, query.sortBy, query.store.id);
}

} // namespace

// The balance is worked out for the given store, so the same supplier can show another amount
// under another store.
QString SupplierLedgerButton::text(const SupplierModel &supplier, const StoreModel &store)
{
    return partyWalletText(store, SupplierModel::getWalletBalance(store, supplier));
}

// Does nothing when no ledger page is registered. Supplier, query and callback are taken by value
// because the coroutine goes on after its caller has returned.
QCoro::Task<void> SupplierLedgerButton::press(QWidget *view, SupplierModel supplier, PartyListQuery query,
                                              const ScreenContext *services, std::function<void()> refresh)
{
    const PartyLedgerFactory *factory = findPage(*services, pages::supplierLedgerScreen);
    if (!factory || !*factory)
        co_return;
    QWidget *ledger = (*factory)(supplier.id, query.store, query.terminal, query.staff);
    const QVariant changed = co_await Navigator::openScreen(view, ledger);
    // A ledger closed without a result gives an invalid QVariant, which reads as false, so the
    // list reloads only on an explicit true.
    if (changed.toBool() && refresh)
        refresh();
}

SupplierActionButtons::SupplierActionButtons(StoreModel store, SupplierModel supplier, std::function<void()> refresh,
                                             bool offersSelect, const ScreenContext &services, QWidget *parent)
    : QWidget(parent)
    , m_store(std::move(store))
    , m_supplier(std::move(supplier))
    , m_refresh(std::move(refresh))
    , m_services(&services)
{
    setObjectName(QStringLiteral("SupplierActionButtons"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 0, 6, 0);
    row->setSpacing(6);
    // Select makes a supplier the session's, so it is created only where the caller asks for it;
    // the other two buttons are on every row.
    if (offersSelect) {
        m_select = new QPushButton(partyPersonIcon(Qt::white), QStringLiteral("Select"), this);
        m_select->setObjectName(QStringLiteral("selectParty"));
        m_select->setCursor(Qt::PointingHandCursor);
        m_select->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 4px;"
                                               " padding: 6px 10px; font-weight: bold; }")
                                    .arg(getPrimaryColor().name()));
        connect(m_select, &QPushButton::clicked, this, &SupplierActionButtons::select);
        row->addWidget(m_select, 1);
    }
    m_update = partyIconButton(QStringLiteral("updateParty"), partyEditIcon(getPrimaryColor()),
                               QStringLiteral("Update"), this);
    connect(m_update, &QToolButton::clicked, this, [this] { edit(); });
    row->addWidget(m_update);
    m_delete = partyIconButton(QStringLiteral("deleteParty"), partyDeleteIcon(kRed), QStringLiteral("Delete"), this);
    // Copied so that the delete request captures only the id and does not depend on this widget,
    // which a list reload may replace.
    const QString id = m_supplier.id;
    m_deleteAction = new PartyDeleteAction(
        this, m_supplier.name, QStringLiteral("Are you sure you want to delete this supplier ?"),
        QStringLiteral("Supplier Deleted Successfully"), [id] { return api::deleteSupplier(id); }, m_refresh);
    connect(m_delete, &QToolButton::clicked, m_deleteAction, &PartyDeleteAction::open);
    row->addWidget(m_delete);
}

CustomAlertDialog *SupplierActionButtons::dialog() const
{
    return m_deleteAction->dialog();
}

bool SupplierActionButtons::isDeleting() const
{
    return m_deleteAction->isDeleting();
}

// Makes the row's supplier the one for the session and for both purchase carts, then goes to the
// supplier page. Each service may be absent and is then skipped.
void SupplierActionButtons::select()
{
    if (m_services->session)
        m_services->session->setupSupplier(m_supplier);
    if (m_services->cartBloc) {
        m_services->cartBloc->changeSupplierForCart(CartType::purchase, m_supplier);
        m_services->cartBloc->changeSupplierForCart(CartType::purchase_return, m_supplier);
    }
    if (m_services->router)
        m_services->router->go(paths::terminalSupplier);
}

// The form gets copies of the store and supplier as listed; its save reads the record again by id,
// so an older row does no harm to fields the form does not show.
QCoro::Task<void> SupplierActionButtons::edit()
{
    return openPartyEdit(this, new EditSupplierScreen(m_store, m_supplier, *m_services), m_refresh);
}

SuppliersDataGridSource::SuppliersDataGridSource(QList<SupplierModel> suppliers, PartyListQuery query,
                                                 QString routePath, QWidget *context, const ScreenContext &services,
                                                 std::function<void()> refresh, QObject *parent)
    : PartyGridSource<SupplierModel>(columns(isListingRoute(routePath)), std::move(query), routePath, context, services,
                                     std::move(refresh))
{
    setParent(parent);
    // Rows are built before the list is moved into keep(); the other way round they would be built
    // from a moved-from list.
    QList<GridRow> rows = buildPaginatedDataGridRows(suppliers);
    keep(std::move(suppliers));
    setFirstPage(std::move(rows));
}

// The single test behind both row variants: columns, cells and the action buttons all ask it,
// which keeps them in step.
bool SuppliersDataGridSource::isListingRoute(const QString &routePath)
{
    return routePath == paths::supplierListing;
}

// The order here must match the cells in buildPaginatedDataGridRows, which are matched by
// position. The listing route has 10 columns; elsewhere "Dashboard" comes fourth and makes 11.
QList<GridColumn> SuppliersDataGridSource::columns(bool onListingRoute)
{
    const Qt::Alignment centred = Qt::AlignCenter;
    QList<GridColumn> columns{
        {QStringLiteral("image"), QString(), 49, 70, centred},
        {QStringLiteral("name"), QStringLiteral("Name"), 160},
        {QStringLiteral("wallet"), QStringLiteral("Wallet"), 160},
    };
    if (!onListingRoute)
        columns.append({QStringLiteral("dashboard"), QStringLiteral("Dashboard"), 160});
    columns += QList<GridColumn>{
        {QStringLiteral("actions"), QStringLiteral("Actions"), 220, 0, centred, true},
        {QStringLiteral("phone"), QStringLiteral("Phone"), 160},
        {QStringLiteral("email"), QStringLiteral("Email"), 160},
        {QStringLiteral("company"), QStringLiteral("Company"), 160},
        {QStringLiteral("vat"), QStringLiteral("VAT"), 160},
        {QStringLiteral("createdOn"), QStringLiteral("Created On"), 160},
        {QStringLiteral("updatedOn"), QStringLiteral("Updated On"), 160},
    };
    return columns;
}

// Lays out cells in the order of columns(): three leading ones, the dashboard text off the listing
// route, then seven more, giving 10 or 11.
QList<GridRow> SuppliersDataGridSource::buildPaginatedDataGridRows(const QList<SupplierModel> &suppliers) const
{
    const bool dashboard = !isListingRoute(m_routePath);
    QList<GridRow> rows;
    rows.reserve(suppliers.size());
    for (const SupplierModel &supplier : suppliers) {
        QStringList cells{supplier.image.value_or(QString()), supplier.name,
                          SupplierLedgerButton::text(supplier, m_query.store)};
        if (dashboard)
            cells.append(QStringLiteral("View Dashboard"));
        // The empty string holds the place of the actions column, whose buttons come from
        // cellWidget. Without it phone and everything after would move one column to the left.
        cells << QString() << supplier.phone << supplier.email << supplier.company
              << supplier.taxRegistrationNumber.value_or(QString()) << partyListDateText(supplier.createdOn)
              << partyListDateText(supplier.updatedOn);
        rows.append({supplier.id, std::move(cells)});
    }
    return rows;
}

// Null means that the cell has no widget of its own. The row is checked against rowCount() because
// supplier(row) looks up the kept record by that index.
QWidget *SuppliersDataGridSource::cellWidget(int row, const QString &key, QWidget *parent)
{
    if (key != QLatin1String("actions") || row < 0 || row >= rowCount())
        return nullptr;
    return new SupplierActionButtons(m_query.store, supplier(row), m_refresh, isListingRoute(m_routePath), *m_services,
                                     parent);
}

QCoro::Task<ApiResponse> SuppliersDataGridSource::fetchPage(int page)
{
    return fetchSuppliers(page, m_query);
}

// Builds the rows first, then moves the suppliers out. The page number is a separate member, so
// reading it after the move is fine.
PagedGridSource::Page SuppliersDataGridSource::readPage(const JsonValue &data)
{
    SuppliersModel page = SuppliersModel::fromJson(data.get());
    QList<GridRow> rows = buildPaginatedDataGridRows(page.suppliers);
    keep(std::move(page.suppliers));
    return {std::move(rows), page.page};
}

// The task is not awaited; press holds its own copies of the supplier, query and callback.
void SuppliersDataGridSource::openLedger(const SupplierModel &supplier)
{
    if (m_context)
        SupplierLedgerButton::press(m_context, supplier, m_query, m_services, m_refresh);
}

// Unlike the dashboard route, this shows the row's supplier rather than the session's, and passes
// the refresh callback so that changes there can reach this list.
void SuppliersDataGridSource::openDashboard(const SupplierModel &supplier)
{
    if (!m_context)
        return;
    Navigator::openScreen(m_context, new SupplierDashboardScreen(supplier, m_query.store, m_query.staff,
                                                                 m_query.terminal, m_refresh, false, *m_services));
}

SupplierDataGridTable::SupplierDataGridTable(const ScreenContext &services, QWidget *parent)
    : PartyGridTable(parent)
    , m_services(&services)
{
    setObjectName(QStringLiteral("SupplierDataGridTable"));
}

// Null until a grid has been built, and also when the grid's source is of another type, so callers
// must check.
SuppliersDataGridSource *SupplierDataGridTable::source() const
{
    return grid() ? qobject_cast<SuppliersDataGridSource *>(grid()->source()) : nullptr;
}

// Remembers the query for refresh() and builds the grid from page 0. The loader captures its own
// copy of the query, so a later build cannot alter a load under way. Searching for "milk" gives
// the label: Create supplier "milk".
void SupplierDataGridTable::build(const PartyListQuery &query)
{
    m_query = query;
    buildPartyGrid<SuppliersDataGridSource, SuppliersModel>(
        this, query, *m_services, QStringLiteral("Create supplier \"%1\"").arg(query.query), paths::supplierCreate,
        [query] { return fetchSuppliers(0, query); }, &SuppliersModel::suppliers);
}

// Repeats the last build, so search and sorting stay but the list starts again from its first
// page.
void SupplierDataGridTable::refresh()
{
    build(m_query);
}

SupplierScreen::SupplierScreen(StoreModel store, std::optional<TerminalModel> terminal, std::optional<StaffModel> staff,
                               const ScreenContext &services, QWidget *parent)
    : PartyListScreen(std::move(store), std::move(terminal), std::move(staff),
                      {QStringLiteral("SupplierScreen"),
                       QStringLiteral("Supplier"),
                       QStringLiteral("Add Supplier"),
                       partyVanIcon(getPrimaryColor()),
                       partyVanIcon(Qt::white),
                       {
                           {QStringLiteral("Name"), QStringLiteral("name")},
                           {QStringLiteral("Created on"), QStringLiteral("createdOn")},
                       }},
                      services, parent)
{
    searchField()->setPlaceholderText(QStringLiteral("Search Supplier"));
    // The grid must exist before rebuild(), which uses m_grid without a check.
    m_grid = new SupplierDataGridTable(*m_services, this);
    setGrid(m_grid);
    rebuild();
}

// Takes the query from the base at the moment of the call, so search text and sorting have to be
// up to date there first.
void SupplierScreen::rebuild()
{
    m_grid->build(query());
}

QCoro::Task<QStringList> SupplierScreen::suggest(QString text)
{
    return suggestNames(std::move(text), &api::getSupplierAutoComplete);
}

// Starts with an empty name, whereas the create route passes on the navigation's text. The form
// closes with true after a successful save.
QCoro::Task<bool> SupplierScreen::openCreate()
{
    return openCreatePage(new CreateSupplierScreen(query().store, QString(), *m_services));
}

} // namespace pos
