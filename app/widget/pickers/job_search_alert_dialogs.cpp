/*
 * Configures the shared search dialog for customers and for staff, and supplies the steps that
 * differ between the two. A static pick() opens a picker through openPicker; each change of the
 * field then makes the base class call fetch(), readPage() and, once per record, createRow(), with
 * the records held in between so that a row index addresses the last reply read. opened() does
 * nothing in either class, so the area starts blank. The customer picker can also hide itself
 * while a create page is open and return afterwards.
 */
#include "widget/pickers/job_search_alert_dialogs.h"

#include "model/json_value.h"
#include "route/navigator.h"
#include "util/api/business_api.h"
#include "util/api/customer_api.h"

#include "model/json.h"
#include "util/person_name.h"

#include <QLineEdit>

namespace pos::job {

namespace {

// minimumQueryLength is left at 0 here, so one typed letter is already searched, and emptying the
// field again searches for the empty text.
SearchAlertDialog::Options jobPickerOptions(const char *title, const char *emptyText,
                                            SearchAlertDialog::WidthRule width)
{
    SearchAlertDialog::Options result;
    result.title = QString::fromUtf8(title);
    result.emptyText = QString::fromUtf8(emptyText);
    result.width = width;
    result.refusalKeepsList = true;
    return result;
}

SearchAlertDialog::Options customerPickerOptions(const NamedStorePageFactory *createCustomer)
{
    SearchAlertDialog::Options options =
        jobPickerOptions("Search Customer Profile", "No customer found", SearchAlertDialog::WidthRule::thirdOfWindow);
    // The pointer may be null and the factory it points to may be empty. Either way addText and
    // emptySubtitle stay empty, and the base class builds neither the add button nor the tappable
    // empty row.
    if (createCustomer && *createCustomer) {
        options.addText = QStringLiteral("Add Customer");
        options.emptySubtitle = QStringLiteral("Tap to add customer");
    }
    return options;
}

} // namespace

// Just the pointer to the factory is kept, so the factory must outlive the dialog.
CustomerSearchAlertDialog::CustomerSearchAlertDialog(StoreModel store, const NamedStorePageFactory *createCustomer,
                                                     QWidget *context)
    : RecordSearchAlertDialog(std::move(store), customerPickerOptions(createCustomer), context)
    , m_createCustomer(createCustomer)
{
    setObjectName(QStringLiteral("jobCustomerSearchAlertDialog"));
    searchField()->setPlaceholderText(QStringLiteral("Please enter 3 or more characters"));
}

QCoro::Task<std::optional<CustomerModel>> CustomerSearchAlertDialog::pick(QWidget *context, StoreModel store,
                                                                          const NamedStorePageFactory *createCustomer)
{
    return openPicker<CustomerSearchAlertDialog>(context, std::move(store), createCustomer);
}

void CustomerSearchAlertDialog::addRecord()
{
    openCreateCustomer();
}

// addRecord() drops the returned task, so this runs on by itself. A hidden picker already has its
// create page open, which is why an invisible one opens no second page.
QCoro::Task<void> CustomerSearchAlertDialog::openCreateCustomer()
{
    QWidget *opener = parentWidget();
    if (!m_createCustomer || !*m_createCustomer || !opener || !isVisible())
        co_return;
    QWidget *page = (*m_createCustomer)(store(), QString(), nullptr);
    if (!page)
        co_return;
    // The form goes over the picker: the picker steps aside while it is open and comes back as it was.
    QPointer<CustomerSearchAlertDialog> self(this);
    hide();
    // The picker can be destroyed during this wait, so no member may be used afterwards until self
    // has been checked.
    co_await Navigator::openScreen(opener, page);
    if (self)
        show();
}

QCoro::Task<ApiResponse> CustomerSearchAlertDialog::fetch(QString query)
{
    return api::getCustomer(QStringLiteral("name"), 0, query, QStringLiteral("asc"), store().id, false);
}

int CustomerSearchAlertDialog::readPage(const JsonValue &data)
{
    return keep(CustomersModel::fromJson(data.get()).customers);
}

PickerRow *CustomerSearchAlertDialog::createRow(int index, QWidget *parent)
{
    // showRows() passes indexes from 0 up to, but not including, the count readPage() returned,
    // which keeps at() in range.
    const CustomerModel &customer = records().at(index);
    return recordRow(parent, customer.image, personName(customer.name, customer.firstName, customer.lastName),
                     partyContactLines(customer.phone, customer.email, customer.address, customer.postalCode));
}

StaffSearchAlertDialog::StaffSearchAlertDialog(StoreModel store, QWidget *context)
    : RecordSearchAlertDialog(
          std::move(store),
          jobPickerOptions("Search Staff Profile", "No staff found", SearchAlertDialog::WidthRule::tillConfig), context)
{
    setObjectName(QStringLiteral("jobStaffSearchAlertDialog"));
    searchField()->setPlaceholderText(QStringLiteral("Please enter 3 or more characters"));
}

QCoro::Task<std::optional<StaffModel>> StaffSearchAlertDialog::pick(QWidget *context, StoreModel store)
{
    return openPicker<StaffSearchAlertDialog>(context, std::move(store));
}

QCoro::Task<ApiResponse> StaffSearchAlertDialog::fetch(QString query)
{
    return api::getStaff(0, store().id, query);
}

int StaffSearchAlertDialog::readPage(const JsonValue &data)
{
    return keep(StaffsModel::fromJson(data.get()).staffs);
}

PickerRow *StaffSearchAlertDialog::createRow(int index, QWidget *parent)
{
    const StaffModel &staff = records().at(index);
    return recordRow(parent, staff.image, staff.name, staffContactLines(staff));
}

} // namespace pos::job
