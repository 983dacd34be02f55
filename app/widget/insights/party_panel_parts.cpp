#include "widget/insights/party_panel_parts.h"

#include "model/json.h"
#include "route/navigator.h"
#include "route/pages/transaction_history_pages.h"
#include "widget/controls/picture_viewer.h"
#include "widget/dashboard/dashboard_cards.h"
#include "widget/insights/insight_panel.h"
#include "widget/network_image.h"
#include "widget/responsive_breakpoints.h"
#include "widget/tiles/elided_label.h"
#include "widget/tiles/flow_layout.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>

#include <stdexcept>

namespace pos {

namespace {

// Runs its function with the band of the panel's window whenever the panel or its window is resized: a panel held
// at its least width by its content sees no resize of its own when the window narrows.
class WidthFollower : public QObject
{
public:
    WidthFollower(QWidget *panel, QObject *owner, std::function<void(bool narrow)> apply)
        : QObject(owner)
        , m_panel(panel)
        , m_window(panel->window())
        , m_apply(std::move(apply))
    {
        m_apply(partyPanelNarrow(m_panel));
        panel->installEventFilter(this);
        if (m_window != panel)
            m_window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if ((watched == m_panel || watched == m_window) && event->type() == QEvent::Resize)
            m_apply(partyPanelNarrow(m_panel));
        return false;
    }

private:
    QPointer<QWidget> m_panel;
    QPointer<QWidget> m_window;
    std::function<void(bool narrow)> m_apply;
};

} // namespace

void followPanelWidth(QWidget *panel, QObject *owner, std::function<void(bool narrow)> apply)
{
    new WidthFollower(panel, owner, std::move(apply));
}

bool partyPanelNarrow(const QWidget *widget)
{
    return ResponsiveBreakpoints::of(widget->window()).smallerOrEqualTo(QStringLiteral("LAPTOP_LARGE"));
}

QWidget *partyCaptioned(const QString &value, const QString &caption, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 2, 0, 2);
    column->setSpacing(0);
    column->addWidget(partyShownLine(value, QStringLiteral("font-weight: bold; font-size: 15px;"), box));
    auto *under = new QLabel(caption, box);
    under->setObjectName(QStringLiteral("shownText"));
    under->setStyleSheet(QStringLiteral("color: grey;"));
    column->addWidget(under);
    return box;
}

QLabel *partyShownLine(const QString &text, const QString &style, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("shownText"));
    label->setStyleSheet(style);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QFrame *partyDivider(QWidget *parent)
{
    auto *rule = new QFrame(parent);
    rule->setObjectName(QStringLiteral("divider"));
    rule->setFrameShape(QFrame::HLine);
    rule->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    return rule;
}

QWidget *partyBankDetails(const std::optional<BankAccountModel> &account, QWidget *parent)
{
    if (!account)
        return nullptr;
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("bankDetails"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(partyDivider(box));
    column->addWidget(
        partyShownLine(QStringLiteral("Bank Details"), QStringLiteral("font-weight: bold; font-size: 16px;"), box));
    column->addWidget(
        partyCaptioned(account->nameOnCard.value_or(QString()).toUpper(), QStringLiteral("Name on card"), box));
    column->addWidget(
        partyCaptioned(account->accountNumber.value_or(QString()), QStringLiteral("Account Number"), box));
    column->addWidget(partyCaptioned(account->sortCode, QStringLiteral("Sort code"), box));
    column->addWidget(partyDivider(box));
    return box;
}

QWidget *partyIdPicture(const QString &image, QWidget *parent)
{
    auto *shown = new NetworkImage(image, QSize(260, 200), parent);
    shown->setObjectName(QStringLiteral("idPicture"));
    shown->setFit(NetworkImage::Fit::cover);
    auto *tap = new QPushButton(shown);
    tap->setFlat(true);
    tap->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
    tap->setGeometry(0, 0, 260, 200);
    tap->setCursor(Qt::PointingHandCursor);
    QObject::connect(tap, &QPushButton::clicked, shown, [image, shown] { PictureViewer::open(image, shown); });
    return shown;
}

PartyInfoComponent::PartyInfoComponent(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void PartyInfoComponent::buildForWindow()
{
    build(partyPanelNarrow(this));
}

void PartyInfoComponent::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool narrow = partyPanelNarrow(this);
    if (m_body && narrow != m_narrow)
        build(narrow);
}

void PartyInfoComponent::build(bool narrow)
{
    if (m_body) {
        layout()->removeWidget(m_body);
        m_body->deleteLater();
    }
    m_narrow = narrow;
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_body = scroll;
    auto *body = new QWidget(scroll);
    scroll->setWidget(body);
    layout()->addWidget(scroll);
    m_download = nullptr;
    buildBody(narrow, body);
}

QStringList PartyInfoComponent::shownTexts() const
{
    QStringList texts;
    for (const QWidget *shown : findChildren<QWidget *>(QStringLiteral("shownText"))) {
        if (shown->isHidden())
            continue;
        if (const auto *label = qobject_cast<const QLabel *>(shown))
            texts.append(label->text());
        else if (const auto *elided = dynamic_cast<const ElidedLabel *>(shown))
            texts.append(elided->text());
    }
    return texts;
}

QWidget *partyTableBesideChart(QWidget *table, QWidget *chart, int tableParts, int chartParts, QWidget *panel)
{
    auto *content = new QWidget(panel);
    auto *layout = new QBoxLayout(QBoxLayout::TopToBottom, content);
    layout->setContentsMargins(0, 0, 0, 0);
    table->setParent(content);
    chart->setParent(content);
    chart->setMinimumHeight(260);
    layout->addWidget(table);
    layout->addWidget(chart);
    // Stacked up to the breakpoint, side by side in their parts beyond it.
    followPanelWidth(panel, content, [layout, tableParts, chartParts](bool narrow) {
        layout->setDirection(narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
        layout->setStretch(0, narrow ? 0 : tableParts);
        layout->setStretch(1, narrow ? 0 : chartParts);
    });
    return content;
}

QList<TopSellingCategories> readPartyCategories(const Json &data)
{
    if (!data.is_array())
        throw std::runtime_error("The categories reply is not a list");
    QList<TopSellingCategories> categories;
    for (const Json &entry : data)
        categories.append(TopSellingCategories::fromJson(entry));
    // The table and the chart show the same first five.
    return categories.mid(0, 5);
}

QWidget *partyRecentLinesTable(const QString &heading, const QString &tableName, const QList<SaleModel> &lines,
                               const std::function<QString(const SaleModel &)> &value,
                               const std::function<QString(const SaleModel &)> &payment, QWidget *parent,
                               QTableWidget **table)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(insightHeading(heading, box));
    QTableWidget *shown = insightFigureTable(
        {QStringLiteral("Product"), QStringLiteral("Value"), QStringLiteral("Payment")}, int(lines.size()), box);
    shown->setObjectName(tableName);
    for (int row = 0; row < lines.size(); ++row) {
        const SaleModel &line = lines.at(row);
        setInsightCell(shown, row, 0, line.name);
        setInsightCell(shown, row, 1, value(line));
        setInsightCell(shown, row, 2, payment(line));
    }
    column->addWidget(shown);
    if (table)
        *table = shown;
    return box;
}

FlowLayout *addPartyAmountTiles(QWidget *content, const QList<QPair<QString, double>> &amounts, const StoreModel &store)
{
    auto *flow = new FlowLayout(content, 10, 10);
    for (const auto &[title, amount] : amounts) {
        auto *tile = new DashboardCard1(title, amount, store, content);
        tile->setFixedSize(200, 132);
        flow->addWidget(tile);
    }
    return flow;
}

QStringList partyAmountTileTexts(const QWidget *panel)
{
    QStringList texts;
    for (const DashboardCard1 *tile : panel->findChildren<DashboardCard1 *>()) {
        if (tile->isHidden() || !tile->parentWidget() || tile->parentWidget()->isHidden())
            continue;
        texts.append(tile->findChild<QLabel *>(QStringLiteral("title"))->text() + QStringLiteral(": ") +
                     tile->amountLabel()->text());
    }
    return texts;
}

QWidget *partyCountTile(std::function<void()> open, const QString &value, const QString &title, int width,
                        QWidget *parent)
{
    auto *tile = new DashboardCard3(std::move(open), value, title, width, parent);
    tile->setFixedHeight(96);
    tile->valueLabel()->setObjectName(QStringLiteral("count"));
    return tile;
}

void openPartyHistory(QWidget *from, const ScreenContext &context, const StoreModel &store, int typePreset,
                      const CustomerModel *customer, const SupplierModel *supplier)
{
    const PartyTransactionHistoryFactory *history = findPage(context, pages::partyTransactionHistory);
    if (!history || !*history)
        return;
    if (QWidget *page = (*history)(store, typePreset, customer, supplier))
        Navigator::openScreen(from, page);
}

} // namespace pos
