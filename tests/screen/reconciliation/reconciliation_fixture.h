#pragma once

// The stock-take screens' set-up: the emulator-backed session bound to terminal "t1" of store "s1" (barcode suffix
// "AB") with staff member "st1" and its label printer on a loopback printer, terminals followed through the real
// query listener, a navigator to open screens on, London time and a fixed clock.

#include "model/model_fixture.h"
#include "model/reconciliation/reconciliation_item_model.h"
#include "model/reconciliation/reconciliation_model.h"
#include "model/store.h"
#include "platform/document_listener.h"
#include "route/navigator.h"
#include "route/screen_context.h"
#include "support/loopback_printer.h"
#include "support/run_task.h"
#include "support/session_fixture.h"

#include <QByteArray>
#include <QString>

#include "model/json.h"
#include "support/backend_replies.h"

#include <memory>
#include <optional>

namespace pos::test::reconciliation {

// Monday 5 May 2025, 10:00:00.000 BST.
constexpr qint64 kNow = 1746435600000;

// A stock-take in `status`.
Json reconciliationJson(const QString &id, int number, const QString &status);
ReconciliationModel reconciliation(const QString &status = QStringLiteral("IN PROGRESS"));
// A stock-take line, `changes` replacing fields.
Json itemJson(const QString &id, const Json &changes = Json::object());
ReconciliationItemModel item(const QString &id, const Json &changes = Json::object());
// {"result": {key: records, "page": page}}
QByteArray pageReply(const char *key, const QList<Json> &records, int page);
// The value of a request's query key; "<absent>" when it has none.
QString queryValue(const RecordedRequest &request, const QString &key);
// Local time of an ISO text ("2025-05-05T00:00:00.000").
qint64 localMs(const char *iso);

class ReconciliationTest : public SessionFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    QList<RecordedRequest> requestsTo(const QString &method, const QString &path) const;
    // The screen opened over the base page.
    void open(QWidget *screen);
    // The visible dialog of that object name, or null.
    QWidget *dialogNamed(const QString &name) const;
    // Lets the event loop turn (layouts of shown widgets settle on the next turn).
    static void settle(int ms = 20);

    StoreModel store;
    LoopbackPrinter printer;
    std::shared_ptr<QueryListener> queryListener;
    ScreenContext context;
    std::unique_ptr<Navigator> navigator;

private:
    bool m_hadZone = false;
    QByteArray m_zone;
};

} // namespace pos::test::reconciliation
