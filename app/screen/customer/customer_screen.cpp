/*
 * Lists a store's customers in a paged grid with search, sorting and row actions. CustomerScreen
 * hands its query to CustomerDataGridTable, which builds a CustomersDataGridSource; the source
 * fetches further pages, keeps the customer models and makes cell texts and buttons from them on
 * demand. From a row the user can open the ledger, the dashboard or the edit form, delete the
 * customer, or select it for the session and its carts. A refresh callback travels along with most
 * of these actions so that the list can be loaded again after a change.
 */
#include "screen/customer/customer_screen.h"

#include "route/pages/ledger_pages.h"
#include "screen/customer/customer_dashboard_screen.h"

#include "bloc/cart_bloc.h"
#include "platform/platform_helpers.h"
#include "provider/authentication.h"
#include "route/app_router.h"
#include "route/navigator.h"
#include "route/route_paths.h"
#include "screen/customer/customer_form_screens.h"
#include "util/api/customer_api.h"
#include "util/person_name.h"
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

// Serves the first page as well as the later ones, so that search text, order and store are the
// same for both. With differing orders, customers could show twice or be skipped between pages.
QCoro::Task<ApiResponse> fetchCustomers(int page, const PartyListQuery &query)
{
    return api::getCustomer(query.orderBy, page, query.query, query.sortBy, query.store.id);
}

} // namespace

QString CustomerLedgerButton::text(const CustomerModel &customer, const StoreModel &store)
{
    return partyWalletText(store, customer.getWalletBalance(store));
}

// Customer and query are taken by value because the coroutine is suspended while the ledger is
// open, and the row they came from may be replaced by then. `view` is used only before that wait.
QCoro::Task<void> CustomerLedgerButton::press(QWidget *view, CustomerModel customer, PartyListQuery query,
                                              const ScreenContext *services, std::function<void()> refresh)
{
    // A ledger page that was not provided and an empty factory end the press the same way: nothing
    // opens.
    const PartyLedgerFactory *factory = findPage(*services, pages::customerLedgerScreen);
    if (!factory || !*factory)
        co_return;
    QWidget *ledger = (*factory)(customer.id, query.store, query.terminal, query.staff);
    // An answer that does not convert to true leaves the list as it is, which saves a reload when
    // the ledger changed nothing.
    const QVariant changed = co_await Navigator::openScreen(view, ledger);
    // The grid that opened the ledger may have gone meanwhile: `refresh` guards its own holder.
    if (changed.toBool() && refresh)
        refresh();
}

// Unlike the ledger button, this one does not wait for the screen to close. The refresh callback
// moves into the dashboard, which can call it itself.
void ViewCustomerDashboardButton::press(QWidget *view, const CustomerModel &customer, const PartyListQuery &query,
                                        const ScreenContext &services, std::function<void()> refresh)
{
    // Over the list, which stays underneath; the dashboard's answer is not used.
    Navigator::openScreen(view, new CustomerDashboardScreen(customer, query.store, query.staff, query.terminal,
                                                            std::move(refresh), false, services));
}

// Two inputs decide the buttons. With a terminal on the listing route the row shows Select and
// Update; with a terminal elsewhere, Update alone; without a terminal and off the listing route,
// Update and Delete. Buttons not offered stay null, so code using m_select, m_delete or
// m_deleteAction has to allow for that.
CustomerActionButtons::CustomerActionButtons(StoreModel store, CustomerModel customer, std::function<void()> refresh,
                                             std::optional<TerminalModel> terminal, bool offersSelect,
                                             const ScreenContext &services, QWidget *parent)
    : QWidget(parent)
    , m_store(std::move(store))
    , m_customer(std::move(customer))
    , m_refresh(std::move(refresh))
    , m_terminal(std::move(terminal))
    , m_services(&services)
{
    setObjectName(QStringLiteral("CustomerActionButtons"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 0, 6, 0);
    row->setSpacing(6);
    if (offersSelect) {
        m_select = new QPushButton(partyPersonIcon(Qt::white), QStringLiteral("Select"), this);
        m_select->setObjectName(QStringLiteral("selectParty"));
        m_select->setCursor(Qt::PointingHandCursor);
        m_select->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 4px;"
                                               " padding: 6px 10px; font-weight: bold; }")
                                    .arg(getPrimaryColor().name()));
        connect(m_select, &QPushButton::clicked, this, &CustomerActionButtons::select);
        row->addWidget(m_select, 1);
    }
    m_update = partyIconButton(QStringLiteral("updateParty"), partyEditIcon(getPrimaryColor()),
                               QStringLiteral("Update"), this);
    // edit() returns a task, which the lambda drops; the work goes on without it.
    connect(m_update, &QToolButton::clicked, this, [this] { edit(); });
    row->addWidget(m_update);
    // Customers are deleted from the administration home only.
    if (!m_terminal) {
        m_delete =
            partyIconButton(QStringLiteral("deleteParty"), partyDeleteIcon(kRed), QStringLiteral("Delete"), this);
        // The delete request captures a copy of the id and not `this`, so it does not depend on
        // the row's widget.
        const QString id = m_customer.id;
        m_deleteAction = new PartyDeleteAction(
            this, personName(m_customer.name, m_customer.firstName, m_customer.lastName),
            QStringLiteral("Are you sure you want to delete this customer ?"),
            QStringLiteral("Customer Deleted Successfully"), [id] { return api::deleteCustomer(id); }, m_refresh);
        connect(m_delete, &QToolButton::clicked, m_deleteAction, &PartyDeleteAction::open);
        row->addWidget(m_delete);
    }
}

// Null where no Delete button is offered, because the delete action is created only together with
// it.
CustomAlertDialog *CustomerActionButtons::dialog() const
{
    return m_deleteAction ? m_deleteAction->dialog() : nullptr;
}

bool CustomerActionButtons::isDeleting() const
{
    return m_deleteAction && m_deleteAction->isDeleting();
}

// Session and carts get the customer before the route changes, so the page opened last already
// finds them set. A service missing from the context just skips its step.
void CustomerActionButtons::select()
{
    if (m_services->session)
        m_services->session->setupCustomer(m_customer);
    if (m_services->cartBloc) {
        for (CartType type : {CartType::customer_purchase, CartType::customer_purchase_return, CartType::buyback,
                              CartType::sales, CartType::sales_return, CartType::saleback})
            m_services->cartBloc->changeCustomerForCart(type, m_customer);
    }
    if (m_services->router)
        m_services->router->go(paths::terminalCustomer);
}

// The form opens with the customer as listed, which may be out of date. That is acceptable because
// EditCustomerScreen reads the record again by id before it saves.
QCoro::Task<void> CustomerActionButtons::edit()
{
    return openPartyEdit(this, new EditCustomerScreen(m_store, m_customer, *m_services), m_refresh);
}

CustomersDataGridSource::CustomersDataGridSource(QList<CustomerModel> customers, PartyListQuery query,
                                                 QString routePath, QWidget *context, const ScreenContext &services,
                                                 std::function<void()> refresh, QObject *parent)
    : PartyGridSource<CustomerModel>(columns(isListingRoute(routePath)), std::move(query), routePath, context, services,
                                     std::move(refresh))
{
    // The base constructor is given no parent, so it is set here.
    setParent(parent);
    // The rows are made first because the next line moves the list away. The models are then kept
    // before the rows are set, since the cells look up their customer as soon as they are shown.
    QList<GridRow> rows = buildPaginatedDataGridRows(customers);
    keep(std::move(customers));
    setFirstPage(std::move(rows));
}

// The whole path has to match. The answer decides two things at once: the listing route has
// "Select" and no Dashboard column, and other routes have it the other way round.
bool CustomersDataGridSource::isListingRoute(const QString &routePath)
{
    return routePath == paths::customerListing;
}

// Gives nine columns on the listing route and ten elsewhere, with Dashboard placed before Actions.
// The keys are matched as text in cellText and cellWidget: a column renamed only here would show
// empty cells.
QList<GridColumn> CustomersDataGridSource::columns(bool onListingRoute)
{
    const Qt::Alignment centred = Qt::AlignCenter;
    QList<GridColumn> columns{
        {QStringLiteral("image"), QString(), 49, 70, centred},
        {QStringLiteral("name"), QStringLiteral("Name"), 160},
        {QStringLiteral("wallet"), QStringLiteral("Wallet"), 160},
        {QStringLiteral("rewardPoints"), QStringLiteral("Reward Points"), 160},
    };
    if (!onListingRoute)
        columns.append({QStringLiteral("dashboard"), QStringLiteral("Dashboard"), 150, 160});
    columns += QList<GridColumn>{
        {QStringLiteral("actions"), QStringLiteral("Actions"), 220, 0, centred, true},
        {QStringLiteral("phone"), QStringLiteral("Phone"), 160},
        {QStringLiteral("email"), QStringLiteral("Email"), 160},
        {QStringLiteral("createdOn"), QStringLiteral("Created On"), 160},
        {QStringLiteral("updatedOn"), QStringLiteral("Updated On"), 160},
    };
    return columns;
}

// A row carries no texts, only what idRows takes from the customer, so a row is of use only while
// its customer is kept.
QList<GridRow> CustomersDataGridSource::buildPaginatedDataGridRows(const QList<CustomerModel> &customers) const
{
    // The texts are made from the kept customer when shown (cellData).
    return idRows(customers);
}

// An unknown key gives an empty text and no error. The wallet text depends on the store of the
// query as well as on the customer.
QString CustomersDataGridSource::cellText(const CustomerModel &customer, const QString &key) const
{
    if (key == QLatin1String("name"))
        return personName(customer.name, customer.firstName, customer.lastName);
    if (key == QLatin1String("wallet"))
        return CustomerLedgerButton::text(customer, m_query.store);
    if (key == QLatin1String("rewardPoints"))
        return QString::number(customer.rewardPoints.toInteger());
    if (key == QLatin1String("dashboard"))
        return QStringLiteral("View Dashboard");
    if (key == QLatin1String("phone"))
        return customer.phone;
    if (key == QLatin1String("email"))
        return customer.email;
    if (key == QLatin1String("createdOn"))
        return partyListDateText(customer.createdOn);
    if (key == QLatin1String("updatedOn"))
        return partyListDateText(customer.updatedOn);
    // The picture and the actions show no text.
    return {};
}

QVariant CustomersDataGridSource::cellData(int row, int column, int role) const
{
    // The tooltip repeats the cell's text, so a value cut off by a narrow column can still be
    // read. The call to columns() is qualified because the static columns(bool) of this class
    // hides the inherited one.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return cellText(customer(row), PagedGridSource::columns().at(column).key);
    return PartyGridSource<CustomerModel>::cellData(row, column, role);
}

// Null means the cell has no widget of its own. The buttons copy the customer and the store, so
// they do not point into the kept page.
QWidget *CustomersDataGridSource::cellWidget(int row, const QString &key, QWidget *parent)
{
    if (key != QLatin1String("actions") || row < 0 || row >= rowCount())
        return nullptr;
    return new CustomerActionButtons(m_query.store, customer(row), m_refresh, m_query.terminal,
                                     isListingRoute(m_routePath), *m_services, parent);
}

// Uses the query the source was built with. A new search gets a new source through
// CustomerDataGridTable::build, so pages of different searches do not mix.
QCoro::Task<ApiResponse> CustomersDataGridSource::fetchPage(int page)
{
    return fetchCustomers(page, m_query);
}

PagedGridSource::Page CustomersDataGridSource::readPage(const JsonValue &data)
{
    CustomersModel page = CustomersModel::fromJson(data.get());
    // Rows before keep(), as in the constructor: after the move page.customers no longer holds the
    // customers. The page number returned is the one in the answer, not the one asked for.
    QList<GridRow> rows = buildPaginatedDataGridRows(page.customers);
    keep(std::move(page.customers));
    return {std::move(rows), page.page};
}

// Nothing opens once m_context is null. The task is dropped, which is fine because press holds its
// own copies of the customer and the query.
void CustomersDataGridSource::openLedger(const CustomerModel &customer)
{
    if (m_context)
        CustomerLedgerButton::press(m_context, customer, m_query, m_services, m_refresh);
}

void CustomersDataGridSource::openDashboard(const CustomerModel &customer)
{
    if (m_context)
        ViewCustomerDashboardButton::press(m_context, customer, m_query, *m_services, m_refresh);
}

CustomerDataGridTable::CustomerDataGridTable(const ScreenContext &services, QWidget *parent)
    : PartyGridTable(parent)
    , m_services(&services)
{
    setObjectName(QStringLiteral("CustomerDataGridTable"));
}

// Null before a grid exists and also when the grid's source is of another type, so callers have to
// check it.
CustomersDataGridSource *CustomerDataGridTable::source() const
{
    return grid() ? qobject_cast<CustomersDataGridSource *>(grid()->source()) : nullptr;
}

void CustomerDataGridTable::build(const PartyListQuery &query)
{
    // Remembered for refresh(), which passes this very member back in; the assignment then changes
    // nothing.
    m_query = query;
    buildPartyGrid<CustomersDataGridSource, CustomersModel>(
        this, query, *m_services, QStringLiteral("Create Customer \"%1\"").arg(query.query), paths::customerCreate,
        [query] { return fetchCustomers(0, query); }, &CustomersModel::customers);
}

// Repeats the last query built, not what the search field may hold by now, and builds a whole new
// grid starting at page 0.
void CustomerDataGridTable::refresh()
{
    build(m_query);
}

CustomerScreen::CustomerScreen(StoreModel store, std::optional<TerminalModel> terminal, std::optional<StaffModel> staff,
                               const ScreenContext &services, QWidget *parent)
    : PartyListScreen(std::move(store), std::move(terminal), std::move(staff),
                      {QStringLiteral("CustomerScreen"),
                       QStringLiteral("Customers"),
                       QStringLiteral("Add Customer"),
                       partyPersonAddIcon(getPrimaryColor()),
                       partyPersonAddIcon(Qt::white),
                       {
                           {QStringLiteral("Name"), QStringLiteral("name")},
                           {QStringLiteral("Email"), QStringLiteral("email")},
                           {QStringLiteral("Phone"), QStringLiteral("phone")},
                           {QStringLiteral("Date of birth"), QStringLiteral("dateOfBirth")},
                           {QStringLiteral("Company"), QStringLiteral("company")},
                           {QStringLiteral("Address"), QStringLiteral("address")},
                           {QStringLiteral("Town or city"), QStringLiteral("townOrCity")},
                           {QStringLiteral("Postal code"), QStringLiteral("postalCode")},
                           {QStringLiteral("Tax Registertion No."), QStringLiteral("taxRegistrationNumber")},
                           {QStringLiteral("Wallet"), QStringLiteral("wallet")},
                           {QStringLiteral("Reward points"), QStringLiteral("rewardPoints")},
                           {QStringLiteral("Created on"), QStringLiteral("createdOn")},
                           {QStringLiteral("Updated on"), QStringLiteral("updatedOn")},
                       }},
                      services, parent)
{
    searchField()->setPlaceholderText(QStringLiteral("Search Customer"));
    m_grid = new CustomerDataGridTable(*m_services, this);
    setGrid(m_grid);
    // Comes last because rebuild() uses m_grid without a check. Called from a constructor, it runs
    // this class's version even if a subclass overrides it.
    rebuild();
}

void CustomerScreen::rebuild()
{
    m_grid->build(query());
}

QCoro::Task<QStringList> CustomerScreen::suggest(QString text)
{
    return suggestNames(std::move(text), &api::getCustomerAutocomplete);
}

// Opens with an empty first name, while the create route fills it from the text passed with the
// navigation.
QCoro::Task<bool> CustomerScreen::openCreate()
{
    return openCreatePage(new CreateCustomerScreen(query().store, QString(), *m_services));
}

} // namespace pos
