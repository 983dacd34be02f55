/*
 * Shows the invoices that can be picked for a return, under a caption, a period label, a search
 * control and a date drop-down. A small configuration, one for each kind of return, supplies the
 * caption, the invoice type, the search fields and the customer or supplier restriction; the three
 * subclasses just choose a configuration and pass their arguments on. The filter set is the shared
 * state: the constructor and the period choice write its dates, redraw adds the search, and the
 * table is built from the result. The date box moves to a row of its own in narrow windows.
 */
#include "screen/invoice_return_table/invoice_list_for_return.h"

#include "platform/platform_helpers.h"
#include "util/clock.h"
#include "util/date_presets.h"
#include "widget/controls/drop_down_widget.h"
#include "widget/controls/invoice_search_control.h"
#include "widget/controls/period_choice.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QResizeEvent>

namespace pos {

namespace {

// Uses the context's clock when it has one, else the system-wide Clock, the same rule as the
// period choice below.
qint64 nowOf(const ScreenContext &context)
{
    return context.nowMs ? context.nowMs() : Clock::nowMs();
}

} // namespace

// Guest and customer lists exclude each other: guest sets the guest filter and turns ownCustomer
// off, otherwise the list is limited to the customer handed in.
InvoiceListForReturnConfig salesListForReturnConfig(bool guest)
{
    InvoiceListForReturnConfig config;
    config.caption = guest ? QStringLiteral("Guest Sales Return") : QStringLiteral("Sales Return");
    config.invoiceType = InvoiceType::Sales;
    config.searchBy = {{QStringLiteral("Invoice Number"), QStringLiteral("number")},
                       {QStringLiteral("Terminal"), QStringLiteral("terminal")},
                       {QStringLiteral("Staff"), QStringLiteral("staff")}};
    config.guest = guest;
    config.ownCustomer = !guest;
    config.dateRowUpTo = 991;
    return config;
}

// Adds the supplier as a search field and limits the list to the supplier handed in, if there is
// one.
InvoiceListForReturnConfig supplierPurchaseListForReturnConfig()
{
    InvoiceListForReturnConfig config;
    config.caption = QStringLiteral("Supplier Purchase Return");
    config.invoiceType = InvoiceType::Purchase;
    config.searchBy = {{QStringLiteral("Invoice Number"), QStringLiteral("number")},
                       {QStringLiteral("Supplier"), QStringLiteral("supplier")},
                       {QStringLiteral("Terminal"), QStringLiteral("terminal")},
                       {QStringLiteral("Staff"), QStringLiteral("staff")}};
    config.ownSupplier = true;
    config.dateRowUpTo = 1439;
    return config;
}

// Sets none of guest, ownCustomer and ownSupplier, so the list is not narrowed to one party.
InvoiceListForReturnConfig customerPurchaseListForReturnConfig()
{
    InvoiceListForReturnConfig config;
    config.caption = QStringLiteral("Customer Purchase Return");
    config.invoiceType = InvoiceType::PurchaseCustomer;
    config.searchBy = {{QStringLiteral("Invoice Number"), QStringLiteral("number")},
                       {QStringLiteral("Terminal"), QStringLiteral("terminal")},
                       {QStringLiteral("Staff"), QStringLiteral("staff")}};
    config.dateRowUpTo = 1439;
    return config;
}

// Fills the filters first, then builds the widgets, and connects and draws last, because redraw
// reads the search control, the label and the table.
InvoiceListForReturn::InvoiceListForReturn(InvoiceListForReturnConfig config, StoreModel store,
                                           std::optional<StaffModel> staff, TerminalModel terminal,
                                           std::optional<CustomerModel> customer, std::optional<SupplierModel> supplier,
                                           const ScreenContext &context, QWidget *parent)
    : QWidget(parent)
    , m_config(std::move(config))
{
    setObjectName(QStringLiteral("invoiceListForReturn"));
    // Copied rather than moved, since the search control below still needs the store.
    m_filters.store = store;
    m_filters.invoiceType = m_config.invoiceType;
    m_filters.staff = std::move(staff);
    m_filters.terminal = std::move(terminal);
    m_filters.showOnlyGuest = m_config.guest;
    // Both conditions count: the configuration must ask for the restriction and a customer must be
    // given. Otherwise the id keeps its default. The supplier below follows the same rule.
    if (m_config.ownCustomer && customer)
        m_filters.customerId = customer->id;
    if (m_config.ownSupplier && supplier)
        m_filters.supplierId = supplier->id;

    // The clock, not the context: the choice may ask for the time long after this call.
    qint64 (*const clock)() = context.nowMs;
    // Starts on this year. The lambda holds just the function pointer, so it does not depend on
    // the context object staying alive.
    m_period = new PeriodChoice(
        reportDatePresets(), static_cast<int>(DatePreset::thisYear),
        [clock] { return clock ? clock() : Clock::nowMs(); }, this);
    m_filters.from = m_period->range().from;
    // The first period runs to the moment the screen opened, not a millisecond short of it.
    m_filters.to = nowOf(context);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("listHeader"));
    m_headerRow = new QHBoxLayout(header);
    m_headerRow->setContentsMargins(12, 8, 12, 8);
    m_headerRow->setSpacing(10);
    auto *caption = new QLabel(m_config.caption, header);
    caption->setObjectName(QStringLiteral("listCaption"));
    caption->setStyleSheet(QStringLiteral("QLabel { background: %1; color: white; font-weight: bold; "
                                          "border-radius: 14px; padding: 4px 12px; }")
                               .arg(getPrimaryColor().name()));
    m_headerRow->addWidget(caption);
    m_rangeLabel = new QLabel(header);
    m_rangeLabel->setObjectName(QStringLiteral("rangeLabel"));
    QFont font = m_rangeLabel->font();
    font.setBold(true);
    font.setPixelSize(18);
    m_rangeLabel->setFont(font);
    m_rangeLabel->setAlignment(Qt::AlignCenter);
    // The stretch gives the label the spare width, which keeps the controls after it at the right
    // edge.
    m_headerRow->addWidget(m_rangeLabel, 1);
    m_search = new InvoiceSearchControl(m_config.searchBy, store, header);
    m_headerRow->addWidget(m_search);
    m_headerRow->addWidget(m_search->fieldDropDown());
    // Made without a parent; the row it is added to supplies one, and does so again when
    // placeDateBox moves it.
    m_dateBox = new DropDownWidget(m_period->box(), QStringLiteral("Date"));
    m_headerRow->addWidget(m_dateBox);
    column->addWidget(header);
    // Takes no height of its own beyond its margins until the date box is put here; the leading
    // stretch then pushes the box to the right.
    m_dateRow = new QHBoxLayout;
    m_dateRow->setContentsMargins(12, 0, 12, 4);
    m_dateRow->addStretch(1);
    column->addLayout(m_dateRow);

    m_table = new InvoiceReturnTable(context, this);
    column->addWidget(m_table, 1);

    // The dates are copied only when the period changes. A search alone keeps the earlier ones, so
    // the end time set at opening stays in force until another period is chosen.
    connect(m_period, &PeriodChoice::changed, this, [this] {
        m_filters.from = m_period->range().from;
        m_filters.to = m_period->range().to;
        redraw();
    });
    m_search->setOnChanged([this] { redraw(); });
    placeDateBox();
    redraw();
}

bool InvoiceListForReturn::dateInOwnRow() const
{
    return m_dateBelow;
}

// Compares the width of the whole window, not of this widget, with the configured limit, which
// itself counts as narrow. With dateRowUpTo at 991, a window 991 wide puts the box in its own row
// and one 992 wide keeps it in the header.
void InvoiceListForReturn::placeDateBox()
{
    const int width = window() ? window()->width() : this->width();
    const bool below = width <= m_config.dateRowUpTo;
    // Resizing calls this again and again; without this test the box would be taken out and put
    // back each time, even when it is already in the right row.
    if (below == m_dateBelow && m_dateBox->parentWidget())
        return;
    m_dateBelow = below;
    if (below) {
        // Taken out of the old row first, so that the box is managed by one layout at a time.
        // Adding it at the end of the header puts it back after the search field drop-down.
        m_headerRow->removeWidget(m_dateBox);
        m_dateRow->addWidget(m_dateBox);
    } else {
        m_dateRow->removeWidget(m_dateBox);
        m_headerRow->addWidget(m_dateBox);
    }
}

// Runs on a size change of this widget, and so corrects a placement made in the constructor before
// the list had its final window width.
void InvoiceListForReturn::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeDateBox();
}

// Reads the search from its control each time but takes the dates from the filters, so label and
// table show the same period.
void InvoiceListForReturn::redraw()
{
    m_filters.query = m_search->query();
    m_filters.searchField = m_search->searchField();
    m_rangeLabel->setText(datePeriodLabel(m_period->preset(), {m_filters.from, m_filters.to}));
    m_table->build(m_filters);
}

// For a guest list the customer is dropped here, even if the caller passes one.
SalesInvoiceListForReturn::SalesInvoiceListForReturn(StoreModel store, std::optional<StaffModel> staff,
                                                     TerminalModel terminal, std::optional<CustomerModel> customer,
                                                     bool guest, const ScreenContext &context, QWidget *parent)
    : InvoiceListForReturn(salesListForReturnConfig(guest), std::move(store), std::move(staff), std::move(terminal),
                           guest ? std::nullopt : std::move(customer), std::nullopt, context, parent)
{
    // Replaces the name the base constructor has set, so the list is found under its own name and
    // no longer as "invoiceListForReturn".
    setObjectName(QStringLiteral("salesInvoiceListForReturn"));
}

// Passes no customer to the base; the supplier is optional, and without one the list covers
// purchases from every supplier the other filters allow.
PurchaseInvoiceListForReturn::PurchaseInvoiceListForReturn(StoreModel store, std::optional<StaffModel> staff,
                                                           TerminalModel terminal,
                                                           std::optional<SupplierModel> supplier,
                                                           const ScreenContext &context, QWidget *parent)
    : InvoiceListForReturn(supplierPurchaseListForReturnConfig(), std::move(store), std::move(staff),
                           std::move(terminal), std::nullopt, std::move(supplier), context, parent)
{
    setObjectName(QStringLiteral("purchaseInvoiceListForReturn"));
}

// Takes neither customer nor supplier, in line with its configuration, which would ignore both.
CustomerPurchaseInvoiceListForReturn::CustomerPurchaseInvoiceListForReturn(StoreModel store,
                                                                           std::optional<StaffModel> staff,
                                                                           TerminalModel terminal,
                                                                           const ScreenContext &context,
                                                                           QWidget *parent)
    : InvoiceListForReturn(customerPurchaseListForReturnConfig(), std::move(store), std::move(staff),
                           std::move(terminal), std::nullopt, std::nullopt, context, parent)
{
    setObjectName(QStringLiteral("customerPurchaseInvoiceListForReturn"));
}

} // namespace pos
