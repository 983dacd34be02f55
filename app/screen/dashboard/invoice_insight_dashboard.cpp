/*
 * Lets the user choose a period with a comparison period and draws the invoice figures of both
 * side by side. A preset goes through chooseComparison(), a custom pair comes back from the
 * dialog's compared signal to applyCustom(); both set the index and the periods, then call
 * fetch(). fetch() writes the heading, puts zero figures up and starts load() with a fresh serial.
 * load() drops its reply when a later serial exists, else it fills m_shown and redraws, or puts a
 * failure panel in place. Both kinds of content are swapped in by replaceFigures(), so m_figures
 * is whichever stands now.
 */
#include "screen/dashboard/invoice_insight_dashboard.h"

#include "platform/platform_helpers.h"
#include "util/api/insight_api.h"
#include "util/money.h"
#include "util/toast.h"
#include "widget/busy_spinner.h"
#include "widget/clear_layout.h"
#include "widget/controls/drop_down_widget.h"
#include "widget/controls/line_icons.h"
#include "widget/dashboard/dashboard_charts.h"
#include "widget/dashboard/dashboard_tiles.h"
#include "widget/grid/paged_live_grid.h"
#include "widget/insights/insight_charts.h"
#include "widget/tiles/elided_label.h"

#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace pos {

namespace {

// The day depends on the machine's time zone: 20:00 UTC is already the next day at UTC+5:30, where
// the clock shows 01:30.
QDate localDay(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime).date();
}

// Text of a range button: the given prompt while nothing is picked, else both dates with a line
// break after "to", so the second date starts its own line.
QString rangeButtonText(const std::optional<PickedDays> &range, const QString &empty)
{
    if (!range)
        return empty;
    // startOfDay() gives the first valid moment of the date, even where a clock change skips
    // midnight. The last day is also taken at its start, so it is shown as its own date and not
    // the one after.
    const qint64 first = range->first.startOfDay(Qt::LocalTime).toMSecsSinceEpoch();
    const qint64 last = range->second.startOfDay(Qt::LocalTime).toMSecsSinceEpoch();
    return comparisonDateText(first) + QStringLiteral(" to\n") + comparisonDateText(last);
}

} // namespace

// The comparison is case-sensitive, so "paypal" misses "Paypal" and drops to the last return. Both
// card methods share one drawing and are told apart by iconColour().
PaymentIcon PaymentMethodCardComponent::iconOf(const QString &method)
{
    static const QList<QPair<QString, PaymentIcon>> icons{
        {QStringLiteral("Cash"), PaymentIcon::cash},        {QStringLiteral("Debit Card"), PaymentIcon::card},
        {QStringLiteral("Credit Card"), PaymentIcon::card}, {QStringLiteral("Cheque"), PaymentIcon::document},
        {QStringLiteral("Bank Direct"), PaymentIcon::bank}, {QStringLiteral("UPI (India)"), PaymentIcon::scanner},
        {QStringLiteral("Paypal"), PaymentIcon::coin},
    };
    for (const auto &[name, icon] : icons) {
        if (name == method)
            return icon;
    }
    return PaymentIcon::cash;
}

// Keyed by the same names as iconOf(). A method added to one list but not the other would get its
// own drawing with the fallback colour, or the reverse.
QColor PaymentMethodCardComponent::iconColour(const QString &method)
{
    static const QList<QPair<QString, QColor>> colours{
        {QStringLiteral("Cash"), QColor(0x4C, 0xAF, 0x50)},
        {QStringLiteral("Debit Card"), QColor(0xF4, 0x43, 0x36)},
        {QStringLiteral("Credit Card"), QColor(0x21, 0x96, 0xF3)},
        {QStringLiteral("Cheque"), QColor(0xFF, 0x98, 0x00)},
        {QStringLiteral("Bank Direct"), QColor(0x00, 0x96, 0x88)},
        {QStringLiteral("UPI (India)"), QColor(Qt::black)},
        {QStringLiteral("Paypal"), QColor(0xE9, 0x1E, 0x63)},
    };
    for (const auto &[name, colour] : colours) {
        if (name == method)
            return colour;
    }
    // Differs from the green of "Cash", so an unknown method, which shares the cash drawing, can
    // still be told from real cash.
    return QColor(0x00, 0xBC, 0xD4);
}

// payment.id does three jobs here: it is the visible name, the key for the icon and its colour,
// and the end of the count's tooltip.
PaymentMethodCardComponent::PaymentMethodCardComponent(const StoreModel &store, const Payment &payment,
                                                       std::function<void()> onTap, std::function<void()> onTrailing,
                                                       QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("PaymentMethodCardComponent"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 4);
    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("paymentIcon"));
    icon->setFixedSize(50, 50);
    icon->setAlignment(Qt::AlignCenter);
    // An alpha of 26 out of 255 is about a tenth, so the tile is a faint tint behind the coloured
    // icon.
    icon->setStyleSheet(QStringLiteral("background: rgba(96, 125, 139, 26); border-radius: 8px;"));
    icon->setPixmap(paymentIcon(iconOf(payment.id), iconColour(payment.id)).pixmap(28, 28));
    row->addWidget(icon);
    auto *texts = new QVBoxLayout;
    // The name and the total on one line each, cut with an ellipsis so that a long one never widens the row.
    m_title = new ElidedLabel(payment.id, 1, this);
    m_title->setObjectName(QStringLiteral("paymentTitle"));
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    texts->addWidget(m_title);
    m_subtitle = new ElidedLabel(moneyWithSymbol(store.currencySymbol, payment.total, store.decimal), 1, this);
    m_subtitle->setObjectName(QStringLiteral("paymentTotal"));
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
    m_count = new QToolButton(this);
    m_count->setObjectName(QStringLiteral("paymentCount"));
    m_count->setText(compactNumber(double(payment.count)));
    m_count->setToolTip(QStringLiteral("Total Sales using ") + payment.id);
    // Calling an empty std::function throws, so the click is connected just when a handler was
    // given.
    if (onTrailing)
        connect(m_count, &QToolButton::clicked, this, [onTrailing] { onTrailing(); });
    row->addWidget(m_count);
    (void)onTap;
}

// The time is handed in once and kept, so both ranges are picked against the same "now" however
// long the dialog stays open. The two range buttons are made without text; showRanges() at the end
// fills them.
CustomComparisonDialog::CustomComparisonDialog(qint64 nowMs, QWidget *parent)
    : QDialog(parent)
    , m_nowMs(nowMs)
{
    setObjectName(QStringLiteral("CustomComparisonDialog"));
    setWindowTitle(QStringLiteral("Custom Comparison"));
    auto *column = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    const QIcon calendar = lineIcon(LineIcon::calendar, getPrimaryColor());
    m_first = new QPushButton(calendar, QString(), this);
    m_first->setObjectName(QStringLiteral("firstRangeButton"));
    m_second = new QPushButton(calendar, QString(), this);
    m_second->setObjectName(QStringLiteral("secondRangeButton"));
    row->addWidget(m_first, 1);
    auto *vs = new QLabel(QStringLiteral("VS"), this);
    vs->setStyleSheet(QStringLiteral("font-weight: bold;"));
    row->addWidget(vs);
    row->addWidget(m_second, 1);
    column->addLayout(row);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelComparison"));
    auto *compareButton = new QPushButton(QStringLiteral("Compare"), this);
    compareButton->setObjectName(QStringLiteral("compareButton"));
    buttons->addWidget(cancel);
    buttons->addWidget(compareButton);
    column->addLayout(buttons);
    // Cancel closes without emitting compared, so the periods in force stay as they were.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(compareButton, &QPushButton::clicked, this, &CustomComparisonDialog::compare);
    // The flag tells pick() which of the two ranges the answer belongs to.
    connect(m_first, &QPushButton::clicked, this, [this] { pick(true); });
    connect(m_second, &QPushButton::clicked, this, [this] { pick(false); });
    showRanges();
}

// Derives both button texts from the two optionals. The setters call it after each change, so a
// button cannot keep the dates of a range that has since been emptied.
void CustomComparisonDialog::showRanges()
{
    m_first->setText(rangeButtonText(m_firstRange, QStringLiteral("Select 1st Date Range")));
    m_second->setText(rangeButtonText(m_secondRange, QStringLiteral("Select 2nd Date Range")));
}

void CustomComparisonDialog::setFirstRange(std::optional<PickedDays> range)
{
    m_firstRange = range;
    showRanges();
}

void CustomComparisonDialog::setSecondRange(std::optional<PickedDays> range)
{
    m_secondRange = range;
    showRanges();
}

// A coroutine: it gives control back to the event loop while the picker is open and goes on when
// the user has answered.
QCoro::Task<void> CustomComparisonDialog::pick(bool first)
{
    // The dialog can be deleted while the picker waits. This guard lives in the coroutine's own
    // frame, so it can still be tested then, before any member is touched.
    QPointer<CustomComparisonDialog> self(this);
    // The picker's answer replaces the range; dismissing it empties the range. Errors are a toast of their text.
    const std::optional<PickedDays> picked = co_await pickCustomDays(this, m_nowMs);
    if (!self)
        co_return;
    if (first)
        setFirstRange(picked);
    else
        setSecondRange(picked);
}

void CustomComparisonDialog::compare()
{
    // With one range missing the dialog stays open and keeps the range already picked.
    if (!m_firstRange || !m_secondRange) {
        toast(QStringLiteral("Please select 1st and 2nd date ranges !"));
        return;
    }
    // Sent before accept(), so the receiver has the periods before the dialog starts to close and,
    // with delete-on-close set, to be deleted.
    emit compared(
        customComparison(m_firstRange->first, m_firstRange->second, m_secondRange->first, m_secondRange->second));
    accept();
}

// For example 150 against 120 gives 125 - 100 = 25, 50 against 200 gives -75, and 0 against any
// positive amount gives -100.
std::optional<double> InvoiceInsightDashboardComponent::percentChange(double current, double comparison)
{
    // Dividing by 0 would give infinity or NaN. An amount that is itself not finite is refused
    // too, so the result, when there is one, comes from real numbers.
    if (comparison == 0 || !std::isfinite(current) || !std::isfinite(comparison))
        return std::nullopt;
    return std::round(current / comparison * 100 - 100);
}

InvoiceInsightDashboardComponent::InvoiceInsightDashboardComponent(StoreModel store, std::function<qint64()> nowMs,
                                                                   QWidget *parent)
    : QWidget(parent)
    , m_store(std::move(store))
    , m_nowMs(std::move(nowMs))
{
    setObjectName(QStringLiteral("InvoiceInsightDashboardComponent"));
    // Read once, so the day start and the opening periods belong to the same instant. Two readings
    // around midnight could fall on different days.
    const qint64 created = m_nowMs();
    m_dayStart = localDay(created).startOfDay(Qt::LocalTime).toMSecsSinceEpoch();
    m_periods = openingComparison(m_dayStart, created);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(8, 0, 8, 0);
    auto *header = new QHBoxLayout;
    m_range = new QLabel(this);
    m_range->setObjectName(QStringLiteral("comparisonRange"));
    m_range->setWordWrap(true);
    // Room for two lines of wrapped text and a few pixels, so a long range text cannot make the
    // header grow.
    m_range->setMaximumHeight(m_range->fontMetrics().lineSpacing() * 2 + 4);
    m_range->setStyleSheet(QStringLiteral("font-weight: bold;"));
    header->addWidget(m_range, 1);
    m_busy = new BusySpinner(20, getPrimaryColor(), this);
    m_busy->setObjectName(QStringLiteral("invoiceInsightsBusy"));
    m_busy->hide();
    header->addWidget(m_busy);
    auto *icon = new QLabel(this);
    icon->setPixmap(lineIcon(LineIcon::calendar, getPrimaryColor()).pixmap(22, 22));
    header->addWidget(icon);
    m_box = new QComboBox;
    m_box->setObjectName(QStringLiteral("comparisonBox"));
    // The row in the box equals the comparison index, 5 being the custom pair, so m_index goes to
    // setCurrentIndex() without any mapping.
    for (int i = 0; i <= 5; ++i)
        m_box->addItem(comparisonLabel(i), i);
    // activated comes from the user's choice and not from setCurrentIndex(), so the handlers may
    // set the box without calling themselves again. It also comes when the same entry is picked
    // twice: a preset is then fetched anew and the custom entry opens its dialog again.
    connect(m_box, &QComboBox::activated, this, [this](int index) { chooseComparison(index); });
    auto *dropDown = new DropDownWidget(m_box);
    dropDown->setMinimumWidth(280);
    header->addWidget(dropDown);
    m_layout->addLayout(header);
    // Puts figures in place before the first request. fetch() builds them again just when m_shown
    // differs from the zero model.
    showFigures();
    fetch();
}

QString InvoiceInsightDashboardComponent::rangeText() const
{
    return m_range->text();
}

QWidget *InvoiceInsightDashboardComponent::busySign() const
{
    return m_busy;
}

void InvoiceInsightDashboardComponent::chooseComparison(int index)
{
    if (index == 5) {
        // The user's click has already moved the box to the custom entry. It goes back to the
        // index in force, so a cancelled dialog leaves box and figures in agreement; applyCustom()
        // moves it to 5 once there are periods.
        m_box->setCurrentIndex(m_index);
        // One dialog at a time. m_dialog is a QPointer and turns null when the closed dialog is
        // deleted, which lets the next one open.
        if (m_dialog)
            return;
        m_dialog = new CustomComparisonDialog(m_nowMs(), this);
        m_dialog->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<InvoiceInsightDashboardComponent> self(this);
        connect(m_dialog, &CustomComparisonDialog::compared, this, [self](const ComparisonPeriods &periods) {
            if (self)
                self->applyCustom(periods);
        });
        // open() returns at once instead of waiting for the answer, which arrives later through
        // the compared signal.
        m_dialog->open();
        return;
    }
    // The presets are worked out at the moment of choice, with a fresh reading of the clock. When
    // the index has no periods, m_index, m_periods and a request already running are left alone.
    const std::optional<ComparisonPeriods> periods = comparisonPeriods(index, m_dayStart, m_nowMs());
    if (!periods)
        return;
    // Index and periods change together and before fetch(), which builds the heading from both.
    m_index = index;
    m_periods = *periods;
    m_box->setCurrentIndex(m_index);
    fetch();
}

// The custom counterpart of the preset branch. With m_index at 5, opening the dialog again and
// cancelling it leaves the box on the custom entry.
void InvoiceInsightDashboardComponent::applyCustom(const ComparisonPeriods &periods)
{
    m_index = 5;
    m_periods = periods;
    m_box->setCurrentIndex(m_index);
    fetch();
}

void InvoiceInsightDashboardComponent::fetch()
{
    m_range->setText(comparisonRangeText(m_index, m_periods));
    m_settled = false;
    // The figures of the periods shown before never stand under the new heading: the zero model stands in, with
    // the busy sign, until the new periods' reply is drawn.
    if (!(m_shown == InvoiceInsightsModel::zero()) || m_figures == nullptr ||
        m_figures->objectName() != QStringLiteral("invoiceFigures")) {
        // Also reached when m_shown is already zero but the failure panel stands, since load()
        // leaves zeros behind it; the object name tells the two apart. Zero figures already on
        // display are kept, so quick changes of choice do not rebuild them.
        m_shown = InvoiceInsightsModel::zero();
        showFigures();
    }
    m_busy->show();
    // Raising the serial first makes each earlier request outdated: its reply will find a
    // different m_serial and be dropped.
    load(++m_serial);
}

QCoro::Task<void> InvoiceInsightDashboardComponent::load(quint64 serial)
{
    // The widget may be deleted while the request runs. The guard has to be tested before m_serial
    // is read, because m_serial is part of the widget.
    QPointer<InvoiceInsightDashboardComponent> self(this);
    // A copy for this request, since m_periods can be replaced by another choice while the reply
    // is awaited.
    const ComparisonPeriods periods = m_periods;
    QString failure;
    QString unreadable;
    std::optional<InvoiceInsightsModel> read;
    try {
        const ApiResponse reply = co_await api::getInvoiceInsights(periods.comparison.from, periods.comparison.to,
                                                                   periods.period.from, m_store.id, periods.period.to);
        if (!reply.isSuccess()) {
            failure = reply.message;
        } else {
            // Keeps a reply that arrived but cannot be parsed apart from a request that failed. At
            // most one of read, unreadable and failure is filled in a run.
            try {
                read = InvoiceInsightsModel::fromJson(reply.data.get());
            } catch (const std::exception &error) {
                unreadable = errorMessage(error);
            }
        }
    } catch (const std::exception &error) {
        failure = errorMessage(error);
    }
    // Only the reply to the latest request is drawn.
    if (!self || serial != m_serial)
        co_return;
    // An outdated reply has already left above, so it cannot hide the busy sign of the request
    // still running.
    m_busy->hide();
    if (read) {
        m_shown = *read;
    } else if (!unreadable.isEmpty() || !failure.isEmpty()) {
        // A failed or unreadable reply: "Something went wrong !" over its message in place of the figures, as the
        // lists say it, never zeros that would read as a quiet period nor the older figures; the header stays for
        // another choice.
        m_shown = InvoiceInsightsModel::zero();
        replaceFigures(makeGridFailurePanel(unreadable.isEmpty() ? failure : unreadable, this));
        // Leaves before showFigures(), which would replace the panel with zero tiles.
        m_settled = true;
        co_return;
    } else {
        m_shown = InvoiceInsightsModel::zero();
    }
    showFigures();
    // Set after drawing, so once hasSettled() is true the figures or the panel of the latest
    // request are already in place.
    m_settled = true;
}

void InvoiceInsightDashboardComponent::replaceFigures(QWidget *figures)
{
    // Null on the first call, from the constructor.
    if (m_figures) {
        m_layout->removeWidget(m_figures);
        // Taking a widget out of a layout does not hide it, and deleteLater() waits for the event
        // loop, so without this the old figures would stay visible under the new ones for a while.
        m_figures->hide();
        m_figures->deleteLater();
    }
    m_figures = figures;
    m_layout->addWidget(m_figures);
}

// Builds the whole block anew from m_shown rather than updating labels. The new widget becomes
// m_figures first, because the parts below take it as their parent and go away with it.
void InvoiceInsightDashboardComponent::showFigures()
{
    replaceFigures(new QWidget(this));
    // fetch() looks for this name to know that figures, not a failure panel, are on display.
    m_figures->setObjectName(QStringLiteral("invoiceFigures"));
    auto *column = new QVBoxLayout(m_figures);
    column->setContentsMargins(0, 8, 0, 0);
    const InvoiceInsightsModel &m = m_shown;
    const auto money = [&](double amount) { return moneyWithSymbol(m_store.currencySymbol, amount, m_store.decimal); };
    const auto tile = [&](QHBoxLayout *row, const QString &title, const QString &value, double current,
                          double comparison) {
        // 12 sales against 10 give a chip of 20. Against 0 there is no value, so the 0 passed to
        // the card is a filler and the flag beside it turns the chip off.
        const std::optional<double> change = percentChange(current, comparison);
        // No chip against a comparison of 0: there is no change to speak of.
        row->addWidget(new InvoiceInsightCardDashboardComponent(
                           {title, value, change.value_or(0)}, [] {}, change.has_value(), m_figures),
                       1);
    };
    auto *sales = new QHBoxLayout;
    tile(sales, QStringLiteral("Sales"), QString::number(m.salesCount), double(m.salesCount),
         double(m.salesCountCompare));
    tile(sales, QStringLiteral("Total Sales"), money(m.sales), m.sales, m.salesCompare);
    tile(sales, QStringLiteral("Total Sales Return"), money(m.salesReturn), m.salesReturn, m.salesReturnCompare);
    tile(sales, QStringLiteral("Net Sales"), money(m.netSales), m.netSales, m.netSalesCompare);
    column->addLayout(sales);
    auto *purchases = new QHBoxLayout;
    tile(purchases, QStringLiteral("Purchases"), QString::number(m.purchaseCount), double(m.purchaseCount),
         double(m.purchaseCountCompare));
    tile(purchases, QStringLiteral("Total Purchase"), money(m.purchase), m.purchase, m.purchaseCompare);
    tile(purchases, QStringLiteral("Total Purchase Return"), money(m.purchaseReturn), m.purchaseReturn,
         m.purchaseReturnCompare);
    tile(purchases, QStringLiteral("Net Purchase"), money(m.netPurchase), m.netPurchase, m.netPurchaseCompare);
    column->addLayout(purchases);
    column->addSpacing(32);
    const auto vs = [&] {
        auto *label = new QLabel(QStringLiteral("vs"), m_figures);
        label->setStyleSheet(QStringLiteral("font-size: 24pt; font-weight: bold;"));
        label->setAlignment(Qt::AlignCenter);
        return label;
    };
    auto *pies = new QHBoxLayout;
    // Both pies get the whole model; the flag is the one difference between them.
    pies->addWidget(new InvoiceInsightsPieChart(m_store, m, false, m_figures), 1);
    pies->addWidget(vs());
    pies->addWidget(new InvoiceInsightsPieChart(m_store, m, true, m_figures), 1);
    column->addLayout(pies);
    // One empty list is enough to leave out the whole block, its "vs" included.
    if (!m.paymentMethods.isEmpty() && !m.paymentMethodsCompare.isEmpty()) {
        const auto methods = [&](QList<Payment> payments, const QString &name) {
            // Sorts a copy, as the list is passed by value, so m_shown keeps its order. Sorting by
            // name puts equal sets of methods on the same rows left and right, such as "Cash",
            // "Cheque", "Paypal".
            std::sort(payments.begin(), payments.end(), [](const Payment &a, const Payment &b) { return a.id < b.id; });
            auto *box = new QWidget(m_figures);
            box->setObjectName(name);
            auto *rows = new QVBoxLayout(box);
            rows->setContentsMargins(0, 0, 0, 0);
            for (const Payment &payment : payments)
                rows->addWidget(new PaymentMethodCardComponent(
                    m_store, payment, [] {}, [] {}, box));
            // Takes up the spare height, so the shorter of the two lists stays at the top instead
            // of spreading out.
            rows->addStretch(1);
            return box;
        };
        auto *block = new QHBoxLayout;
        block->addWidget(methods(m.paymentMethods, QStringLiteral("paymentMethods")), 1);
        block->addWidget(vs());
        block->addWidget(methods(m.paymentMethodsCompare, QStringLiteral("paymentMethodsCompare")), 1);
        column->addLayout(block);
    }
}

} // namespace pos
