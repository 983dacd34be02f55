/*
 * Places report pages made by other screens into tabs and tiles. LazyTabs keeps a factory and an
 * empty holder widget at the same index for each tab; when the current tab changes, it fills that
 * tab's holder and empties the others. The two tabbed screens register factories that look the
 * report page up through findPage when the tab opens, and show a loading widget when there is
 * none. The tile screen passes its choice to the router as a route plus an optional invoice type.
 * The factories hold a pointer to the context, which therefore has to outlive these screens.
 */
#include "screen/report/report_screens.h"

#include "route/app_router.h"
#include "route/loading_widget.h"
#include "route/pages/invoice_reports_pages.h"
#include "route/pages/reserves_pages.h"
#include "route/route_paths.h"
#include "screen/report/download_reports.h"
#include "widget/controls/terminal_background.h"
#include "widget/tiles/gradient_card.h"

#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace pos {

namespace {

// Shown in a tab while findPage yields no usable report page. The object name tells one such page
// from another, as the widget type is the same for both kinds of report.
QWidget *busyPage(const QString &name, QWidget *parent)
{
    auto *page = new LoadingWidget(parent);
    page->setObjectName(name);
    return page;
}

// The "#name" selector keeps the rule off child widgets, so the caller must have set that object
// name on its widget. An alpha of 0 is spelled out as "transparent" because QColor::name() gives
// "#rrggbb" without alpha: a fully transparent black would otherwise be painted as solid
// "#000000".
QString backgroundSheet(const QString &name, const ScreenContext &context)
{
    const QColor background = setTerminalBackgroundTransparency(context.session);
    return QStringLiteral("#%1 { background: %2; }")
        .arg(name, background.alpha() == 0 ? QStringLiteral("transparent") : background.name());
}

} // namespace

LazyTabs::LazyTabs(QWidget *parent)
    : QWidget(parent)
    , m_tabs(new QTabWidget(this))
{
    setObjectName(QStringLiteral("lazyTabs"));
    m_tabs->setObjectName(QStringLiteral("reportTabs"));
    m_tabs->setDocumentMode(true);
    m_tabs->tabBar()->setExpanding(false);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_tabs);
    connect(m_tabs, &QTabWidget::currentChanged, this, &LazyTabs::show);
}

// Adds a tab with an empty holder; the page itself is left to show(). The factory may run many
// times, once for each time its tab is opened anew, so it must not use up what it captured.
void LazyTabs::addTab(const QString &text, PageFactory factory)
{
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("tabHolder"));
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    // Both lists must have their entry before the tab goes in: adding the first tab makes it
    // current, which emits currentChanged and runs show(0) at once. The explicit show(0) below
    // then finds the page already there.
    m_factories.append(std::move(factory));
    m_holders.append(holder);
    m_tabs->addTab(holder, text);
    if (m_holders.size() == 1)
        show(0);
}

// Null while there are no tabs, and also when the factory of the current tab returned no page.
QWidget *LazyTabs::currentPage() const
{
    const int index = m_tabs->currentIndex();
    if (index < 0 || index >= m_holders.size())
        return nullptr;
    return m_holders.at(index)->findChild<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
}

// Can be called again for the tab already shown: its page exists, so neither branch applies and
// the page keeps its state.
void LazyTabs::show(int index)
{
    for (int i = 0; i < m_holders.size(); ++i) {
        QWidget *holder = m_holders.at(i);
        // A null name matches a child of any name, and the holder's layout is no QWidget, so the
        // direct child found here is the page.
        QWidget *page = holder->findChild<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        if (i != index && page) {
            // Deletion is deferred because the switch may have been started from inside the page.
            // Detaching it now hides it from findChild, so a quick return to this tab builds a new
            // page instead of meeting the one about to go.
            page->hide();
            page->deleteLater();
            page->setParent(nullptr);
        } else if (i == index && !page) {
            QWidget *made = m_factories.at(i)(holder);
            // A null page leaves the holder empty, and the factory is asked again the next time
            // the tab is shown. Setting the parent here covers a factory that ignored the one it
            // was given.
            if (made) {
                made->setParent(holder);
                holder->layout()->addWidget(made);
            }
        }
    }
}

const QList<std::pair<QString, InvoiceType>> &ReportHomeScreen::reportTabs()
{
    static const QList<std::pair<QString, InvoiceType>> tabs{
        {QStringLiteral("Sales"), InvoiceType::Sales},
        {QStringLiteral("Sales Return"), InvoiceType::SalesReturn},
        {QStringLiteral("Purchase Supplier"), InvoiceType::Purchase},
        {QStringLiteral("Purchase Customer"), InvoiceType::PurchaseCustomer},
        {QStringLiteral("Purchase Return"), InvoiceType::PurchaseReturn},
        {QStringLiteral("Buyback"), InvoiceType::BuyBackPurchase},
        {QStringLiteral("Saleback"), InvoiceType::BuyBackSales},
    };
    return tabs;
}

ReportHomeScreen::ReportHomeScreen(StoreModel store, const ScreenContext &context, QWidget *parent)
    : QWidget(parent)
    , m_tabs(new LazyTabs(this))
{
    setObjectName(QStringLiteral("ReportHomeScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_tabs);
    for (const auto &[text, type] : reportTabs()) {
        // The lookup runs when the tab opens, not here, so a page registered after this
        // constructor is still found. The store is copied into the factory.
        m_tabs->addTab(text, [type = type, store, context = &context](QWidget *parent) -> QWidget * {
            // The hub is the administration's: no staff member, no terminal, no back control, no returns.
            if (findPage(*context, pages::invoiceReportScreen) && *findPage(*context, pages::invoiceReportScreen))
                return (*findPage(*context, pages::invoiceReportScreen))(type, store, std::nullopt, std::nullopt, false,
                                                                         false, parent);
            return busyPage(QStringLiteral("InvoiceReportsScreens"), parent);
        });
    }
    // Added after the loop so that indexes 0 to 6 match reportTabs() and this tab is number 7.
    m_tabs->addTab(QStringLiteral("Download"), [store, context = &context](QWidget *parent) -> QWidget * {
        return new DownloadReports(store, *context, parent);
    });
}

// Seven tiles share one route and differ just in the type; "BuyBack\nExtend" has its own route and
// no type.
const QList<InvoiceReportSelectorScreen::Tile> &InvoiceReportSelectorScreen::tiles()
{
    static const QList<Tile> tiles{
        {QStringLiteral("Sales"), paths::reportsInvoicesView, InvoiceType::Sales},
        {QStringLiteral("Sales\nReturn"), paths::reportsInvoicesView, InvoiceType::SalesReturn},
        {QStringLiteral("Supplier\nPurchase"), paths::reportsInvoicesView, InvoiceType::Purchase},
        {QStringLiteral("Customer\nPurchase"), paths::reportsInvoicesView, InvoiceType::PurchaseCustomer},
        {QStringLiteral("Purchase\nReturn"), paths::reportsInvoicesView, InvoiceType::PurchaseReturn},
        {QStringLiteral("BuyBack\nPurchase"), paths::reportsInvoicesView, InvoiceType::BuyBackPurchase},
        {QStringLiteral("BuyBack\nExtend"), paths::reportsInvoicesBuybackExtend, std::nullopt},
        {QStringLiteral("SaleBack"), paths::reportsInvoicesView, InvoiceType::BuyBackSales},
    };
    return tiles;
}

InvoiceReportSelectorScreen::InvoiceReportSelectorScreen(const ScreenContext &context, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("InvoiceReportSelectorScreen"));
    // The cards keep a guarded pointer to the router, so a click after it has been deleted does
    // nothing.
    QPointer<AppRouter> router(context.router);
    for (const Tile &tile : tiles()) {
        m_cards.append(new GradientCard(tile.title, [router, tile] {
            if (!router)
                return;
            if (tile.type)
                router->go(tile.route, QVariant::fromValue(*tile.type));
            else
                router->go(tile.route);
        }));
    }
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(makeTileMenuPage(m_cards, this));
}

ReservesReportsHomeScreen::ReservesReportsHomeScreen(StoreModel store, StaffModel staff,
                                                     std::optional<TerminalModel> terminal,
                                                     const ScreenContext &context, QWidget *parent)
    : QWidget(parent)
    , m_tabs(new LazyTabs(this))
{
    Q_UNUSED(staff);
    Q_UNUSED(terminal);
    setObjectName(QStringLiteral("ReservesReportsHomeScreen"));
    // A plain QWidget subclass paints no style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(backgroundSheet(objectName(), context));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->addWidget(m_tabs);
    // The reserve reports read the session's staff member and terminal themselves.
    const auto reserve = [store, context = &context](bool purchase) {
        // The inner factory copies the flag, the store and the context pointer, since it runs long
        // after the outer lambda has returned.
        return [purchase, store, context](QWidget *parent) -> QWidget * {
            if (findPage(*context, pages::reserveReportScreen) && *findPage(*context, pages::reserveReportScreen))
                return (*findPage(*context, pages::reserveReportScreen))(purchase, store, parent);
            return busyPage(purchase ? QStringLiteral("PurchaseReserveReportHome")
                                     : QStringLiteral("SalesReserveReportHome"),
                            parent);
        };
    };
    m_tabs->addTab(QStringLiteral("Sales Reserve"), reserve(false));
    m_tabs->addTab(QStringLiteral("Purchase Reserve (Supplier)"), reserve(true));
}

} // namespace pos
