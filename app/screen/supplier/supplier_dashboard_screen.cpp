/*
 * Supplies the supplier's side of the shared party dashboard: action tiles, panels, comment
 * posting, the ledger page and the edit flow. The panels are made from m_supplierModel and the
 * current period, so a changed supplier shows once that member is replaced and rebuild() has run.
 * runEdit() does this after the edit page closes and brings the session's supplier up to date as
 * well.
 */
#include "screen/supplier/supplier_dashboard_screen.h"

#include "model/json.h"
#include "platform/platform_helpers.h"
#include "provider/authentication.h"
#include "route/navigator.h"
#include "route/pages/ledger_pages.h"
#include "route/route_paths.h"
#include "screen/supplier/component/supplier_insight_panels.h"
#include "screen/supplier/supplier_form_screens.h"
#include "util/api/customer_api.h"
#include "util/toast.h"

namespace pos {

// The line break inside the last title survives toUpper(), so the tile reads "UNPAID" over
// "INVOICES".
const QList<PartyDashboardScreen::ActionTile> &SupplierDashboardScreen::staffActions()
{
    static const QList<ActionTile> tiles{
        {QStringLiteral("PURCHASE"), paths::supplierCreatePurchase},
        {QStringLiteral("RETURN"), paths::supplierPurchaseList},
        {QStringLiteral("unpaid\ninvoices").toUpper(), paths::supplierSettleDue},
    };
    return tiles;
}

// `supplier` is read for its id, then copied, then moved from. Members are initialised in the
// order of their declaration, so m_supplier must stay declared before m_supplierModel, or the copy
// would be taken from a moved-from object.
SupplierDashboardScreen::SupplierDashboardScreen(SupplierModel supplier, StoreModel store,
                                                 std::optional<StaffModel> staff, std::optional<TerminalModel> terminal,
                                                 std::function<void()> onChange, bool viewOnly,
                                                 const ScreenContext &services, QWidget *parent)
    : PartyDashboardScreen(QStringLiteral("SupplierDashboardScreen"), QStringLiteral("supplier"), supplier.id,
                           std::move(store), std::move(staff), std::move(terminal), std::move(onChange), viewOnly,
                           services, parent)
    , m_supplier(supplier)
    , m_supplierModel(std::move(supplier))
{
    setUp();
}

bool SupplierDashboardScreen::sessionHoldsParty() const
{
    // By `_id`: parties made here have no server id yet, so that would match any two of them.
    return m_services->session && m_services->session->supplier() &&
           m_services->session->supplier()->id == m_supplierModel.id;
}

QCoro::Task<ApiResponse> SupplierDashboardScreen::postComment(QString comment, std::optional<QString> image)
{
    // Copied into the coroutine before it suspends, so the request does not depend on the screen's
    // members while it runs; nothing after the await touches `this`.
    const QString id = m_supplierModel.id;
    const std::optional<StaffModel> staff = m_staff;
    const std::optional<TerminalModel> terminal = m_terminal;
    const ApiResponse response = co_await api::postSupplierTimeline(comment, image, id, staff, terminal);
    co_return response;
}

QWidget *SupplierDashboardScreen::infoPanel(QWidget *parent)
{
    // The panel takes its own copy of the supplier, so replacing m_supplierModel later does not
    // reach a panel that already exists.
    return new SupplierInfoComponent(m_supplierModel, m_store, parent);
}

QWidget *SupplierDashboardScreen::countsPanel(QWidget *parent)
{
    return new SupplierQuickInsightsDashboardComponent(m_supplierModel, m_store, period(), *m_services, parent);
}

QList<QWidget *> SupplierDashboardScreen::figurePanels(QWidget *parent)
{
    // The card is handed a pointer to this screen's member; the other three panels take copies.
    return {transactionsCard(parent, nullptr, &m_supplierModel),
            new SupplierNetPurchaseComponent(m_supplierModel, m_store, period(), parent),
            new SupplierCategoriesInsightsComponent(m_supplierModel, m_store, period(), parent),
            new SupplierPurchaseInsightsComponent(m_supplierModel, m_store, period(), parent)};
}

const PartyLedgerFactory *SupplierDashboardScreen::ledgerFactory() const
{
    return findPage(*m_services, pages::supplierLedgerScreen);
}

QCoro::Task<void> SupplierDashboardScreen::runEdit()
{
    // Turns null when the screen is destroyed, which can happen during any await below. It is
    // tested before members are used again after each one.
    QPointer<SupplierDashboardScreen> self(this);
    const QVariant saved =
        co_await Navigator::openScreen(this, new EditSupplierScreen(m_store, m_supplierModel, *m_services));
    if (!self)
        co_return;
    // Runs only when the edit page answered true; the second test is needed because calling an
    // empty std::function throws.
    if (saved.toBool() && m_onChange)
        m_onChange();
    // The supplier is asked for again whatever the edit page answered.
    try {
        const ApiResponse response = co_await api::getSupplierByID(m_supplier.id);
        if (!self)
            co_return;
        if (!response.isSuccess()) {
            toast(response.message);
            co_return;
        }
        // Parsed before the session or the screen is changed, so an unreadable reply leaves both
        // with the supplier they had.
        SupplierModel fresh = SupplierModel::fromJson(response.data.get());
        AuthenticationProvider *session = m_services->session;
        // In one step: a session seen without its supplier would have the terminal's redirect make this screen
        // again, losing what was typed and chosen here.
        if (session && session->supplier() && session->supplier()->id == m_supplierModel.id)
            session->replaceSupplier(fresh);
        // Tested again because replacing the session's supplier can set off listeners that remove
        // this screen.
        if (!self)
            co_return;
        // Moved only now, as the session needed `fresh` first; rebuild() must follow, since the
        // panels still hold the old copy.
        m_supplierModel = std::move(fresh);
        rebuild();
    } catch (const std::exception &error) {
        if (self)
            toast(errorMessage(error));
    }
}

} // namespace pos
