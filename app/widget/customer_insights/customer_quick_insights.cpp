/*
 * Shows one customer's document counts for a period, with the joining date and contact details
 * around them. The reply and failure handlers both end in the virtual draw, with the parsed
 * figures or with none, so a concrete panel has a single place that lays out its content. The
 * joined row and the functions that read a panel's texts back are free functions that need no
 * customer model. They rely on the object names given to the labels, so a name has to change in
 * both places at once.
 */
#include "widget/customer_insights/customer_quick_insights.h"

#include "model/json.h"
#include "util/api/insight_api.h"
#include "util/toast.h"
#include "widget/tiles/flow_layout.h"

#include <QBoxLayout>
#include <QDateTime>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>

namespace pos {

namespace {

// Gives local time; the displayed dates and the bounds sent by fetch both go through here.
QDateTime at(qint64 epochMs)
{
    return QDateTime::fromMSecsSinceEpoch(epochMs);
}

// A fixed locale keeps month names and the AM/PM marker in English whatever language the system
// uses.
QLocale english()
{
    return QLocale(QLocale::English, QLocale::UnitedKingdom);
}

} // namespace

QString customerPanelDate(qint64 epochMs)
{
    return english().toString(at(epochMs), QStringLiteral("dd MMMM yyyy"));
}

// The AP marker switches hh to the 12-hour clock, so five past midnight reads 12:05 AM.
QString customerPanelDateTime(qint64 epochMs)
{
    return english().toString(at(epochMs), QStringLiteral("dd MMMM yyyy, hh:mm AP"));
}

CustomerInsightPanel::CustomerInsightPanel(CustomerModel customer, StoreModel store, DateRange period, QWidget *parent)
    : InsightPanel(std::move(store), period, parent)
    , m_customer(std::move(customer))
{
}

CustomerQuickInsightsPanel::CustomerQuickInsightsPanel(CustomerModel customer, StoreModel store, DateRange period,
                                                       QWidget *parent)
    : CustomerInsightPanel(std::move(customer), std::move(store), period, parent)
{
}

// Not a coroutine itself: it passes on the task the API call returns, so the customer, store and
// period are read at the moment of the call.
QCoro::Task<ApiResponse> CustomerQuickInsightsPanel::fetch()
{
    return api::getCustomerQuickInsights(m_customer, at(m_period.from), m_store, at(m_period.to));
}

void CustomerQuickInsightsPanel::showReply(const JsonValue &data)
{
    draw(CustomerQuickInsightsModel::fromJson(data.get()));
}

// Drawing without figures comes first, so the counts already read "..." when the toast appears and
// no numbers from an earlier reply stay up.
void CustomerQuickInsightsPanel::showFailure(const QString &message)
{
    draw(std::nullopt);
    toast(message);
}

// The member pointer lets one function serve every count. A real zero shows as "0", which keeps it
// apart from "...", the sign that no figures are there.
QString CustomerQuickInsightsPanel::count(const std::optional<CustomerQuickInsightsModel> &insights,
                                          qint64 CustomerQuickInsightsModel::*field)
{
    return insights ? QString::number((*insights).*field) : QStringLiteral("...");
}

// The stretch pushes the two labels to opposite ends. Without a last transaction the second label
// isn't created at all, rather than left blank.
QWidget *partyJoinedRow(qint64 joinedOn, const std::optional<qint64> &lastTransactionOn, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("joinedRow"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *joined = new QLabel(QStringLiteral("Joined on ") + customerPanelDate(joinedOn), row);
    joined->setObjectName(QStringLiteral("joinedOn"));
    layout->addWidget(joined);
    layout->addStretch(1);
    if (lastTransactionOn) {
        auto *last =
            new QLabel(QStringLiteral("Last transaction on ") + customerPanelDateTime(*lastTransactionOn), row);
        last->setObjectName(QStringLiteral("lastTransaction"));
        layout->addWidget(last);
    }
    return row;
}

// A panel takes part by naming its value labels "count"; the captions under them carry no such
// name and stay out of the list.
QStringList partyCountTexts(const QWidget *panel)
{
    return shownLabelTexts(panel, QStringLiteral("count"));
}

// Two lookups joined in this order put the joining date ahead of the last transaction.
QStringList partyTopRowTexts(const QWidget *panel)
{
    return shownLabelTexts(panel, QStringLiteral("joinedOn")) +
           shownLabelTexts(panel, QStringLiteral("lastTransaction"));
}

// Missing figures and figures without a last transaction both leave `last` empty. The joining date
// comes from the customer, so it shows before a reply is there.
QWidget *CustomerQuickInsightsPanel::joinedRow(const std::optional<CustomerQuickInsightsModel> &insights,
                                               QWidget *parent) const
{
    std::optional<qint64> last;
    if (insights && insights->lastTransaction)
        last = insights->lastTransaction->createdOn;
    return partyJoinedRow(m_customer.createdOn, last, parent);
}

QStringList CustomerQuickInsightsPanel::counts() const
{
    return partyCountTexts(this);
}

QStringList CustomerQuickInsightsPanel::topRow() const
{
    return partyTopRowTexts(this);
}

// The placeholder is drawn before the request starts, so the panel has content while waiting and
// the placeholder can't overwrite a reply. Drawing has to happen in this constructor: draw is pure
// virtual in the base, and a call from the base's constructor would not reach this class's
// version.
CustomerQuickInsightsComponent::CustomerQuickInsightsComponent(CustomerModel customer, DateRange period,
                                                               StoreModel store, QWidget *parent)
    : CustomerQuickInsightsPanel(std::move(customer), std::move(store), period, parent)
{
    setObjectName(QStringLiteral("CustomerQuickInsightsComponent"));
    draw(std::nullopt);
    start();
}

// Builds a complete new content widget on each call instead of updating labels in place, so
// placeholder and figures share one layout path.
void CustomerQuickInsightsComponent::draw(const std::optional<CustomerQuickInsightsModel> &insights)
{
    auto *content = new QWidget(this);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(joinedRow(insights, content));
    // Pairs each caption with the field it shows; the order here is the order of the cells on
    // screen.
    const struct
    {
        const char *label;
        qint64 CustomerQuickInsightsModel::*field;
    } entries[] = {
        {"Sales", &CustomerQuickInsightsModel::totalSales},
        {"Purchases", &CustomerQuickInsightsModel::totalPurchases},
        {"SaleBacks", &CustomerQuickInsightsModel::totalSaleBacks},
        {"Sales Returns", &CustomerQuickInsightsModel::totalSalesReturns},
        {"BuyBacks", &CustomerQuickInsightsModel::totalBuyBacks},
        {"Reserves", &CustomerQuickInsightsModel::totalPendingReserves},
    };
    auto *grid = new QGridLayout;
    // The bound has to equal the number of entries above. Three cells go to a row: entry 4,
    // "BuyBacks", lands in row 4 / 3 = 1, column 4 % 3 = 1.
    for (int i = 0; i < 6; ++i) {
        auto *cell = new QWidget(content);
        auto *cellColumn = new QVBoxLayout(cell);
        cellColumn->setContentsMargins(0, 0, 0, 0);
        auto *value = new QLabel(count(insights, entries[i].field), cell);
        value->setObjectName(QStringLiteral("count"));
        value->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 18px;"));
        value->setAlignment(Qt::AlignCenter);
        cellColumn->addWidget(value);
        auto *label = new QLabel(QString::fromLatin1(entries[i].label), cell);
        label->setAlignment(Qt::AlignCenter);
        cellColumn->addWidget(label);
        grid->addWidget(cell, i / 3, i % 3);
    }
    column->addLayout(grid);
    // The chips read only the customer, so they look the same with and without figures.
    auto *chips = new QWidget(content);
    auto *flow = new FlowLayout(chips, 4, 4);
    const QStringList texts = {m_customer.phone, m_customer.email,
                               m_customer.address + QStringLiteral(", ") + m_customer.postalCode};
    for (const QString &text : texts) {
        auto *chip = new QLabel(text, chips);
        chip->setObjectName(QStringLiteral("chip"));
        chip->setStyleSheet(QStringLiteral("background: #EEEEEE; border-radius: 10px; padding: 3px 10px;"));
        flow->addWidget(chip);
    }
    column->addWidget(chips);
    setContent(content);
}

} // namespace pos
