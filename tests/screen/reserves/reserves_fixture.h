#pragma once

// The reserve screens' set-up: the emulator-backed session bound to terminal "t1" of store "s1" (2 decimals, "£")
// with staff member "st1" and both printers on a loopback printer, the "PaymentMethod" documents followed through
// the real query listener, and a navigator to open screens on.

#include "model/invoice.h"
#include "platform/document_listener.h"
#include "route/navigator.h"
#include "route/screen_context.h"
#include "support/loopback_printer.h"
#include "support/run_task.h"
#include "support/session_fixture.h"

#include <QByteArray>
#include <QStringList>

#include "model/json.h"
#include "support/backend_replies.h"

#include <memory>

namespace pos::test::reserves {

// A reserved invoice as the reports list it: the record fixture with its id, number and open balance.
Json reservedInvoiceJson(const QString &id, int number, double balance, const QString &type = "Sales");
InvoiceModel reservedInvoice(const QString &id, int number, double balance, const QString &type = "Sales");
// A page of the reserve list: {"invoices": [...], "page": page, "itemsPerPage": 20}.
QByteArray reservePage(const QList<Json> &invoices, int page);

class ReservesTest : public SessionFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    QList<RecordedRequest> requestsTo(const QString &path) const;
    void writePaymentMethod(const QString &id, const QString &name);
    // Waits until the screen's drop-down offers `count` methods.
    template<typename Screen>
    bool waitForMethods(Screen *screen, int count)
    {
        return waitUntil([screen, count] { return screen->offeredMethods().size() == count; });
    }
    // The screen opened over the base page; its result lands in `result` when it closes.
    void open(QWidget *screen);

    LoopbackPrinter printer;
    std::shared_ptr<QueryListener> queryListener;
    ScreenContext context;
    std::unique_ptr<Navigator> navigator;
    std::optional<QVariant> result;
};

} // namespace pos::test::reserves
