#pragma once

// The report screens' set-up: the emulator-backed session bound to terminal "t1" of store "s1" (2 decimals, "£",
// created on 1 February 2024) with staff member "st1" and the receipt printer on a loopback printer, every flow's
// cart started, the clock at a fixed moment in Europe/London, a router holding a page of each return flow's route,
// and posted documents built from the record fixtures.

#include "bloc/cart_bloc.h"
#include "model/json.h"
#include "model/model_fixture.h"
#include "provider/authentication.h"
#include "route/app_router.h"
#include "route/screen_context.h"
#include "support/backend_replies.h"
#include "support/loopback_printer.h"
#include "support/recording_http_server.h"
#include "support/run_task.h"
#include "support/session_fixture.h"

#include <QApplication>
#include <QList>
#include <QPushButton>
#include <QString>

#include <memory>

namespace pos::test::reports {

// An invoice as the report lists it: the record fixture with id, number, type, payment figures, staff member "ANN
// TILL" and terminal "Front till".
Json invoiceJson(const QString &id, int number, const QString &type = QStringLiteral("Sales"), double paid = 100,
                 double balance = 0);
// A return document of the record fixture: its id, number, type and the invoice it returns.
Json returnJson(const QString &id, int returnNumber, const QString &type, std::optional<int> invoiceNumber);
// A posted bundle of `type` numbered `number`, with or without its supplier and customer.
Json bundleJson(int number, const QString &type, bool supplier, bool customer);
// {"<listKey>": [...], "page": next, "itemsPerPage": 100}
QByteArray pageReply(const char *listKey, const QList<Json> &records, int next);

// The visible top-level window with that object name, or null.
QWidget *visibleWindow(const QString &name);
// The push button under `parent` (or among the top-level windows) that reads `text`, or null.
QPushButton *buttonReading(QWidget *parent, const QString &text);

class ReportsTest : public SessionFixture
{
protected:
    // "Now": Tuesday 5 March 2024 15:07:30 UTC (GMT).
    static constexpr qint64 kNow = 1709651250000;
    // The store's creation: 1 February 2024 00:00 UTC.
    static constexpr qint64 kStoreCreated = 1706745600000;

    void SetUp() override;
    void TearDown() override;

    QList<RecordedRequest> requestsTo(const QString &path) const;
    static QString queryValue(const RecordedRequest &request, const QString &key);
    static QStringList queryKeys(const RecordedRequest &request);

    LoopbackPrinter printer;
    std::unique_ptr<CartBloc> cartBloc;
    std::unique_ptr<AppRouter> router;
    ScreenContext context;
    StoreModel store;

private:
    bool m_hadZone = false;
    QByteArray m_zone;
};

} // namespace pos::test::reports
