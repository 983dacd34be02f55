/*
 * Reads the reply of the notification detail call. The notification itself is mandatory and the
 * linked records are optional. A linked record that is present goes through its own model's reader
 * even when the result is dropped, so a malformed one is noticed here.
 */
#include "model/store_notification_detail.h"

#include "model/customer.h"
#include "model/invoice_return.h"
#include "model/job_model.h"
#include "model/json_read.h"
#include "model/ledger_model.h"
#include "model/staff.h"
#include "model/supplier.h"
#include "model/terminal.h"

namespace pos {

StoreNotificationDetailModel StoreNotificationDetailModel::fromJson(const Json &json)
{
    read::requireObject(json, "StoreNotificationDetailModel");
    StoreNotificationDetailModel d;
    d.storeNotification = read::record<StoreNotificationModel>(json, "storeNotification");
    (void)read::optionalRecord<SupplierModel>(json, "supplier");
    (void)read::optionalRecord<CustomerModel>(json, "customer");
    // A populated member may come without their PIN-password.
    (void)read::optionalRecordWith(json, "staff", &StaffModel::fromEmbeddedJson);
    (void)read::optionalRecord<TerminalModel>(json, "terminal");
    // The one linked record that is kept; without it the optional stays empty.
    d.invoice = read::optionalRecord<InvoiceModel>(json, "invoice");
    (void)read::optionalRecord<InvoiceReturnModel>(json, "invoiceReturn");
    (void)read::optionalRecord<LedgerModel>(json, "ledger");
    (void)read::optionalRecord<JobModel>(json, "job");
    return d;
}

} // namespace pos
