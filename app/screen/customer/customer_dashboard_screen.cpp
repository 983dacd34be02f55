/*
 * Supplies the customer side of the shared party dashboard, whose base class calls the overrides
 * here for the name, the flags, the panels and the ledger. They work from m_customerModel, the
 * record on show, and the panels get it when they are made, so a new record becomes visible only
 * through rebuild(). runEdit() is the path that renews it: the form closes with a saved result,
 * the record is read again, the session gets it if it holds the same customer, and the page is
 * rebuilt.
 */
#include "screen/customer/customer_dashboard_screen.h"

#include "model/json.h"
#include "platform/platform_helpers.h"
#include "provider/authentication.h"
#include "route/navigator.h"
#include "route/pages/ledger_pages.h"
#include "route/route_paths.h"
#include "screen/customer/component/customer_insight_panels.h"
#include "screen/customer/customer_form_screens.h"
#include "util/api/customer_api.h"
#include "util/person_name.h"
#include "util/toast.h"

namespace pos {

const QList<PartyDashboardScreen::ActionTile> &CustomerDashboardScreen::customerActions()
{
    // The line break in the last title is part of its text, so a comparison by title has to
    // include it.
    static const QList<ActionTile> tiles{
        {QStringLiteral("SALES"), paths::customerCreateSale},
        {QStringLiteral("PURCHASE"), paths::customerCreatePurchase},
        {QStringLiteral("BUYBACK"), paths::customerBuybackList},
        {QStringLiteral("REPAIRS"), paths::customerServices},
        {QStringLiteral("RESERVES"), paths::customerSettleDue},
        {QStringLiteral("RETURN"), paths::customerSalesList},
        {QStringLiteral("PURCHASE\nRETURN"), paths::customerPurchaseList},
    };
    return tiles;
}

// The id and the copy for m_customer are taken before customer is moved into m_customerModel.
// Members are initialised in the order they are declared, so m_customer has to stay declared
// first, or it would copy a record already moved from.
CustomerDashboardScreen::CustomerDashboardScreen(CustomerModel customer, StoreModel store,
                                                 std::optional<StaffModel> staff, std::optional<TerminalModel> terminal,
                                                 std::function<void()> onChange, bool viewOnly,
                                                 const ScreenContext &services, QWidget *parent)
    : PartyDashboardScreen(QStringLiteral("CustomerDashboardScreen"), QStringLiteral("customer"), customer.id,
                           std::move(store), std::move(staff), std::move(terminal), std::move(onChange), viewOnly,
                           services, parent)
    , m_customer(customer)
    , m_customerModel(std::move(customer))
{
    // Called from the body, when both customer members are set and virtual calls reach the
    // overrides of this class.
    setUp();
}

QString CustomerDashboardScreen::partyName() const
{
    return personName(m_customerModel.name, m_customerModel.firstName, m_customerModel.lastName);
}

bool CustomerDashboardScreen::partyBlacklisted() const
{
    return m_customerModel.blacklisted;
}

bool CustomerDashboardScreen::sessionHoldsParty() const
{
    // By `_id`: parties made here have no server id yet, so that would match any two of them.
    return m_services->session && m_services->session->customer() &&
           m_services->session->customer()->id == m_customerModel.id;
}

bool CustomerDashboardScreen::tilesEnabled() const
{
    return !m_customerModel.blacklisted;
}

QCoro::Task<ApiResponse> CustomerDashboardScreen::postComment(QString comment, std::optional<QString> image)
{
    // The id, staff and terminal are copied into the coroutine before it waits, so closing the
    // screen during the request cannot take away what is being sent. Nothing after the wait
    // touches the screen.
    const QString id = m_customerModel.id;
    const std::optional<StaffModel> staff = m_staff;
    const std::optional<TerminalModel> terminal = m_terminal;
    const ApiResponse response = co_await api::postCustomerTimeline(comment, image, id, staff, terminal);
    co_return response;
}

QWidget *CustomerDashboardScreen::infoPanel(QWidget *parent)
{
    return new CustomerInfoComponent(m_customerModel, m_store, parent);
}

QWidget *CustomerDashboardScreen::countsPanel(QWidget *parent)
{
    return new CustomerQuickInsightsDashboardComponent(m_customerModel, m_store, period(), *m_services, parent);
}

// Makes new panels on each call. The three insight panels send their request as they are
// constructed, so an extra call means extra requests.
QList<QWidget *> CustomerDashboardScreen::figurePanels(QWidget *parent)
{
    return {transactionsCard(parent, &m_customerModel, nullptr),
            new CustomerNetRevenueComponent(m_customerModel, m_store, period(), parent),
            new CustomerCategoriesInsightsComponent(m_customerModel, m_store, period(), parent),
            new CustomerSalesInsightsComponent(m_customerModel, m_store, period(), parent)};
}

const PartyLedgerFactory *CustomerDashboardScreen::ledgerFactory() const
{
    return findPage(*m_services, pages::customerLedgerScreen);
}

QCoro::Task<void> CustomerDashboardScreen::runEdit()
{
    // Becomes null when the screen is destroyed. It is tested after a wait, before the members are
    // used again.
    QPointer<CustomerDashboardScreen> self(this);
    const QVariant saved =
        co_await Navigator::openScreen(this, new EditCustomerScreen(m_store, m_customerModel, *m_services));
    // Only a saved edit asks for the record again.
    if (!self || !saved.toBool())
        co_return;
    // The caller is told before the record is read again, so it hears of the saved edit even when
    // that read fails.
    if (m_onChange)
        m_onChange();
    try {
        const ApiResponse response = co_await api::getCustomerByID(m_customer.id);
        if (!self)
            co_return;
        // On a failed read the page keeps showing the earlier record.
        if (!response.isSuccess()) {
            toast(response.message);
            co_return;
        }
        CustomerModel fresh = CustomerModel::fromJson(response.data.get());
        AuthenticationProvider *session = m_services->session;
        // In one step: a session seen without its customer would have the terminal's redirect make this screen
        // again, losing what was typed and chosen here.
        if (session && session->customer() && session->customer()->id == m_customerModel.id)
            session->replaceCustomer(fresh);
        // Changing the session's customer can set off listeners, so the screen is tested once more
        // before its members are used. The session took its copy above; only now may fresh be
        // moved away.
        if (!self)
            co_return;
        m_customerModel = std::move(fresh);
        rebuild();
    } catch (const std::exception &error) {
        if (self)
            toast(errorMessage(error));
    }
}

} // namespace pos
