#pragma once

// The read-only pages of a purchase invoice (from a supplier or a customer), of a purchase return and of a sales
// return: header facts, lines, staff, party and the money summary. The purchase page reprints the labels of every
// unit bought; the two return pages fetch the document they need before they draw.

#include "model/invoice.h"
#include "model/invoice_return.h"
#include "model/sales_model_api.h"
#include "model/store.h"
#include "route/screen_context.h"
#include "util/api/api_response.h"
#include "widget/invoice_detail/invoice_summary.h"

#include <QCoroTask>

class QPushButton;

namespace pos {

class ItemCardComponent;

class PurchaseReportDetailedViewScreen : public InvoiceDetailPage
{
public:
    PurchaseReportDetailedViewScreen(InvoiceModel invoice, StoreModel store, const ScreenContext &context,
                                     QWidget *parent = nullptr);

    QPushButton *reprintButton() const { return m_reprint; }
    ItemCardComponent *itemCard() const { return m_items; }
    // "Reprint Label".
    QCoro::Task<void> reprintLabel();

private:
    InvoiceModel m_invoice;
    StoreModel m_store;
    const ScreenContext *m_context = nullptr;
    QPushButton *m_reprint = nullptr;
    ItemCardComponent *m_items = nullptr;
};

// The two return pages: busy until the document they need has come, then drawn from it (or its failure's message,
// never a spinner that waits for ever). Their header takes where and on which till from that document, the rest
// from the return.
class ReturnReportDetailedViewScreen : public InvoiceDetailPage
{
public:
    // Whether the page has drawn its body (after the fetch, or its failure).
    bool isSettled() const { return m_settled; }

protected:
    ReturnReportDetailedViewScreen(const QString &title, InvoiceReturnModel invoiceReturn, StoreModel store,
                                   const ScreenContext &context, QWidget *parent);
    // Fetches and draws; the subclass calls it once it is whole.
    QCoro::Task<void> load();
    virtual QCoro::Task<ApiResponse> fetch() = 0;
    virtual void draw(const SalesModelAPI &bundle) = 0;
    InvoiceDetailHeader headerOf(const SalesModelAPI &bundle) const;

    InvoiceReturnModel m_return;
    StoreModel m_store;
    const ScreenContext *m_context = nullptr;

private:
    bool m_settled = false;
};

class PurchaseReturnReportDetailedViewScreen : public ReturnReportDetailedViewScreen
{
public:
    PurchaseReturnReportDetailedViewScreen(InvoiceReturnModel invoiceReturn, StoreModel store,
                                           const ScreenContext &context, QWidget *parent = nullptr);

protected:
    QCoro::Task<ApiResponse> fetch() override;
    void draw(const SalesModelAPI &bundle) override;
};

class SalesReturnReportDetailedViewScreen : public ReturnReportDetailedViewScreen
{
public:
    SalesReturnReportDetailedViewScreen(InvoiceReturnModel invoiceReturn, StoreModel store,
                                        const ScreenContext &context, QWidget *parent = nullptr);

protected:
    QCoro::Task<ApiResponse> fetch() override;
    void draw(const SalesModelAPI &bundle) override;
};

} // namespace pos
