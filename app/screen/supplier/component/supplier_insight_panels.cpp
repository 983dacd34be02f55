/*
 * Builds the panels of the supplier dashboard from a supplier, a store and a period. The info
 * panel lays out what its two models already hold and sends no request. The other panels share one
 * cycle: the constructor puts up placeholder content and calls start(), fetch() supplies the
 * request for the period, and the reply becomes widgets that setContent() puts in place of the
 * placeholder. The counts panel takes part through draw(), which copes with missing figures, and
 * the other three through showReply(), which parses the JSON first.
 */
#include "screen/supplier/component/supplier_insight_panels.h"

#include "model/json.h"
#include "platform/intent.h"
#include "route/navigator.h"
#include "route/shell_loading_page.h"
#include "util/api/insight_api.h"
#include "util/money.h"
#include "util/toast.h"
#include "widget/controls/line_icons.h"
#include "widget/customer_insights/customer_quick_insights.h"
#include "widget/dashboard/dashboard_cards.h"
#include "widget/drawn_icon.h"
#include "widget/insights/insight_charts.h"
#include "widget/insights/party_panel_parts.h"
#include "widget/tiles/elided_label.h"
#include "widget/tiles/flow_layout.h"

#include <QBoxLayout>
#include <QDateTime>
#include <QLabel>
#include <QPainter>
#include <QPolygonF>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>

#include <cmath>

namespace pos {

namespace {

// The result is in local time, the default of this Qt call, but it marks the same instant: 0 is
// 1970-01-01 00:00 UTC shown in the machine's time zone.
QDateTime at(qint64 epochMs)
{
    return QDateTime::fromMSecsSinceEpoch(epochMs);
}

// Each value needs its own case in contactIcon(): the switch has no default, so a value without
// one would give an empty icon.
enum class ContactIcon { home, city, pin, receipt };

// The contact lines' own icons, drawn on the 24-unit design box.
QIcon contactIcon(ContactIcon kind, const QColor &colour)
{
    // `kind` is captured by value, so the drawing does not depend on this call's arguments still
    // existing. The callback ignores the colour passed to it and sets no pen, so the strokes rely
    // on how drawnIcon() prepares the painter.
    return drawnIcon(
        [kind](QPainter *painter, const QColor &) {
            switch (kind) {
            case ContactIcon::home:
                // The y axis points down, so the roof peaks at y 4. At x 6 the roof line is at
                // about y 9.3, which is why the walls start at y 10, just under it. They are an
                // open polyline because the roof closes the shape.
                painter->drawPolyline(QPolygonF({QPointF(3, 12), QPointF(12, 4), QPointF(21, 12)}));
                painter->drawPolyline(QPolygonF({QPointF(6, 10), QPointF(6, 20), QPointF(18, 20), QPointF(18, 10)}));
                painter->drawRect(QRectF(10, 14, 4, 6));
                break;
            case ContactIcon::city:
                // The two blocks share the edge at x 11 (4 + 7) and stand on the same ground line,
                // y 20 (8 + 12 and 4 + 16).
                painter->drawRect(QRectF(4, 8, 7, 12));
                painter->drawRect(QRectF(11, 4, 9, 16));
                painter->drawLine(QPointF(14, 8), QPointF(17, 8));
                painter->drawLine(QPointF(14, 12), QPointF(17, 12));
                break;
            case ContactIcon::pin:
                // The circle reaches down to y 14 in the middle but only to y 12 at x 8 and x 16,
                // so the tip's two arms, starting at y 13, begin just outside it and meet at (12,
                // 21).
                painter->drawEllipse(QPointF(12, 9), 5, 5);
                painter->drawPolyline(QPolygonF({QPointF(8, 13), QPointF(12, 21), QPointF(16, 13)}));
                break;
            case ContactIcon::receipt:
                painter->drawRect(QRectF(6, 3, 12, 18));
                painter->drawLine(QPointF(9, 8), QPointF(15, 8));
                painter->drawLine(QPointF(9, 12), QPointF(15, 12));
                painter->drawLine(QPointF(9, 16), QPointF(13, 16));
                break;
            }
        },
        colour, DesignBoxFit::centredSquare);
}

} // namespace

// ---- SupplierInfoComponent ----

SupplierInfoComponent::SupplierInfoComponent(SupplierModel supplier, StoreModel store, QWidget *parent)
    : PartyInfoComponent(parent)
    , m_supplier(std::move(supplier))
    , m_store(std::move(store))
{
    // The build starts here and not in the base constructor: buildBody() reads both models, and a
    // virtual call made while the base is being constructed would not reach this class's override.
    setObjectName(QStringLiteral("SupplierInfoComponent"));
    buildForWindow();
}

QString SupplierInfoComponent::walletText(const SupplierModel &supplier, const StoreModel &store)
{
    // Set before the try because the assignment inside it only happens when getWalletBalance()
    // returns; after a throw this value is still in place.
    double balance = supplier.wallet;
    try {
        balance = SupplierModel::getWalletBalance(store, supplier);
    } catch (const std::exception &) {
        // An unreadable store entry shows the wallet itself.
    }
    return moneyWithSymbol(store.currencySymbol, balance, store.decimal);
}

// The result can be null, so both layouts in buildBody() test it before adding it.
QWidget *SupplierInfoComponent::_getBankDetails(QWidget *parent)
{
    return partyBankDetails(m_supplier.bankAccount, parent);
}

// Company, phone and email have a line even when they are empty, while the tax number and the
// address parts before the post code are left out when there is nothing to show. The lines appear
// in the order of the calls below.
QWidget *SupplierInfoComponent::contactInfo(QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(
        partyShownLine(QStringLiteral("Contact Info"), QStringLiteral("font-weight: bold; font-size: 16px;"), box));
    // The icon beside the text, so that selecting the text copies the text alone.
    const QColor iconColour(0x61, 0x61, 0x61);
    // Captures by reference, so it may only be called inside this function and not be stored.
    // `field` becomes part of the row's object name, for example "contact_phone", which tells
    // apart rows that are otherwise built alike.
    const auto entry = [&](const char *field, const QIcon &icon, const QString &text) {
        auto *row = new QWidget(box);
        row->setObjectName(QStringLiteral("contact_") + QLatin1String(field));
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        auto *mark = new QLabel(row);
        mark->setObjectName(QStringLiteral("contactIcon"));
        mark->setPixmap(icon.pixmap(16, 16));
        // Top alignment keeps the icon beside the first line if the text takes several; the
        // stretch of 1 on the text gives it the width the icon leaves over.
        layout->addWidget(mark, 0, Qt::AlignTop);
        layout->addWidget(partyShownLine(text, QString(), row), 1);
        column->addWidget(row);
    };
    entry("company", lineIcon(LineIcon::bank, iconColour), m_supplier.company);
    // This tests whether a value is set, not whether it is empty: a number set to an empty string
    // still gets its line, unlike the address parts below.
    if (m_supplier.taxRegistrationNumber)
        entry("taxRegistrationNumber", contactIcon(ContactIcon::receipt, iconColour),
              *m_supplier.taxRegistrationNumber);
    entry("phone", lineIcon(LineIcon::phone, iconColour), m_supplier.phone);
    entry("email", lineIcon(LineIcon::mail, iconColour), m_supplier.email);
    if (!m_supplier.address.isEmpty())
        entry("address", contactIcon(ContactIcon::home, iconColour), m_supplier.address);
    if (!m_supplier.addressLineTwo.isEmpty())
        entry("addressLineTwo", contactIcon(ContactIcon::home, iconColour), m_supplier.addressLineTwo);
    if (!m_supplier.townOrCity.isEmpty())
        entry("townOrCity", contactIcon(ContactIcon::city, iconColour), m_supplier.townOrCity);
    // The post code line always shows, also empty.
    entry("postalCode", contactIcon(ContactIcon::pin, iconColour), m_supplier.postalCode);
    return box;
}

// Fills `body` for one of two layouts. Narrow puts the photo in a column to the left of the
// details; wide stacks everything in a single column and adds the download button under the photo.
// Both end in a stretch, which keeps the content at the top when the panel is taller than it
// needs.
void SupplierInfoComponent::buildBody(bool narrow, QWidget *body)
{
    // A missing image and an empty one are treated alike: no picture, no button, and hasPhoto()
    // answers false.
    const QString image = m_supplier.image.value_or(QString());
    m_photo = !image.isEmpty();
    const auto picture = [&](QWidget *parent) { return partyIdPicture(image, parent); };
    if (narrow) {
        auto *row = new QHBoxLayout(body);
        if (m_photo) {
            auto *left = new QWidget(body);
            auto *column = new QVBoxLayout(left);
            column->addWidget(picture(left));
            column->addStretch(1);
            // The factors 4 and 6 split the row about 40 to 60. Without a photo no left column is
            // added, so the details take the whole row.
            row->addWidget(left, 4);
        }
        auto *right = new QWidget(body);
        auto *column = new QVBoxLayout(right);
        column->addWidget(partyCaptioned(m_supplier.name, QStringLiteral("Name"), right));
        column->addWidget(partyCaptioned(walletText(m_supplier, m_store), QStringLiteral("Wallet"), right));
        if (m_supplier.dateOfBirth)
            column->addWidget(
                partyCaptioned(customerPanelDate(*m_supplier.dateOfBirth), QStringLiteral("Date of birth "), right));
        if (QWidget *bank = _getBankDetails(right))
            column->addWidget(bank);
        column->addWidget(contactInfo(right));
        column->addStretch(1);
        row->addWidget(right, 6);
    } else {
        auto *column = new QVBoxLayout(body);
        if (m_photo) {
            column->addWidget(picture(body));
            m_download = new QPushButton(QStringLiteral("Download ID Proof"), body);
            m_download->setObjectName(QStringLiteral("downloadIdProof"));
            // `image` is copied into the handler because the local variable is gone by the time of
            // a click. With `this` as context, the connection ends together with the panel.
            QObject::connect(m_download, &QPushButton::clicked, this, [image] { openUrl(image); });
            column->addWidget(m_download);
        }
        // The name on at most two lines and the wallet on one, each cut with an ellipsis when longer.
        const auto elided = [body](const QString &text, int lines) {
            auto *label = new ElidedLabel(text, lines, body);
            label->setObjectName(QStringLiteral("shownText"));
            QFont bold = label->font();
            bold.setBold(true);
            bold.setPixelSize(15);
            label->setFont(bold);
            return label;
        };
        column->addWidget(elided(m_supplier.name, 2));
        column->addWidget(elided(walletText(m_supplier, m_store), 1));
        if (m_supplier.dateOfBirth)
            column->addWidget(
                partyCaptioned(customerPanelDate(*m_supplier.dateOfBirth), QStringLiteral("Date of Birth"), body));
        if (QWidget *bank = _getBankDetails(body))
            column->addWidget(bank);
        column->addWidget(contactInfo(body));
        column->addStretch(1);
    }
}

// ---- SupplierQuickInsightsDashboardComponent ----

const QList<SupplierQuickInsightsDashboardComponent::Tile> &SupplierQuickInsightsDashboardComponent::tiles()
{
    // The order is tied to fields[] in draw(): entry i gives the title and the preset, fields[i]
    // the number shown on the same tile. Change both together.
    static const QList<Tile> tiles = {
        {QStringLiteral("Purchases"), 3},
        {QStringLiteral("Purchase Returns"), 5},
        {QStringLiteral("Pending Invoices"), 16},
    };
    return tiles;
}

SupplierQuickInsightsDashboardComponent::SupplierQuickInsightsDashboardComponent(SupplierModel supplier,
                                                                                 StoreModel store, DateRange period,
                                                                                 const ScreenContext &services,
                                                                                 QWidget *parent)
    : SupplierQuickInsightsPanel(std::move(supplier), std::move(store), period, parent)
    , m_services(&services)
{
    // Only the address of `services` is kept, so the context must outlive this panel. draw() runs
    // once without figures, so the tiles stand there before the reply comes; a virtual call in
    // this constructor reaches this class's own draw().
    setObjectName(QStringLiteral("SupplierQuickInsightsDashboardComponent"));
    draw(std::nullopt);
    start();
}

void SupplierQuickInsightsDashboardComponent::openTile(int index)
{
    // With three tiles, index 2 opens the history with preset 16, while -1 or 3 does nothing.
    if (index < 0 || index >= tiles().size())
        return;
    openPartyHistory(this, *m_services, m_store, tiles().at(index).typePreset, nullptr, &m_supplier);
}

void SupplierQuickInsightsDashboardComponent::draw(const std::optional<SupplierQuickInsightsModel> &insights)
{
    // Pointers to members let one loop read a different count for each tile. The loop runs to
    // tiles().size(), so this array must have at least as many entries as that list.
    qint64 SupplierQuickInsightsModel::*const fields[] = {
        &SupplierQuickInsightsModel::totalPurchases,
        &SupplierQuickInsightsModel::totalPurchaseReturns,
        &SupplierQuickInsightsModel::totalPurchasesInReserves,
    };
    auto *content = new QWidget(this);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    auto *row = new QWidget(content);
    auto *flow = new FlowLayout(row, 10, 10);
    for (int i = 0; i < tiles().size(); ++i) {
        // `i` is captured by value, so each tile keeps its own index after the loop has ended.
        // count() gets the optional itself, so this line also serves the first drawing without
        // figures.
        flow->addWidget(
            partyCountTile([this, i] { openTile(i); }, count(insights, fields[i]), tiles().at(i).title, 200, row));
    }
    column->addWidget(row);
    column->addWidget(joinedRow(insights, content));
    setContent(content);
}

// ---- SupplierNetPurchaseComponent ----

SupplierNetPurchaseComponent::SupplierNetPurchaseComponent(SupplierModel supplier, StoreModel store, DateRange period,
                                                           QWidget *parent)
    : SupplierInsightPanel(std::move(supplier), std::move(store), period, parent)
{
    // start() is called here, not in the base, because fetch() and showReply() are overridden in
    // this class. The progress bar goes up first, so that it cannot replace content that came from
    // a reply.
    setObjectName(QStringLiteral("SupplierNetPurchaseComponent"));
    setContent(progressBar());
    start();
}

QCoro::Task<ApiResponse> SupplierNetPurchaseComponent::fetch()
{
    // The store stands between the two ends of the period in the argument list; the two other
    // requests of this kind below use the same order.
    return api::getSupplierNetPurchaseInsights(m_supplier, at(m_period.from), m_store, at(m_period.to));
}

void SupplierNetPurchaseComponent::showReply(const JsonValue &data)
{
    // Parsed before any widget is made, so a reply that makes fromJson() throw leaves no
    // half-built content behind.
    const SupplierNetPurchaseInsightsModel figures = SupplierNetPurchaseInsightsModel::fromJson(data.get());
    auto *content = new QWidget(this);
    FlowLayout *flow = addPartyAmountTiles(content,
                                           {{QStringLiteral("Purchase"), figures.purchase},
                                            {QStringLiteral("Purchase Return"), figures.purchaseReturn},
                                            {QStringLiteral("Net Purchase"), figures.netPurchase}},
                                           m_store);
    // A count, not money: the card's look with the whole number alone.
    auto *transactions = new DashboardCard1(QStringLiteral("Total Transactions"), 0, m_store, content);
    // Replaces the amount the card made from the 0 passed above, so 12 transactions read "12" with
    // no currency symbol or decimals.
    transactions->amountLabel()->setText(QString::number(figures.totalTransactions));
    transactions->setFixedSize(200, 132);
    flow->addWidget(transactions);
    setContent(content);
}

QStringList SupplierNetPurchaseComponent::tileTexts() const
{
    return partyAmountTileTexts(this);
}

// ---- SupplierPurchaseInsightsComponent ----

SupplierPurchaseInsightsComponent::SupplierPurchaseInsightsComponent(SupplierModel supplier, StoreModel store,
                                                                     DateRange period, QWidget *parent)
    : SupplierInsightPanel(std::move(supplier), std::move(store), period, parent)
{
    setObjectName(QStringLiteral("SupplierPurchaseInsightsComponent"));
    setContent(progressBar());
    start();
}

// Tries 1 to 17 significant digits and takes the first text that reads back as the same double; 17
// are enough for any double. For 1200, one digit gives "1e+03", which is 1000 and fails; two give
// "1.2e+03", which matches. The exponent is then written out as "1200", and the missing point adds
// ".0": "1200.0".
QString SupplierPurchaseInsightsComponent::shortestDecimal(double value)
{
    // Infinity and NaN have no decimal form and must not get ".0" appended. NaN would also never
    // match in the search, as it does not equal itself.
    if (!std::isfinite(value))
        return QString::number(value);
    QString text = QString::number(value, 'g', 17);
    // The shortest form that reads back as the same number.
    for (int precision = 1; precision <= 17; ++precision) {
        const QString candidate = QString::number(value, 'g', precision);
        if (candidate.toDouble() == value) {
            text = candidate;
            break;
        }
    }
    // An exponent on a value of 1 or more means that its shortest form ends in zeros before the
    // point, so it is whole and no decimals are lost. Small values get 17 decimals: 0.00001 comes
    // out as "1e-05", is written out, and loses its trailing zeros below.
    if (text.contains(QLatin1Char('e'))) {
        // Whole numbers of many digits: written out in full.
        text = QString::number(value, 'f', std::fabs(value) >= 1 ? 0 : 17);
        // The test for a point protects whole numbers: without it "1200" would be cut to "12".
        while (text.contains(QLatin1Char('.')) && text.endsWith(QLatin1Char('0')))
            text.chop(1);
    }
    // Text that ends in a bare point comes from a value too small for 17 decimals: 1e-20 is cut
    // down to "0." and becomes "0.0".
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    else if (text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('0');
    return text;
}

// Static, so that showReply() can hand it to the table as a plain function, with no object bound
// to it.
QString SupplierPurchaseInsightsComponent::_getPaymentMethordsForSale(const SaleModel &sale)
{
    return paymentMethodsOfSale(sale, QStringLiteral(", "));
}

QCoro::Task<ApiResponse> SupplierPurchaseInsightsComponent::fetch()
{
    return api::getSupplierPurchaseInsights(m_supplier, at(m_period.from), m_store, at(m_period.to));
}

void SupplierPurchaseInsightsComponent::showReply(const JsonValue &data)
{
    const SupplierPurchaseInsightsModel insights = SupplierPurchaseInsightsModel::fromJson(data.get());
    // m_table is filled through the pointer passed last, so table() is null until a reply has been
    // shown. The symbol goes directly before the number, as in "£12.5", without the blank that the
    // wallet text has.
    QWidget *table = partyRecentLinesTable(
        QStringLiteral("Recent Purchases"), QStringLiteral("recentPurchasesTable"), insights.recentPurchases,
        [this](const SaleModel &purchase) { return m_store.currencySymbol + shortestDecimal(purchase.price); },
        &_getPaymentMethordsForSale, this, &m_table);
    auto *chart =
        new MostSoldProductsPieChart(insights.mostPurchasedProducts, QStringLiteral("Most Purchased Products"));
    setContent(partyTableBesideChart(table, chart, 6, 4, this));
}

// ---- SupplierCategoriesInsightsComponent ----

SupplierCategoriesInsightsComponent::SupplierCategoriesInsightsComponent(SupplierModel supplier, StoreModel store,
                                                                         DateRange period, QWidget *parent)
    : SupplierInsightPanel(std::move(supplier), std::move(store), period, parent)
{
    setObjectName(QStringLiteral("SupplierCategoriesInsightsComponent"));
    setContent(progressBar());
    start();
}

QCoro::Task<ApiResponse> SupplierCategoriesInsightsComponent::fetch()
{
    return api::getSupplierCategoriesInsights(m_supplier, at(m_period.from), m_store, at(m_period.to));
}

// Changes the caller's list through the reference. A list of eight keeps its first five entries,
// and one of three stays whole, because mid() stops at the end of the list.
QWidget *SupplierCategoriesInsightsComponent::_buildTrendingCategoriesTable(QList<TopSellingCategories> &categories,
                                                                            QWidget *parent)
{
    // Cut here, so the chart drawn from the same list afterwards shows the same five.
    categories = categories.mid(0, 5);
    return trendingCategoriesTable(categories, QStringLiteral("Top Purchases Categories"), parent, &m_table);
}

void SupplierCategoriesInsightsComponent::showReply(const JsonValue &data)
{
    QList<TopSellingCategories> categories = readPartyCategories(data.get());
    // The table has to be built before the chart: this call shortens `categories`, and a chart
    // made earlier would draw the whole reply.
    QWidget *table = _buildTrendingCategoriesTable(categories, this);
    setContent(partyTableBesideChart(table, new TopSellingCategoriesPieCart(categories), 8, 4, this));
}

} // namespace pos
