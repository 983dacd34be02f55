#pragma once

// The lists a return starts from, one screen for the three of them: the sales invoices of the current customer or
// the walk-in sales, the purchases from the current supplier and the purchases from customers. A caption, the
// period's label, the search and the "Date" drop-down head the invoice return table; every change of them draws the
// table again from its first page. What differs between the lists is data (InvoiceListForReturnConfig).

#include "model/customer.h"
#include "model/staff.h"
#include "model/store.h"
#include "model/supplier.h"
#include "model/terminal.h"
#include "route/screen_context.h"
#include "screen/invoice_return_table/invoice_return_table.h"
#include "util/enum/enums.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

#include <optional>

class QBoxLayout;
class QComboBox;
class QLabel;

namespace pos {

class DropDownWidget;
class InvoiceSearchControl;
class PeriodChoice;

struct InvoiceListForReturnConfig
{
    // The caption chip.
    QString caption;
    InvoiceType invoiceType = InvoiceType::Sales;
    // "Search by": each entry's label and key.
    QList<QPair<QString, QString>> searchBy;
    // The table lists walk-in sales only.
    bool guest = false;
    // The table lists the screen's customer's (supplier's) invoices only.
    bool ownCustomer = false;
    bool ownSupplier = false;
    // Up to this window width the "Date" drop-down stands in a row of its own under the header.
    int dateRowUpTo = 991;
};

InvoiceListForReturnConfig salesListForReturnConfig(bool guest);
InvoiceListForReturnConfig supplierPurchaseListForReturnConfig();
InvoiceListForReturnConfig customerPurchaseListForReturnConfig();

class InvoiceListForReturn : public QWidget
{
    Q_OBJECT
public:
    InvoiceListForReturn(InvoiceListForReturnConfig config, StoreModel store, std::optional<StaffModel> staff,
                         TerminalModel terminal, std::optional<CustomerModel> customer,
                         std::optional<SupplierModel> supplier, const ScreenContext &context,
                         QWidget *parent = nullptr);

    const InvoiceListForReturnConfig &config() const { return m_config; }
    // What the table was last handed.
    const InvoiceReturnTableFilters &filters() const { return m_filters; }
    InvoiceReturnTable *table() const { return m_table; }
    QLabel *rangeLabel() const { return m_rangeLabel; }
    PeriodChoice *period() const { return m_period; }
    InvoiceSearchControl *search() const { return m_search; }
    // Whether the "Date" drop-down stands in its own row under the header.
    bool dateInOwnRow() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void redraw();
    void placeDateBox();

    InvoiceListForReturnConfig m_config;
    InvoiceReturnTableFilters m_filters;
    PeriodChoice *m_period = nullptr;
    InvoiceSearchControl *m_search = nullptr;
    QLabel *m_rangeLabel = nullptr;
    DropDownWidget *m_dateBox = nullptr;
    QBoxLayout *m_headerRow = nullptr;
    QBoxLayout *m_dateRow = nullptr;
    InvoiceReturnTable *m_table = nullptr;
    bool m_dateBelow = false;
};

// The Part's names for the three lists.
class SalesInvoiceListForReturn : public InvoiceListForReturn
{
    Q_OBJECT
public:
    SalesInvoiceListForReturn(StoreModel store, std::optional<StaffModel> staff, TerminalModel terminal,
                              std::optional<CustomerModel> customer, bool guest, const ScreenContext &context,
                              QWidget *parent = nullptr);
};

class PurchaseInvoiceListForReturn : public InvoiceListForReturn
{
    Q_OBJECT
public:
    PurchaseInvoiceListForReturn(StoreModel store, std::optional<StaffModel> staff, TerminalModel terminal,
                                 std::optional<SupplierModel> supplier, const ScreenContext &context,
                                 QWidget *parent = nullptr);
};

class CustomerPurchaseInvoiceListForReturn : public InvoiceListForReturn
{
    Q_OBJECT
public:
    CustomerPurchaseInvoiceListForReturn(StoreModel store, std::optional<StaffModel> staff, TerminalModel terminal,
                                         const ScreenContext &context, QWidget *parent = nullptr);
};

} // namespace pos
