#include "widget/insights/insight_panel.h"

#include "model/invoice.h"
#include "model/invoice_line.h"
#include "model/json_read.h"
#include "model/number.h"
#include "platform/platform_helpers.h"
#include "util/money.h"
#include "util/toast.h"
#include "widget/insights/insight_charts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QResizeEvent>
#include <QTableWidget>
#include <QVBoxLayout>

#include "model/json.h"

namespace pos {

namespace {

// A one-line label that cuts its text with an ellipsis to the width it is given.
class ElidingLabel : public QLabel
{
public:
    ElidingLabel(QString text, QWidget *parent)
        : QLabel(parent)
        , m_full(std::move(text))
    {
        setMinimumWidth(1);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setText(m_full);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        setText(fontMetrics().elidedText(m_full, Qt::ElideRight, width()));
    }

private:
    QString m_full;
};

QLabel *centred(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

QWidget *countCard(const QString &label, const QString &count, const QColor &colour, QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("quickCard"));
    card->setStyleSheet(QStringLiteral("#quickCard { background: %1; border-radius: 8px; } QLabel { color: white; }")
                            .arg(colour.name()));
    auto *column = new QVBoxLayout(card);
    auto *value = new QLabel(count, card);
    value->setObjectName(QStringLiteral("quickCount"));
    value->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: bold;"));
    column->addWidget(value);
    auto *text = new QLabel(label, card);
    text->setObjectName(QStringLiteral("quickLabel"));
    column->addWidget(text);
    return card;
}

} // namespace

InsightPanel::InsightPanel(StoreModel store, DateRange period, QWidget *parent)
    : QWidget(parent)
    , m_store(std::move(store))
    , m_period(period)
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 8, 8, 8);
}

void InsightPanel::start()
{
    m_settled = false;
    run(++m_serial);
}

void InsightPanel::reload(DateRange period)
{
    m_period = period;
    start();
}

QWidget *InsightPanel::progressBar()
{
    auto *bar = new QProgressBar(this);
    bar->setObjectName(QStringLiteral("panelProgress"));
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedHeight(4);
    return bar;
}

void InsightPanel::setContent(QWidget *content)
{
    if (m_content) {
        m_layout->removeWidget(m_content);
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = content;
    m_layout->addWidget(content);
}

void InsightPanel::showFailure(const QString &message)
{
    setContent(centred(message, QStringLiteral("panelFailure"), this));
}

QString InsightPanel::money(double amount) const
{
    return moneyWithSymbol(m_store.currencySymbol, amount, m_store.decimal);
}

void InsightPanel::showUnreadable(const QString &message)
{
    auto *box = new QWidget(this);
    auto *column = new QVBoxLayout(box);
    auto *title = centred(QStringLiteral("Something went wrong !"), QStringLiteral("panelFailureTitle"), box);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    column->addWidget(title);
    column->addWidget(centred(message, QStringLiteral("panelFailure"), box));
    setContent(box);
}

QCoro::Task<void> InsightPanel::run(quint64 serial)
{
    QPointer<InsightPanel> self(this);
    std::optional<ApiResponse> reply;
    QString unanswered;
    try {
        reply = co_await fetch();
    } catch (const std::exception &error) {
        unanswered = errorMessage(error);
    }
    // Gone, or a newer request has started: this reply is not drawn.
    if (!self || serial != m_serial)
        co_return;
    if (!reply) {
        // No reply at all (no connection): its text, never the waiting form for ever.
        showFailure(unanswered);
    } else if (!reply->isSuccess()) {
        showFailure(reply->message);
    } else {
        try {
            showReply(reply->data);
        } catch (const std::exception &error) {
            // A reply that cannot be read is shown as this panel's failure only, never the older figures.
            showUnreadable(errorMessage(error));
        }
    }
    m_settled = true;
    emit settled();
}

QWidget *buildQuickInsightCards(const std::optional<CategoryQuickInsightsModel> &insights, const StoreModel &store,
                                const std::function<QString(const SaleModel &)> &saleTitle, QWidget *parent)
{
    auto *content = new QWidget(parent);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *cards = new QHBoxLayout;
    const auto count = [&](qint64 CategoryQuickInsightsModel::*field) {
        return insights ? QString::number((*insights).*field) : QStringLiteral("...");
    };
    const struct
    {
        const char *label;
        qint64 CategoryQuickInsightsModel::*field;
        QColor colour;
    } entries[] = {
        {"Sales", &CategoryQuickInsightsModel::totalSales, QColor(0x21, 0x96, 0xF3)},
        {"Sales Returns", &CategoryQuickInsightsModel::totalSalesReturns, QColor(0xF4, 0x43, 0x36)},
        {"Reserves", &CategoryQuickInsightsModel::totalPendingReserves, QColor(0xFF, 0x40, 0x81)},
        {"Purchases", &CategoryQuickInsightsModel::totalPurchases, QColor(0x4C, 0xAF, 0x50)},
        {"Purchase Returns", &CategoryQuickInsightsModel::totalPurchaseReturns, QColor(0xFF, 0x52, 0x52)},
        {"Buybacks", &CategoryQuickInsightsModel::totalBuyBacks, QColor(0xFF, 0x98, 0x00)},
        {"Salebacks", &CategoryQuickInsightsModel::totalSaleBacks, QColor(0x9C, 0x27, 0xB0)},
    };
    for (const auto &entry : entries)
        cards->addWidget(countCard(QString::fromLatin1(entry.label), count(entry.field), entry.colour, content), 1);
    column->addLayout(cards);

    auto *tiles = new QFrame(content);
    tiles->setObjectName(QStringLiteral("salesTiles"));
    tiles->setStyleSheet(QStringLiteral("#salesTiles { background: %1; border-radius: 8px; } QLabel { color: white; }")
                             .arg(getPrimaryColor().name()));
    auto *tileRow = new QHBoxLayout(tiles);
    const auto tile = [&](const QString &title, const std::optional<SaleModel> CategoryQuickInsightsModel::*field,
                          Qt::Alignment alignment) {
        const std::optional<SaleModel> sale = insights ? (*insights).*field : std::nullopt;
        const QString name = sale ? saleTitle(*sale) : QString();
        const QString price = sale ? moneyWithSymbol(store.currencySymbol, sale->price, store.decimal) : QString();
        const QString first = title + name;
        const QString second = QStringLiteral("Selling Price : ") + price;
        auto *box = new QWidget(tiles);
        box->setObjectName(QStringLiteral("saleTile"));
        box->setProperty("tileText", first + QLatin1Char('\n') + second);
        box->setMinimumWidth(1);
        box->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        auto *lines = new QVBoxLayout(box);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(2);
        // The title on one line, cut with an ellipsis when the tile is narrow.
        auto *heading = new ElidingLabel(first, box);
        heading->setObjectName(QStringLiteral("saleTileTitle"));
        heading->setStyleSheet(QStringLiteral("font-weight: bold;"));
        heading->setAlignment(alignment | Qt::AlignVCenter);
        lines->addWidget(heading);
        auto *subtitle = new QLabel(second, box);
        subtitle->setAlignment(alignment | Qt::AlignVCenter);
        lines->addWidget(subtitle);
        tileRow->addWidget(box, 1);
    };
    tile(QStringLiteral("Last Sales : "), &CategoryQuickInsightsModel::lastSales, Qt::AlignLeft);
    tile(QStringLiteral("Highest Valued Sales : "), &CategoryQuickInsightsModel::highestValuedSales, Qt::AlignLeft);
    tile(QStringLiteral("Lowest Valued Sales : "), &CategoryQuickInsightsModel::lowestValuedSales, Qt::AlignRight);
    column->addWidget(tiles);
    return content;
}

QStringList quickInsightCounts(const QWidget *panel)
{
    QStringList found;
    for (const QLabel *label : panel->findChildren<QLabel *>(QStringLiteral("quickCount"))) {
        if (!label->isHidden() && label->parentWidget() && !label->parentWidget()->parentWidget()->isHidden())
            found.append(label->text());
    }
    return found;
}

QStringList quickInsightTileTexts(const QWidget *panel)
{
    QStringList found;
    for (const QWidget *tile : panel->findChildren<QWidget *>(QStringLiteral("saleTile"))) {
        if (!tile->parentWidget()->parentWidget()->isHidden())
            found.append(tile->property("tileText").toString());
    }
    return found;
}

QWidget *buildNetRevenueCards(const StoreModel &store, double sales, double salesReturn, double purchase,
                              double netRevenue, QWidget *parent)
{
    auto *cards = new QWidget(parent);
    auto *grid = new QVBoxLayout(cards);
    grid->setContentsMargins(0, 0, 0, 0);
    const auto card = [&](const QString &title, double amount) {
        const QString value = moneyWithSymbol(store.currencySymbol, amount, store.decimal);
        return new InvoiceInsightCardDashboardComponent(
            {title, value, 100}, [] {}, false, cards);
    };
    auto *first = new QHBoxLayout;
    first->addWidget(card(QStringLiteral("Total Sales"), sales));
    first->addWidget(card(QStringLiteral("Total Sales Returns"), salesReturn));
    auto *second = new QHBoxLayout;
    second->addWidget(card(QStringLiteral("Net Purchase"), purchase));
    second->addWidget(card(QStringLiteral("Net Revenue"), netRevenue));
    grid->addLayout(first);
    grid->addLayout(second);
    return cards;
}

QTableWidget *insightFigureTable(const QStringList &headers, int rows, QWidget *parent)
{
    auto *table = new QTableWidget(rows, int(headers.size()), parent);
    table->setHorizontalHeaderLabels(headers);
    QFont bold = table->horizontalHeader()->font();
    bold.setBold(true);
    table->horizontalHeader()->setFont(bold);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setFocusPolicy(Qt::NoFocus);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table->setStyleSheet(QStringLiteral("QTableWidget { gridline-color: #BDBDBD; border: 1px solid #BDBDBD; }"));
    table->setMinimumHeight(200);
    return table;
}

void setInsightCell(QTableWidget *table, int row, int column, const QString &text)
{
    table->setItem(row, column, new QTableWidgetItem(text));
}

QLabel *insightHeading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSize(18);
    label->setFont(font);
    return label;
}

QString paymentMethodsOfSale(const SaleModel &sale, const QString &separator)
{
    if (!sale.invoiceData)
        return {};
    QStringList names;
    const Json &methods = sale.invoiceData->paymentMethods.get();
    if (methods.is_object()) {
        for (auto it = methods.begin(); it != methods.end(); ++it)
            names.append(QString::fromStdString(it.key()));
    }
    return names.join(separator);
}

QWidget *trendingCategoriesTable(const QList<TopSellingCategories> &categories, const QString &heading, QWidget *parent,
                                 QTableWidget **shown)
{
    const QList<TopSellingCategories> firstFive = categories.mid(0, 5);
    // Shown as whole counts; one past any integer (1e300) fails the reply's read, before anything is built.
    QList<QPair<qint64, qint64>> counts;
    for (const TopSellingCategories &entry : firstFive)
        counts.append({read::whole(Number(entry.quantitySold), "quantitySold"),
                       read::whole(Number(entry.quantityReturned), "quantityReturned")});
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(insightHeading(heading, box));
    QTableWidget *table = insightFigureTable(
        {QStringLiteral("Category"), QStringLiteral("Sold"), QStringLiteral("Returned")}, int(firstFive.size()), box);
    table->setObjectName(QStringLiteral("categoriesTable"));
    for (int row = 0; row < firstFive.size(); ++row) {
        const TopSellingCategories &entry = firstFive.at(row);
        setInsightCell(table, row, 0, entry.category.name.toUpper());
        setInsightCell(table, row, 1, QString::number(counts.at(row).first));
        setInsightCell(table, row, 2, QString::number(counts.at(row).second));
    }
    column->addWidget(table);
    if (shown)
        *shown = table;
    return box;
}

QStringList shownLabelTexts(const QWidget *root, const QString &name)
{
    QStringList texts;
    for (const QLabel *label : root->findChildren<QLabel *>(name)) {
        if (!label->isHidden())
            texts.append(label->text());
    }
    return texts;
}

} // namespace pos
