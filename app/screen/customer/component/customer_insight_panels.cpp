/*
 * Builds the widgets that show one customer on a dashboard. The info component lays itself out at
 * once from the customer and store it is given. The other panels put something on screen in their
 * constructor and then call start(); fetch() names the request to send, showReply() turns the JSON
 * into a model and widgets, and setContent() takes the result. Customer, store and period are
 * handed in by value when a panel is made, so a changed record or another period needs a new
 * panel.
 */
#include "screen/customer/component/customer_insight_panels.h"

#include "model/json.h"
#include "platform/intent.h"
#include "route/navigator.h"
#include "route/shell_loading_page.h"
#include "util/api/insight_api.h"
#include "util/clock.h"
#include "util/helper.h"
#include "util/money.h"
#include "util/toast.h"
#include "widget/dashboard/dashboard_cards.h"
#include "widget/insights/insight_charts.h"
#include "widget/insights/party_panel_parts.h"
#include "widget/tiles/flow_layout.h"

#include <QBoxLayout>
#include <QDateTime>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>

namespace pos {

namespace {

// The result is in local time, so a calendar date taken from it depends on the machine's time
// zone: 0 is 1 January 1970 in UTC, but still 31 December 1969 five hours west of it.
QDateTime at(qint64 epochMs)
{
    return QDateTime::fromMSecsSinceEpoch(epochMs);
}

} // namespace

CustomerInfoComponent::CustomerInfoComponent(CustomerModel customer, StoreModel store, QWidget *parent)
    : PartyInfoComponent(parent)
    , m_customer(std::move(customer))
    , m_store(std::move(store))
{
    setObjectName(QStringLiteral("CustomerInfoComponent"));
    // Runs in this constructor's body because buildBody() reads m_customer and m_store, which are
    // not set while the base constructor runs. A virtual call made from the base constructor would
    // not reach this class either.
    buildForWindow();
}

QString CustomerInfoComponent::walletText(const CustomerModel &customer, const StoreModel &store)
{
    // The fallback is set before the attempt: when getWalletBalance() throws, the assignment below
    // never happens and balance still holds this value.
    double balance = customer.wallet;
    try {
        balance = customer.getWalletBalance(store);
    } catch (const std::exception &) {
        // An unreadable store entry shows the wallet itself.
    }
    return moneyWithSymbol(store.currencySymbol, balance, store.decimal);
}

// The birth timestamp is cut down to a local calendar date before the years are counted, so the
// time of day plays no part. The caller supplies today, which keeps the result independent of the
// clock. The wording is the same for each number: 1 gives "1 Year Old".
QString CustomerInfoComponent::ageText(qint64 dateOfBirth, const QDate &today)
{
    return QString::number(Age::calculateAge(at(dateOfBirth).date(), today)) + QStringLiteral(" Year Old");
}

// The result can be null, which is why buildBody() tests it before adding it to a layout. Keep
// that test when the call is moved.
QWidget *CustomerInfoComponent::_getBankDetails(QWidget *parent)
{
    return partyBankDetails(m_customer.bankAccount, parent);
}

// Phone, email and post code get a line whatever they hold, so an empty email leaves just its
// icon. The three address parts are skipped when empty, so a record with only a town shows one
// address line.
QWidget *CustomerInfoComponent::contactInfo(QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(
        partyShownLine(QStringLiteral("Contact Info"), QStringLiteral("font-weight: bold; font-size: 16px;"), box));
    // Captures the locals by reference, which works only because entry is called inside this
    // function and is never stored.
    const auto entry = [&](const QString &icon, const QString &text) {
        column->addWidget(partyShownLine(icon + QStringLiteral("  ") + text, QString(), box));
    };
    entry(QStringLiteral("☎"), m_customer.phone);
    entry(QStringLiteral("✉"), m_customer.email);
    if (!m_customer.address.isEmpty())
        entry(QStringLiteral("⌂"), m_customer.address);
    if (!m_customer.addressLineTwo.isEmpty())
        entry(QStringLiteral("⌂"), m_customer.addressLineTwo);
    if (!m_customer.townOrCity.isEmpty())
        entry(QStringLiteral("⌂"), m_customer.townOrCity);
    entry(QStringLiteral("✆"), m_customer.postalCode);
    return box;
}

void CustomerInfoComponent::buildBody(bool narrow, QWidget *body)
{
    // A missing image and an empty address are treated alike from here on, as an empty string.
    const QString image = m_customer.image.value_or(QString());
    const auto picture = [&](QWidget *parent) { return partyIdPicture(image, parent); };
    const auto download = [&](QWidget *parent) {
        m_download = new QPushButton(QStringLiteral("Download ID Proof"), parent);
        m_download->setObjectName(QStringLiteral("downloadIdProof"));
        // The address is copied into the handler, since a click comes after this function has
        // returned and its locals are gone.
        QObject::connect(m_download, &QPushButton::clicked, this, [image] {
            if (image.isEmpty())
                toast(QStringLiteral("No ID Proof found !"));
            else
                openUrl(image);
        });
        return m_download;
    };
    // The name the backend lists the customer under; a record without one shows its first and last names.
    const QString shownName = m_customer.name.isEmpty()
                                  ? (m_customer.firstName + QLatin1Char(' ') + m_customer.lastName).trimmed()
                                  : m_customer.name;
    // Narrow, the picture and the button are left out together when there is no image, so the "No
    // ID Proof found !" message can appear only in the wide layout, where the button is made in
    // either case.
    if (narrow) {
        auto *row = new QHBoxLayout(body);
        if (!image.isEmpty()) {
            auto *left = new QWidget(body);
            auto *column = new QVBoxLayout(left);
            column->addWidget(picture(left));
            column->addWidget(download(left));
            column->addStretch(1);
            // With the 6 given to the right column below, the picture side gets about 40 percent
            // of the width. Without an image the right column is the only item in the row and
            // takes it whole.
            row->addWidget(left, 4);
        }
        auto *right = new QWidget(body);
        auto *column = new QVBoxLayout(right);
        column->addWidget(partyCaptioned(shownName, QStringLiteral("Name"), right));
        column->addWidget(partyCaptioned(walletText(m_customer, m_store), QStringLiteral("Wallet"), right));
        if (m_customer.dateOfBirth) {
            column->addWidget(
                partyCaptioned(customerPanelDate(*m_customer.dateOfBirth), QStringLiteral("Date of birth"), right));
            // The current time goes through the same conversion to a local date as the birth date,
            // so the age compares two calendar dates of one time zone.
            column->addWidget(
                partyCaptioned(ageText(*m_customer.dateOfBirth, QDateTime::fromMSecsSinceEpoch(Clock::nowMs()).date()),
                               QStringLiteral("Age"), right));
        }
        if (QWidget *bank = _getBankDetails(right))
            column->addWidget(bank);
        column->addWidget(contactInfo(right));
        column->addStretch(1);
        row->addWidget(right, 6);
    } else {
        auto *column = new QVBoxLayout(body);
        if (!image.isEmpty())
            column->addWidget(picture(body));
        column->addWidget(download(body));
        // Wide, only the date of birth carries a caption.
        const QString valueStyle = QStringLiteral("font-weight: bold; font-size: 15px;");
        column->addWidget(partyShownLine(shownName, valueStyle, body));
        column->addWidget(partyShownLine(walletText(m_customer, m_store), valueStyle, body));
        // The creation date is shown in this layout only; the narrow one leaves it out.
        column->addWidget(partyShownLine(customerPanelDate(m_customer.createdOn), valueStyle, body));
        if (m_customer.dateOfBirth) {
            column->addWidget(
                partyShownLine(ageText(*m_customer.dateOfBirth, QDateTime::fromMSecsSinceEpoch(Clock::nowMs()).date()),
                               valueStyle, body));
            column->addWidget(
                partyCaptioned(customerPanelDate(*m_customer.dateOfBirth), QStringLiteral("Date of birth"), body));
        }
        if (QWidget *bank = _getBankDetails(body))
            column->addWidget(bank);
        column->addWidget(contactInfo(body));
        column->addStretch(1);
    }
}

// The position in this list ties three things together: draw() pairs entry i with entry i of its
// fields array, and openTile() takes the same index. Index 1, for instance, is Purchases, opens
// the history with preset 13 and shows totalPurchases. Insert, remove or move an entry in both
// lists at once. The list is built on the first call and the reference stays valid afterwards.
const QList<CustomerQuickInsightsDashboardComponent::Tile> &CustomerQuickInsightsDashboardComponent::tiles()
{
    static const QList<Tile> tiles = {
        {QStringLiteral("Sales"), 0, QStringLiteral("Sales")},
        {QStringLiteral("Purchases"), 13, QStringLiteral("PurchaseCustomer")},
        {QStringLiteral("Buybacks"), 6, QStringLiteral("BuyBackPurchase")},
        {QStringLiteral("Buyback Extensions"), 10, QStringLiteral("BuyBackPurchase Extend")},
        {QStringLiteral("Services"), 18, QStringLiteral("Service")},
        {QStringLiteral("Reserves"), 14, QStringLiteral("SalesReserve")},
        {QStringLiteral("Sales Returns"), 2, QStringLiteral("SalesReturn")},
        {QStringLiteral("Salebacks"), 7, QStringLiteral("BuyBackSales")},
    };
    return tiles;
}

// Only the address of services is kept, so the caller's context has to outlive the panel.
CustomerQuickInsightsDashboardComponent::CustomerQuickInsightsDashboardComponent(CustomerModel customer,
                                                                                 StoreModel store, DateRange period,
                                                                                 const ScreenContext &services,
                                                                                 QWidget *parent)
    : CustomerQuickInsightsPanel(std::move(customer), std::move(store), period, parent)
    , m_services(&services)
{
    setObjectName(QStringLiteral("CustomerQuickInsightsDashboardComponent"));
    // Drawn once without figures, so the tiles are there to press before the reply arrives. It has
    // to come before start(), or the empty tiles could replace real counts.
    draw(std::nullopt);
    start();
}

void CustomerQuickInsightsDashboardComponent::openTile(int index)
{
    // The valid range is 0 to 7 for the eight tiles; another index does nothing, because
    // QList::at() must not be called outside the list.
    if (index < 0 || index >= tiles().size())
        return;
    openPartyHistory(this, *m_services, m_store, tiles().at(index).typePreset, &m_customer, nullptr);
}

void CustomerQuickInsightsDashboardComponent::draw(const std::optional<CustomerQuickInsightsModel> &insights)
{
    // Pointers to members in the order of tiles(). The loop below runs to tiles().size(), so a
    // tile without a matching entry here would read past the end of the array. Entry 5, Reserves,
    // shows the pending reserves.
    qint64 CustomerQuickInsightsModel::*const fields[] = {
        &CustomerQuickInsightsModel::totalSales,        &CustomerQuickInsightsModel::totalPurchases,
        &CustomerQuickInsightsModel::totalBuyBacks,     &CustomerQuickInsightsModel::totalBuyBackExtensions,
        &CustomerQuickInsightsModel::totalServices,     &CustomerQuickInsightsModel::totalPendingReserves,
        &CustomerQuickInsightsModel::totalSalesReturns, &CustomerQuickInsightsModel::totalSaleBacks,
    };
    auto *content = new QWidget(this);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(content);
    scroll->setFrameShape(QFrame::NoFrame);
    // The height is fixed at 116 pixels and the vertical bar is off, so a row wider than the panel
    // scrolls sideways and leaves the panel's height alone.
    scroll->setFixedHeight(96 + 20);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *row = new QWidget(scroll);
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(4, 4, 4, 4);
    rowLayout->setSpacing(10);
    for (int i = 0; i < tiles().size(); ++i) {
        // The index is captured by value, so each tile keeps its own number after the loop has
        // moved on.
        rowLayout->addWidget(
            partyCountTile([this, i] { openTile(i); }, count(insights, fields[i]), tiles().at(i).title, 170, row));
    }
    // Done after the row has its layout and tiles: the scroll area does not resize its widget
    // here, so the row gets the size its layout asks for at this point.
    scroll->setWidget(row);
    column->addWidget(scroll);
    column->addWidget(joinedRow(insights, content));
    setContent(content);
}

CustomerNetRevenueComponent::CustomerNetRevenueComponent(CustomerModel customer, StoreModel store, DateRange period,
                                                         QWidget *parent)
    : CustomerInsightPanel(std::move(customer), std::move(store), period, parent)
{
    setObjectName(QStringLiteral("CustomerNetRevenueComponent"));
    // The progress bar goes in before start(); the other way round it could replace a reply
    // already shown.
    setContent(progressBar());
    start();
}

QCoro::Task<ApiResponse> CustomerNetRevenueComponent::fetch()
{
    // The store stands between the two ends of the period. Both ends have the same type, so the
    // compiler would not notice them swapped.
    return api::getCustomerNetRevenueInsights(m_customer, at(m_period.from), m_store, at(m_period.to));
}

// The net amounts are shown as the model gives them and nothing is summed here. No copy of the
// figures is kept in a member, so tileTexts() goes to the panel's widgets for them.
void CustomerNetRevenueComponent::showReply(const JsonValue &data)
{
    const CustomerNetRevenueInsightsModel figures = CustomerNetRevenueInsightsModel::fromJson(data.get());
    auto *content = new QWidget(this);
    addPartyAmountTiles(content,
                        {{QStringLiteral("Sales"), figures.sales},
                         {QStringLiteral("Sales Return"), figures.salesReturn},
                         {QStringLiteral("Net Sales"), figures.netSales},
                         {QStringLiteral("Purchase"), figures.purchase},
                         {QStringLiteral("Purchase Return"), figures.purchaseReturn},
                         {QStringLiteral("Net Purchase"), figures.netPurchase},
                         {QStringLiteral("Net Revenue"), figures.netRevenue}},
                        m_store);
    setContent(content);
}

QStringList CustomerNetRevenueComponent::tileTexts() const
{
    return partyAmountTileTexts(this);
}

QWidget *
CustomerCategoriesInsightsComponent::_buildTrendingCategoriesTable(const QList<TopSellingCategories> &categories,
                                                                   QWidget *parent)
{
    // The address of m_table lets the shared builder hand back the table it makes. Until the first
    // reply is shown, table() returns null.
    return trendingCategoriesTable(categories, QStringLiteral("Top Sold Categories"), parent, &m_table);
}

CustomerCategoriesInsightsComponent::CustomerCategoriesInsightsComponent(CustomerModel customer, StoreModel store,
                                                                         DateRange period, QWidget *parent)
    : CustomerInsightPanel(std::move(customer), std::move(store), period, parent)
{
    setObjectName(QStringLiteral("CustomerCategoriesInsightsComponent"));
    setContent(progressBar());
    start();
}

QCoro::Task<ApiResponse> CustomerCategoriesInsightsComponent::fetch()
{
    return api::getCustomerCategoriesInsights(m_customer, at(m_period.from), m_store, at(m_period.to));
}

void CustomerCategoriesInsightsComponent::showReply(const JsonValue &data)
{
    // The list is parsed once and given to both the table and the pie, so the two show the same
    // categories.
    const QList<TopSellingCategories> categories = readPartyCategories(data.get());
    setContent(partyTableBesideChart(_buildTrendingCategoriesTable(categories, this),
                                     new TopSellingCategoriesPieCart(categories), 8, 4, this));
}

// Static, so that its plain address can be passed to partyRecentLinesTable() in showReply().
QString CustomerSalesInsightsComponent::_getPaymentMethodsForSale(const SaleModel &sale)
{
    return paymentMethodsOfSale(sale, QStringLiteral(", "));
}

CustomerSalesInsightsComponent::CustomerSalesInsightsComponent(CustomerModel customer, StoreModel store,
                                                               DateRange period, QWidget *parent)
    : CustomerInsightPanel(std::move(customer), std::move(store), period, parent)
{
    setObjectName(QStringLiteral("CustomerSalesInsightsComponent"));
    setContent(progressBar());
    start();
}

QCoro::Task<ApiResponse> CustomerSalesInsightsComponent::fetch()
{
    return api::getCustomerSalesInsights(m_customer, at(m_period.from), m_store, at(m_period.to));
}

void CustomerSalesInsightsComponent::showReply(const JsonValue &data)
{
    const CustomerSalesInsightsModel insights = CustomerSalesInsightsModel::fromJson(data.get());
    // No blank between the symbol and the amount here.
    QWidget *table = partyRecentLinesTable(
        QStringLiteral("Recent Sales"), QStringLiteral("recentSalesTable"), insights.recentSales,
        [this](const SaleModel &sale) { return m_store.currencySymbol + moneyText(sale.price, m_store.decimal); },
        &_getPaymentMethodsForSale, this, &m_table);
    setContent(partyTableBesideChart(table, new MostSoldProductsPieChart(insights.mostSoldProducts, std::nullopt), 6, 4,
                                     this));
}

} // namespace pos
