/*
 * Holds one set of filters and one report table, and turns what the user does in the two bars
 * above into a fresh load of that table. A control writes its value into m_filters, then
 * _buildTransactionData hands the whole set to the table, creating the table first if there is
 * none. Choosing another report drops the old table, since a table's kind is fixed when it is
 * made, while the filters carry over. The screen context is kept by pointer and must outlive the
 * screen.
 */
#include "screen/buyback_purchase_reports/buyback_reports_admin_dashboard.h"

#include "util/clock.h"
#include "widget/controls/drop_down_widget.h"
#include "widget/controls/report_search_field.h"
#include "widget/controls/terminal_background.h"
#include "widget/pickers/party_filter_button.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace pos {

BuyBackAdminDashboardScreen::BuyBackAdminDashboardScreen(StoreModel store, const ScreenContext &context,
                                                         QWidget *parent)
    : QWidget(parent)
    , m_store(std::move(store))
    , m_context(&context)
{
    setObjectName(QStringLiteral("buyBackAdminDashboardScreen"));
    // "All Time": from 1 January 2020 to the moment the dashboard opened, for as long as it stays open.
    m_filters.store = m_store;
    m_filters.from = QDateTime(QDate(2020, 1, 1), QTime(0, 0));
    // A clock set in the context wins over the system one. The end is read once, so changing a
    // filter later searches the same span.
    m_filters.to = QDateTime::fromMSecsSinceEpoch(m_context->nowMs ? m_context->nowMs() : Clock::nowMs());
    followTerminalBackground(this, m_context->session);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_column->addWidget(_buildDateComparisonPicker());
    m_column->addWidget(_buildFilters());
    // Runs last: the table goes into m_column below the two bars, and its request needs the store
    // and dates set above.
    _buildTransactionData();
}

QLineEdit *BuyBackAdminDashboardScreen::_getSearchFeild()
{
    QLineEdit *field = reportSearchField(QStringLiteral("buybackReportSearch"));
    // textChanged also fires when code sets the field's text, so that loads the report just as
    // typing does.
    connect(field, &QLineEdit::textChanged, this, [this](const QString &text) { setQuery(text); });
    return field;
}

QWidget *BuyBackAdminDashboardScreen::_buildDateComparisonPicker()
{
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("buybackReportHeader"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The bar fills the width while there is room, which lets its stretch push the controls right;
    // in a narrow window it scrolls sideways instead.
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedHeight(64);
    auto *bar = new QWidget(scroll);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(12);
    row->addStretch(1);
    auto *allTime = new QLabel(QStringLiteral("All Time"), bar);
    allTime->setObjectName(QStringLiteral("allTime"));
    allTime->setStyleSheet(QStringLiteral("font-weight: bold;"));
    row->addWidget(allTime);
    m_search = _getSearchFeild();
    m_search->setParent(bar);
    row->addWidget(m_search);

    m_searchBy = new QComboBox;
    m_searchBy->setObjectName(QStringLiteral("searchByBox"));
    m_searchBy->addItem(QStringLiteral("Product"), QStringLiteral("product"));
    m_searchBy->addItem(QStringLiteral("Invoice Number"), QStringLiteral("invoice"));
    // activated comes only from the user's choice, also when the current entry is picked again,
    // which reloads. Moving the box from chooseSearchBy does not emit it, so one choice cannot
    // trigger a second load.
    connect(m_searchBy, &QComboBox::activated, this, [this](int index) {
        const QString key = m_searchBy->itemData(index).toString();
        if (!key.isEmpty())
            chooseSearchBy(key);
    });
    auto *searchByDropDown = new DropDownWidget(m_searchBy, QString(), std::nullopt, false, 40, bar);
    searchByDropDown->setMinimumWidth(150);
    row->addWidget(searchByDropDown);

    m_report = new QComboBox;
    m_report->setObjectName(QStringLiteral("reportBox"));
    // Entries carry the enum's number, not their position: index 0 holds 9 for the active report.
    // The first entry is current from the start and has to agree with m_selectedReport's initial
    // value.
    m_report->addItem(QStringLiteral("Active BuyBack"), int(BuybackReportKind::active));
    m_report->addItem(QStringLiteral("Buy Back Expiring in 5 Days"), int(BuybackReportKind::expiring));
    m_report->addItem(QStringLiteral("Buy Back Expired"), int(BuybackReportKind::expired));
    m_report->addItem(QStringLiteral("Buy Back Cancelled"), int(BuybackReportKind::cancelled));
    m_report->addItem(QStringLiteral("Sale Back (BuyBack Collected)"), int(BuybackReportKind::saleback));
    connect(m_report, &QComboBox::activated, this, [this](int index) {
        const QVariant value = m_report->itemData(index);
        // An entry without data would convert to 0, which is no report kind.
        if (value.isValid())
            chooseReport(BuybackReportKind(value.toInt()));
    });
    auto *reportDropDown = new DropDownWidget(m_report, QString(), std::nullopt, false, 40, bar);
    reportDropDown->setMinimumWidth(240);
    row->addWidget(reportDropDown);
    scroll->setWidget(bar);
    return scroll;
}

QWidget *BuyBackAdminDashboardScreen::_buildFilters()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("buybackReportFilters"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 0, 16, 8);
    row->setSpacing(8);
    row->addStretch(1);
    m_terminalFilter =
        new PartyFilterButton(PartyFilterKind::terminal, QStringLiteral("Select Terminal"), m_store, bar);
    m_staffFilter = new PartyFilterButton(PartyFilterKind::staff, QStringLiteral("Select Staff"), m_store, bar);
    m_customerFilter =
        new PartyFilterButton(PartyFilterKind::customer, QStringLiteral("Select Customer"), m_store, bar);
    for (PartyFilterButton *filter : {m_terminalFilter, m_staffFilter, m_customerFilter}) {
        row->addWidget(filter);
        connect(filter, &PartyFilterButton::changed, this, &BuyBackAdminDashboardScreen::filtersChanged);
    }
    return bar;
}

void BuyBackAdminDashboardScreen::filtersChanged()
{
    // All three buttons are read whichever one changed, so the filters cannot drift from what the
    // bar shows.
    m_filters.terminal = m_terminalFilter->terminal();
    m_filters.staff = m_staffFilter->staff();
    m_filters.customer = m_customerFilter->customer();
    _buildTransactionData();
}

void BuyBackAdminDashboardScreen::setQuery(const QString &text)
{
    m_filters.query = text;
    _buildTransactionData();
}

void BuyBackAdminDashboardScreen::chooseSearchBy(const QString &key)
{
    m_filters.searchBy = key;
    // The typed text stays in the field; the next keystroke sends it whole again.
    m_filters.query.clear();
    const int index = m_searchBy->findData(key);
    if (index >= 0 && index != m_searchBy->currentIndex())
        m_searchBy->setCurrentIndex(index);
    _buildTransactionData();
}

void BuyBackAdminDashboardScreen::chooseReport(BuybackReportKind kind)
{
    const int index = m_report->findData(int(kind));
    if (index >= 0 && index != m_report->currentIndex())
        m_report->setCurrentIndex(index);
    if (kind != m_selectedReport || !m_table) {
        m_selectedReport = kind;
        if (m_table) {
            m_column->removeWidget(m_table);
            m_table->hide();
            // Leaving the layout does not hide a widget, hence the hide before. Deletion waits for
            // the event loop, so calls still running in the old table can return.
            m_table->deleteLater();
        }
        // The null pointer is what makes _buildTransactionData create a table of the new kind.
        m_table = nullptr;
    }
    _buildTransactionData();
}

void BuyBackAdminDashboardScreen::_buildTransactionData()
{
    if (!m_table) {
        m_table = makeBuybackReportTable(m_selectedReport, *m_context, this);
        // Stretch 1 gives the table all the height the two bars leave.
        m_column->addWidget(m_table, 1);
    }
    m_table->build(m_filters);
}

} // namespace pos
