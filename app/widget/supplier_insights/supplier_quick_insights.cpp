/*
 * Shows a supplier's key figures for a period at one store. The base panel for suppliers keeps the
 * supplier; the quick insights panel above it asks the backend and turns both outcomes into a call
 * of draw(), with figures or with none. The component does the drawing: first with placeholders
 * from its constructor, then again with the reply.
 */
#include "widget/supplier_insights/supplier_quick_insights.h"

#include "model/json.h"
#include "util/api/insight_api.h"
#include "util/toast.h"
#include "widget/controls/line_icons.h"
#include "widget/customer_insights/customer_quick_insights.h"
#include "widget/drawn_icon.h"
#include "widget/tiles/flow_layout.h"

#include <QBoxLayout>
#include <QDateTime>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPolygonF>

namespace pos {

namespace {

// Gives the same instant in local time: 0 is midnight UTC on 1 January 1970, whatever the till's
// clock shows for it.
QDateTime supplierMomentAt(qint64 epochMs)
{
    return QDateTime::fromMSecsSinceEpoch(epochMs);
}

// A house: roof, walls and door.
QIcon homeIcon(const QColor &color)
{
    // The parts are symmetrical about x = 12: the roof runs from 3 to 21, the walls from 6 to 18
    // and the door from 10 to 14. Door and walls both end at y = 20.
    return drawnIcon(
        [](QPainter *painter, const QColor &) {
            painter->drawPolyline(QPolygonF({QPointF(3, 12), QPointF(12, 4), QPointF(21, 12)}));
            painter->drawPolyline(QPolygonF({QPointF(6, 10), QPointF(6, 20), QPointF(18, 20), QPointF(18, 10)}));
            painter->drawRect(QRectF(10, 14, 4, 6));
        },
        color, DesignBoxFit::centredSquare);
}

} // namespace

SupplierInsightPanel::SupplierInsightPanel(SupplierModel supplier, StoreModel store, DateRange period, QWidget *parent)
    : InsightPanel(std::move(store), period, parent)
    , m_supplier(std::move(supplier))
{
}

SupplierQuickInsightsPanel::SupplierQuickInsightsPanel(SupplierModel supplier, StoreModel store, DateRange period,
                                                       QWidget *parent)
    : SupplierInsightPanel(std::move(supplier), std::move(store), period, parent)
{
}

QCoro::Task<ApiResponse> SupplierQuickInsightsPanel::fetch()
{
    return api::getSupplierQuickInsights(m_supplier, supplierMomentAt(m_period.from), m_store,
                                         supplierMomentAt(m_period.to));
}

// A reply is parsed before anything is drawn, so if fromJson() throws, the earlier content stays.
void SupplierQuickInsightsPanel::showReply(const JsonValue &data)
{
    draw(SupplierQuickInsightsModel::fromJson(data.get()));
}

void SupplierQuickInsightsPanel::showFailure(const QString &message)
{
    // Goes back to the placeholders, so no figures from an earlier reply stay on screen beside the
    // error.
    draw(std::nullopt);
    toast(message);
}

// The member pointer picks the figure, so one function serves each tile. A count of zero shows as
// "0", while "..." means that there are no figures, either because none have come yet or because
// the request failed.
QString SupplierQuickInsightsPanel::count(const std::optional<SupplierQuickInsightsModel> &insights,
                                          qint64 SupplierQuickInsightsModel::*field)
{
    return insights ? QString::number((*insights).*field) : QStringLiteral("...");
}

QWidget *SupplierQuickInsightsPanel::joinedRow(const std::optional<SupplierQuickInsightsModel> &insights,
                                               QWidget *parent) const
{
    // Stays empty both without figures and for a supplier with no last transaction.
    std::optional<qint64> last;
    if (insights && insights->lastTransaction)
        last = insights->lastTransaction->createdOn;
    return partyJoinedRow(m_supplier.createdOn, last, parent);
}

QStringList SupplierQuickInsightsPanel::counts() const
{
    return partyCountTexts(this);
}

QStringList SupplierQuickInsightsPanel::topRow() const
{
    return partyTopRowTexts(this);
}

SupplierQuickInsightsComponent::SupplierQuickInsightsComponent(SupplierModel supplier, DateRange period,
                                                               StoreModel store, QWidget *parent)
    : SupplierQuickInsightsPanel(std::move(supplier), std::move(store), period, parent)
{
    setObjectName(QStringLiteral("SupplierQuickInsightsComponent"));
    // Drawn before start(), so the placeholders are in place before a reply can be shown. Within
    // this constructor the call reaches this class's own draw().
    draw(std::nullopt);
    start();
}

QStringList SupplierQuickInsightsComponent::chips() const
{
    return shownLabelTexts(this, QStringLiteral("chip"));
}

// Builds the whole content anew at each call and hands it over at the end, so no widget from an
// earlier draw is updated and no pointer to one needs keeping.
void SupplierQuickInsightsComponent::draw(const std::optional<SupplierQuickInsightsModel> &insights)
{
    auto *content = new QWidget(this);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(joinedRow(insights, content));
    auto *tiles = new QHBoxLayout;
    // Each entry pairs a caption with the figure to show, so a further tile needs only a further
    // entry here.
    const struct
    {
        const char *label;
        qint64 SupplierQuickInsightsModel::*field;
    } entries[] = {
        {"Purchases", &SupplierQuickInsightsModel::totalPurchases},
        {"Purchase Returns", &SupplierQuickInsightsModel::totalPurchaseReturns},
    };
    for (const auto &entry : entries) {
        auto *cell = new QFrame(content);
        cell->setObjectName(QStringLiteral("countTile"));
        cell->setStyleSheet(QStringLiteral("#countTile { background: #F5F5F5; border-radius: 8px; }"));
        auto *cellColumn = new QVBoxLayout(cell);
        auto *value = new QLabel(count(insights, entry.field), cell);
        value->setObjectName(QStringLiteral("count"));
        value->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 18px;"));
        value->setAlignment(Qt::AlignCenter);
        cellColumn->addWidget(value);
        auto *label = new QLabel(QString::fromLatin1(entry.label), cell);
        label->setAlignment(Qt::AlignCenter);
        cellColumn->addWidget(label);
        tiles->addWidget(cell, 1);
    }
    column->addLayout(tiles);
    auto *chipRow = new QWidget(content);
    auto *flow = new FlowLayout(chipRow, 4, 4);
    const QColor iconColour(0x61, 0x61, 0x61);
    // The chips come from the supplier and not from the reply, so they are complete from the first
    // draw. Address "1 High Street" with postal code "1000" reads "1 High Street, 1000".
    const QList<QPair<QIcon, QString>> chips = {
        {lineIcon(LineIcon::phone, iconColour), m_supplier.phone},
        {lineIcon(LineIcon::mail, iconColour), m_supplier.email},
        {homeIcon(iconColour), m_supplier.address + QStringLiteral(", ") + m_supplier.postalCode}};
    for (const auto &[icon, text] : chips) {
        auto *chip = new QFrame(chipRow);
        chip->setObjectName(QStringLiteral("chipBox"));
        // The selector names the frame, which keeps the grey background and round corners off the
        // labels inside.
        chip->setStyleSheet(QStringLiteral("#chipBox { background: #EEEEEE; border-radius: 10px; }"));
        auto *chipLayout = new QHBoxLayout(chip);
        chipLayout->setContentsMargins(8, 3, 10, 3);
        chipLayout->setSpacing(4);
        auto *mark = new QLabel(chip);
        mark->setObjectName(QStringLiteral("chipIcon"));
        mark->setPixmap(icon.pixmap(16, 16));
        chipLayout->addWidget(mark);
        auto *label = new QLabel(text, chip);
        // chips() looks the texts up by this name, so the two must change together; the frame is
        // called chipBox to stay distinct.
        label->setObjectName(QStringLiteral("chip"));
        chipLayout->addWidget(label);
        flow->addWidget(chip);
    }
    column->addWidget(chipRow);
    setContent(content);
}

} // namespace pos
