/*
 * Builds the report of one invoice type and keeps its grid in step with the filters above it. The
 * constructor fills the fixed part of the filter set (store, type, staff, terminal, returns), lays
 * out the filter bar and creates one grid, for invoices or for return documents. A change of
 * period or search then runs the rebuild, which reads the controls into the same filter set,
 * updates the title and passes the whole set to the grid. The first rebuild is called by the
 * constructor itself, so the grid is filled without waiting for a change.
 */
#include "screen/invoice_reports/invoice_reports_screens.h"

#include "route/navigator.h"
#include "util/clock.h"
#include "util/enum/enum_traits.h"
#include "widget/controls/drop_down_widget.h"
#include "widget/controls/invoice_search_control.h"
#include "widget/controls/line_icons.h"
#include "widget/controls/period_choice.h"
#include "widget/controls/terminal_background.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace pos {

// Picks the fields partly by the enumerator's name in lower case and partly by exact type. Sales
// gets number, customer, terminal and staff. PurchaseReturn gets number, returnNumber, supplier,
// terminal and staff: "return" adds the second field and the exact type test leaves the customer
// out. PurchaseCustomer has a customer but no supplier, because its name contains
// "purchasecustomer".
QList<QPair<QString, QString>> InvoiceReportsScreens::searchFieldsFor(InvoiceType type)
{
    const QString name = enumName(type).toLower();
    QList<QPair<QString, QString>> fields{{QStringLiteral("Invoice Number"), QStringLiteral("number")}};
    if (name.contains(QLatin1String("return")))
        fields.append({QStringLiteral("Invoice Return Number"), QStringLiteral("returnNumber")});
    if (type != InvoiceType::Purchase && type != InvoiceType::PurchaseReturn)
        fields.append({QStringLiteral("Customer"), QStringLiteral("customer")});
    if (!name.contains(QLatin1String("sales")) && !name.contains(QLatin1String("purchasecustomer")) &&
        type != InvoiceType::BuyBackPurchase)
        fields.append({QStringLiteral("Supplier"), QStringLiteral("supplier")});
    fields.append({QStringLiteral("Terminal"), QStringLiteral("terminal")});
    fields.append({QStringLiteral("Staff"), QStringLiteral("staff")});
    return fields;
}

// Compares the stored value, not the visible label. The fallback is a member of each list
// searchFieldsFor builds, so the result is a field the type can search by.
QString InvoiceReportsScreens::resetSearchField(InvoiceType type, const QString &field)
{
    for (const auto &[label, value] : searchFieldsFor(type)) {
        if (value == field)
            return field;
    }
    return QStringLiteral("number");
}

// Decided by the type's name, so an enumerator added with "Return" in its name gets the return
// grid and the returnNumber field without a change here.
bool InvoiceReportsScreens::listsReturns(InvoiceType type)
{
    return enumName(type).toLower().contains(QLatin1String("return"));
}

QString InvoiceReportsScreens::periodTitle(int preset, const DateRange &range)
{
    if (preset != static_cast<int>(DatePreset::customRange))
        return datePresetLabel(preset);
    return QStringLiteral("Custom Range ") + invoice_reports::reportDate(range.from) + QStringLiteral(" TO ") +
           invoice_reports::reportDate(range.to);
}

// The numbers are DatePreset values in display order, so 9 comes first and the custom range last.
// The list is static so that the returned reference stays valid.
const QList<int> &InvoiceReportsScreens::presets()
{
    static const QList<int> presets{9, 0, 1, 2, 3, 4, 5, 6, 7, 8};
    return presets;
}

InvoiceReportsScreens::InvoiceReportsScreens(InvoiceType invoiceType, StoreModel store, std::optional<StaffModel> staff,
                                             std::optional<TerminalModel> terminal, bool showBackButton,
                                             bool allowReturns, const ScreenContext &context, QWidget *parent)
    : QWidget(parent)
    , m_invoiceType(invoiceType)
    , m_context(&context)
{
    setObjectName(QStringLiteral("InvoiceReportsScreens"));
    // These five fields are set once; rebuild changes the others and leaves these alone.
    m_filters.store = std::move(store);
    m_filters.invoiceType = invoiceType;
    m_filters.staff = std::move(staff);
    m_filters.terminal = std::move(terminal);
    m_filters.allowReturns = allowReturns;

    const QColor background = setTerminalBackgroundTransparency(m_context->session);
    // A plain QWidget subclass paints a style sheet background only with this attribute. The
    // selector below uses the object name set above, so child widgets do not take the background
    // over.
    setAttribute(Qt::WA_StyledBackground);
    // QColor::name() drops the alpha channel, so a fully transparent colour would be painted
    // opaque if it were not written as "transparent".
    setStyleSheet(QStringLiteral("#InvoiceReportsScreens { background: %1; }")
                      .arg(background.alpha() == 0 ? QStringLiteral("transparent") : background.name()));

    // Copied out of the context so that the lambda holds the clock function itself; without one it
    // reads the system-wide Clock.
    const auto nowMs = m_context->nowMs;
    m_period = new PeriodChoice(
        presets(), static_cast<int>(DatePreset::today), [nowMs] { return nowMs ? nowMs() : Clock::nowMs(); }, this,
        YearSoFarEnd::now);
    m_period->setAllTimeFrom(m_filters.store.createdOn);
    m_search = new InvoiceSearchControl(searchFieldsFor(invoiceType), m_filters.store);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(8);
    auto *bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("reportFilterRow"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(12);
    if (showBackButton) {
        m_back = new QToolButton(bar);
        m_back->setObjectName(QStringLiteral("backButton"));
        m_back->setText(QStringLiteral("←"));
        m_back->setAutoRaise(true);
        m_back->setCursor(Qt::PointingHandCursor);
        m_back->setStyleSheet(QStringLiteral("QToolButton { font-size: 22px; }"));
        connect(m_back, &QToolButton::clicked, this, [this] { Navigator::closeScreen(this); });
        row->addWidget(m_back);
    }
    m_title = new QLabel(bar);
    m_title->setObjectName(QStringLiteral("periodTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setStyleSheet(QStringLiteral("font-size: 18pt; font-weight: bold;"));
    // An explicit minimum replaces the label's own, which is as wide as its text. A long custom
    // range can then be squeezed instead of forcing the window wider.
    m_title->setMinimumWidth(1);
    row->addWidget(m_title, 1);
    m_search->setParent(bar);
    row->addWidget(m_search);
    // The search control makes this drop-down, but it is placed beside the control as a widget of
    // its own, so it needs the bar as parent too.
    m_search->fieldDropDown()->setParent(bar);
    row->addWidget(m_search->fieldDropDown());
    auto *calendar = new QLabel(bar);
    calendar->setObjectName(QStringLiteral("dateRangeIcon"));
    calendar->setPixmap(lineIcon(LineIcon::calendar, QColor(0x42, 0x42, 0x42)).pixmap(24, 24));
    row->addWidget(calendar);
    auto *presetDropDown = new DropDownWidget(m_period->box(), QString(), std::nullopt, false, 40, bar);
    presetDropDown->setMinimumWidth(180);
    row->addWidget(presetDropDown);
    column->addWidget(bar);

    // Just one of the two grids is created; the other pointer stays null, and rebuild relies on
    // that to choose.
    if (listsReturns(invoiceType)) {
        m_returnGrid = new InvoiceReturnReportsDatagridScreen(*m_context, this);
        column->addWidget(m_returnGrid, 1);
    } else {
        m_invoiceGrid = new InvoiceReportsDatagridScreen(*m_context, this);
        column->addWidget(m_invoiceGrid, 1);
    }

    // Connected last, since rebuild uses the title, the search control and the grid without
    // checking that the first two exist.
    connect(m_period, &PeriodChoice::changed, this, &InvoiceReportsScreens::rebuild);
    m_search->setOnChanged([this] { rebuild(); });
    rebuild();
}

void InvoiceReportsScreens::rebuild()
{
    // A field the type does not offer falls back to the invoice number; the query stays as it is.
    const QString field = resetSearchField(m_invoiceType, m_search->searchField());
    m_filters.from = m_period->range().from;
    m_filters.to = m_period->range().to;
    m_filters.searchField = field;
    m_filters.query = m_search->query();
    m_title->setText(periodTitle(m_period->preset(), m_period->range()));
    if (m_invoiceGrid)
        m_invoiceGrid->build(m_filters);
    if (m_returnGrid)
        m_returnGrid->build(m_filters);
}

} // namespace pos
