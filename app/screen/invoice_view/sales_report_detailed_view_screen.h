#pragma once

// The read-only page of one posted sale or repair-job document: its header, its lines, the staff member and
// customer who took part, and the money summary.

#include "model/invoice.h"
#include "model/store.h"
#include "route/screen_context.h"
#include "widget/invoice_detail/invoice_summary.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

namespace pos {

class ItemCardComponent;

// The summary's label and value rows, in order, as shown.
QList<QPair<QString, QString>> salesInvoiceSummaryRows(const InvoiceModel &invoice, const StoreModel &store);
QList<SummaryRow> salesInvoiceSummary(const InvoiceModel &invoice, const StoreModel &store);

class SalesReportDetailedViewScreen : public InvoiceDetailPage
{
    Q_OBJECT
public:
    SalesReportDetailedViewScreen(InvoiceModel invoice, StoreModel store, const ScreenContext &context,
                                  QWidget *parent = nullptr);

    ItemCardComponent *itemCard() const { return m_items; }

private:
    InvoiceModel m_invoice;
    StoreModel m_store;
    ItemCardComponent *m_items = nullptr;
};

} // namespace pos
