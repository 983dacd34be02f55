// The customer group: the store's customers and one customer's record.

#include "sandbox_routes.h"
#include "sandbox_store.h"

namespace pos::sandbox {

namespace {

Reply listCustomers(Call &call)
{
    return Reply::result(storeListing(call.store, call.caller, call.query("store"), call.request.query,
                                      QStringLiteral("Customer"), {"firstName", "lastName", "name", "email", "phone"},
                                      "customers"));
}

Reply customerDetail(Call &call)
{
    return Reply::result(Records{call.store}.ofCallersStore(call.caller, QStringLiteral("Customer"), call.args[0],
                                                            QStringLiteral("customer")));
}

} // namespace

void addCustomerRoutes(RouteTable &routes)
{
    routes.add("GET", "customers", listCustomers);
    routes.add("GET", "customers/detail/*", customerDetail);
}

} // namespace pos::sandbox
