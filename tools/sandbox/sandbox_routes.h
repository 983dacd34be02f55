#pragma once

// The frame of the sandbox's API: the parsed request, the caller, the reply, and the route table through which each
// endpoint group (one file per group, mirroring app/util/api/) adds its operations.
//
// How a group adds its routes: its file defines `void add<Group>Routes(RouteTable &routes)` (declared at the end of
// this header) and the frame calls it once, in one line of SandboxServer's constructor. Inside, one line per route:
//
//     routes.add("GET", "products/scan/*/*", scanProduct);
//
// The pattern is the path after "api/"; a "*" matches one non-empty segment, handed to the handler in `call.args`
// in order. A handler takes the `Call` (request, caller, store, the server) and returns the Reply:
//   - `Reply f(Call &)`: runs inside one SQL transaction that the frame opens; a thrown refusal or a reply of 400 and
//     above stores nothing. Documents it changed are named with `call.changed(collection, id)`; the frame writes them
//     to the document database once the call is stored (a document-database failure then never fails the call).
//   - `QCoro::Task<Reply> f(Call &)`: for a call that must first wait on another service; it opens its own
//     transaction (`call.store.transaction(...)`) around what it stores, after its last wait.
// Routes answer signed-in callers only, unless added with `Access::anyone` (the staff PIN login).
//
// How a group adds its seed records: a function `void seed<Group>(SandboxStore &, qint64 nowMs)` in the group's own
// file (or a sandbox_seed_<group>.cpp beside it), declared in sandbox_seed.h and called in one line at the end of
// seed(), inside its transaction, after the base records (business, stores, terminal, staff, products) it builds on.

#include <QList>
#include <QLoggingCategory>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrlQuery>

#include "model/json.h"
#include <QCoroTask>

#include <functional>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <variant>

Q_DECLARE_LOGGING_CATEGORY(lcSandbox)

class QTimeZone;

namespace pos::sandbox {

class SandboxServer;
class SandboxStore;

using pos::Json;

// A request the sandbox refuses: the status and the text the application shows.
class Refusal : public std::runtime_error
{
public:
    Refusal(int status, const QString &text)
        : std::runtime_error(text.toStdString())
        , status(status)
    {
    }
    int status;
};

[[noreturn]] void refuse(int status, const QString &text);

// One request as the handlers take it.
struct Request
{
    QString method;
    QStringList segments; // the path's segments, each decoded
    QUrlQuery query;
    QByteArray authorization;
    QByteArray authorizationMode;
    QByteArray contentType;
    QByteArray idempotencyKey; // the Idempotency-Key header of a posting; empty when none
    bool keyHonoured = false;  // the call was booked (or answered) under that key: the reply says so
    QByteArray rawBody;
    Json body; // the JSON body (an object), null when there is none
};

struct Reply
{
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";

    static Reply json(int status, const Json &value);
    static Reply result(const Json &value);
    static Reply failure(int status, const QString &message);
};

// Who calls: the signed-in administrator (an ID token the sign-in emulator knows) or a staff member on a terminal
// (a token this sandbox issued at the PIN login).
struct Caller
{
    enum class Kind { nobody, administrator, staff };
    Kind kind = Kind::nobody;
    QString uid;
    QString staff;
    QString terminal;
};

// What a handler works with.
struct Call
{
    SandboxServer &server;
    SandboxStore &store;
    const Request &request;
    const Caller &caller;
    QStringList args; // the segments the pattern's "*" matched

    const Json &body() const { return request.body; }
    QString query(const char *key) const;
    // Names a document the call changed, written once the call is stored.
    void changed(const QString &collection, const QString &id);
    QList<QPair<QString, QString>> changedDocuments;
};

enum class Access { signedIn, anyone };

class RouteTable
{
public:
    using SyncHandler = Reply (*)(Call &);
    using AsyncHandler = QCoro::Task<Reply> (*)(Call &);

    struct Route
    {
        QString method;
        QStringList pattern;
        std::variant<SyncHandler, AsyncHandler> handler;
        Access access = Access::signedIn;
    };

    void add(const char *method, const char *pattern, SyncHandler handler, Access access = Access::signedIn);
    void add(const char *method, const char *pattern, AsyncHandler handler, Access access = Access::signedIn);

    // The route for the method and the path after "api/", with the "*" segments in `args`; null when none.
    const Route *find(const QString &method, const QStringList &path, QStringList &args) const;
    const QList<Route> &routes() const { return m_routes; }

private:
    QList<Route> m_routes;
};

// Helpers the groups share.
qint64 nowMs();
std::string text(const QString &value);
QString qtext(const Json &value);
QString digest(const QString &text);
QString randomToken();
// A text the body must hold.
QString requiredText(const Json &body, const char *key);
const Json &requiredObject(const Json &body, const char *key);
QString queryValue(const QUrlQuery &query, const char *key);
int pageOf(const QUrlQuery &query);
// The zone the request's "timezone" names; UTC when it names none the system knows.
QTimeZone zoneOf(const Call &call);
constexpr int kItemsPerPage = 20;
// One page of `records` as the listings send it: the page's list under `key`, and the page to ask for next.
Json pageOfRecords(const QList<Json> &records, int page, const char *key);
bool containsText(const Json &record, const QString &needle, std::initializer_list<const char *> keys);
QStringList textList(const Json &record, const char *key);
// Whether the record holds true under `key` (absent, null or any other value: false).
bool isTrue(const Json &record, const char *key);

// Whether the caller may see and change the store's records: its administrator, or staff of one of its terminals.
bool mayUseStore(SandboxStore &store, const Caller &caller, const QString &storeId);
void requireStore(SandboxStore &store, const Caller &caller, const QString &storeId);

struct Records
{
    SandboxStore &store;

    // The live record, or a 404 naming `what`.
    Json required(const QString &collection, const QString &id, const QString &what) const;
    // The record, once the caller may use the store it belongs to.
    Json ofCallersStore(const Caller &caller, const QString &collection, const QString &id, const QString &what) const;
    // The terminal a call changes: its store's administrator may name any of the store's, staff only their own.
    Json callersTerminal(const Caller &caller, const QString &terminalId) const;
};

// One page of the store's live records of `collection` that hold the request's "query" text under one of
// `searchKeys` (and pass `keep`), as the listings send them under `listKey`.
Json storeListing(SandboxStore &store, const Caller &caller, const QString &storeId, const QUrlQuery &query,
                  const QString &collection, std::initializer_list<const char *> searchKeys, const char *listKey,
                  const std::function<bool(const Json &)> &keep = {});

// The store's live batches with units lost, searched by the words of `query` in the name, codes and lost serials,
// or with the search field "product" by the product's id (sandbox_stock.cpp).
QList<Json> lostBatches(SandboxStore &store, const QString &storeId, const QString &query, const QString &searchField);

// The endpoint groups, one file each.
void addTerminalRoutes(RouteTable &routes);         // sandbox_terminals.cpp
void addProductRoutes(RouteTable &routes);          // sandbox_products.cpp
void addCustomerRoutes(RouteTable &routes);         // sandbox_customers.cpp
void addCheckoutRoutes(RouteTable &routes);         // sandbox_checkout.cpp
void addCheckoutPurchaseRoutes(RouteTable &routes); // sandbox_checkout_purchases.cpp
void addCheckoutBuybackRoutes(RouteTable &routes);  // sandbox_checkout_buyback.cpp
void addJobRoutes(RouteTable &routes);              // sandbox_jobs.cpp
void addStockRoutes(RouteTable &routes);            // sandbox_stock.cpp
void addStockTransferRoutes(RouteTable &routes);    // sandbox_stock_transfers.cpp
void addStockTakeRoutes(RouteTable &routes);        // sandbox_stock_takes.cpp
void addBusinessRoutes(RouteTable &routes);         // sandbox_business.cpp
void addTerminalSettingsRoutes(RouteTable &routes); // sandbox_terminal_settings.cpp
void addInvoiceRoutes(RouteTable &routes);          // sandbox_invoices.cpp
void addAssistantRoutes(RouteTable &routes);        // sandbox_assistant.cpp
void addInsightRoutes(RouteTable &routes);          // sandbox_insights.cpp

} // namespace pos::sandbox
