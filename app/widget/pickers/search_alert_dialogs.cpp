/*
 * Lets the user search a store's categories, customers, suppliers, staff, terminals or products
 * and returns the record that was tapped. Each picker supplies three steps to the shared dialog:
 * fetch sends the query for the dialog's store, readPage parses the reply and reports how many
 * records it held, and createRow draws one of them by index. The records sit in the
 * RecordSearchAlertDialog base, so readPage has to store them before createRow can look one up.
 * Choosing works on the same list: an index outside it leaves the choice unset.
 */
#include "widget/pickers/search_alert_dialogs.h"

#include "model/json_value.h"
#include "util/api/business_api.h"
#include "util/api/customer_api.h"
#include "util/api/product_api.h"
#include "util/api/terminal_api.h"

#include "model/json.h"
#include "util/person_name.h"

namespace pos {

namespace {

// Sets the three options that differ between the pickers; the rest keep the defaults of
// SearchAlertDialog::Options. The width rule decides how wide the dialog is, so a new picker has
// to choose one.
SearchAlertDialog::Options pickerOptions(const char *title, const char *emptyText, SearchAlertDialog::WidthRule width)
{
    SearchAlertDialog::Options result;
    result.title = QString::fromUtf8(title);
    result.emptyText = QString::fromUtf8(emptyText);
    result.width = width;
    return result;
}

using Width = SearchAlertDialog::WidthRule;

} // namespace

QStringList partyContactLines(const QString &phone, const QString &email, const QString &address,
                              const QString &postalCode)
{
    // Phone and e-mail go in even when they are empty, so the list has at least two entries and
    // their positions are fixed. Phone "555" with no e-mail, no address and post code "AB1" gives
    // "555", "", "AB1".
    QStringList lines{phone, email};
    if (!address.isEmpty())
        lines.append(address);
    if (!postalCode.isEmpty())
        lines.append(postalCode);
    return lines;
}

// Categories.

CategorySearchAlertDialog::CategorySearchAlertDialog(StoreModel store, QWidget *context)
    : RecordSearchAlertDialog(std::move(store),
                              pickerOptions("Search Category", "No Category found", Width::tillConfig), context)
{
    setObjectName(QStringLiteral("categorySearchAlertDialog"));
}

QCoro::Task<std::optional<CategoryModel>> CategorySearchAlertDialog::pick(QWidget *context, StoreModel store)
{
    return openPicker<CategorySearchAlertDialog>(context, std::move(store));
}

QCoro::Task<ApiResponse> CategorySearchAlertDialog::fetch(QString query)
{
    // The order comes from the dialog's current state at each call, so a changed order takes
    // effect with the next fetch. Both flags are set here so that the request doesn't depend on
    // the defaults of CategoryFilter.
    api::CategoryFilter filter;
    filter.orderBy = orderField();
    filter.sortBy = orderDirection();
    filter.disableFuzzy = false;
    filter.filterAvailability = true;
    return api::getCategory(0, query, store().id, filter);
}

// Replaces the whole list of the previous reply instead of adding to it. The returned count is the
// number of valid row indexes: 3 records allow createRow(0) to createRow(2).
int CategorySearchAlertDialog::readPage(const JsonValue &data)
{
    return keep(CategoriesModel::fromJson(data.get()).categories);
}

PickerRow *CategorySearchAlertDialog::createRow(int index, QWidget *parent)
{
    // The index must be below the count readPage last returned, because QList::at requires a valid
    // position. The reference points into the stored list and is used only while the row is built.
    const CategoryModel &category = records().at(index);
    return recordRow(parent, category.image, category.name, {});
}

// Customers.

CustomerSearchAlertDialog::CustomerSearchAlertDialog(StoreModel store, QWidget *context)
    : RecordSearchAlertDialog(std::move(store),
                              pickerOptions("Search Customer Profile", "No customer found", Width::thirdOfWindow),
                              context)
{
    setObjectName(QStringLiteral("customerSearchAlertDialog"));
}

QCoro::Task<std::optional<CustomerModel>> CustomerSearchAlertDialog::pick(QWidget *context, StoreModel store)
{
    return openPicker<CustomerSearchAlertDialog>(context, std::move(store));
}

QCoro::Task<ApiResponse> CustomerSearchAlertDialog::fetch(QString query)
{
    // The argument order differs between the api calls: here the order field comes first and the
    // direction follows the query, while getCategory starts with the number and takes its ordering
    // inside a filter.
    return api::getCustomer(orderField(), 0, query, orderDirection(), store().id, false);
}

int CustomerSearchAlertDialog::readPage(const JsonValue &data)
{
    return keep(CustomersModel::fromJson(data.get()).customers);
}

PickerRow *CustomerSearchAlertDialog::createRow(int index, QWidget *parent)
{
    const CustomerModel &customer = records().at(index);
    // A customer has a full name as well as first and last names, so personName settles what the
    // row shows. The purchase quote for a customer uses the same function, which keeps the two
    // alike.
    return recordRow(parent, customer.image, personName(customer.name, customer.firstName, customer.lastName),
                     partyContactLines(customer.phone, customer.email, customer.address, customer.postalCode));
}

// Suppliers.

SupplierSearchAlertDialog::SupplierSearchAlertDialog(StoreModel store, QWidget *context)
    : RecordSearchAlertDialog(std::move(store),
                              pickerOptions("Search Supplier Profile", "No Supplier found", Width::tillConfig), context)
{
    setObjectName(QStringLiteral("supplierSearchAlertDialog"));
}

QCoro::Task<std::optional<SupplierModel>> SupplierSearchAlertDialog::pick(QWidget *context, StoreModel store)
{
    return openPicker<SupplierSearchAlertDialog>(context, std::move(store));
}

QCoro::Task<ApiResponse> SupplierSearchAlertDialog::fetch(QString query)
{
    return api::getSupplier(orderField(), 0, query, orderDirection(), store().id, false);
}

int SupplierSearchAlertDialog::readPage(const JsonValue &data)
{
    return keep(SuppliersModel::fromJson(data.get()).suppliers);
}

PickerRow *SupplierSearchAlertDialog::createRow(int index, QWidget *parent)
{
    // Unlike a customer, a supplier has a single name, which is shown as it is; the contact lines
    // follow the same rules as a customer's.
    const SupplierModel &supplier = records().at(index);
    return recordRow(parent, supplier.image, supplier.name,
                     partyContactLines(supplier.phone, supplier.email, supplier.address, supplier.postalCode));
}

// Staff.

StaffSearchAlertDialog::StaffSearchAlertDialog(StoreModel store, QWidget *context)
    : RecordSearchAlertDialog(std::move(store),
                              pickerOptions("Search Staff Profile", "No Staff found", Width::thirdOfWindow), context)
{
    setObjectName(QStringLiteral("staffSearchAlertDialog"));
}

QCoro::Task<std::optional<StaffModel>> StaffSearchAlertDialog::pick(QWidget *context, StoreModel store)
{
    return openPicker<StaffSearchAlertDialog>(context, std::move(store));
}

QCoro::Task<ApiResponse> StaffSearchAlertDialog::fetch(QString query)
{
    // Here the store id comes before the query, the reverse of getCategory and getProduct, so a
    // call copied from another picker needs its arguments rearranged.
    return api::getStaff(0, store().id, query, orderField(), orderDirection());
}

int StaffSearchAlertDialog::readPage(const JsonValue &data)
{
    return keep(StaffsModel::fromJson(data.get()).staffs);
}

QStringList staffContactLines(const StaffModel &staff)
{
    // The phone is optional, so it must be present before it is tested for emptiness; both cases
    // drop the line. The e-mail is added unconditionally, so a member with neither still yields
    // one empty line.
    QStringList lines;
    if (staff.phone && !staff.phone->isEmpty())
        lines.append(*staff.phone);
    lines.append(staff.email);
    return lines;
}

PickerRow *StaffSearchAlertDialog::createRow(int index, QWidget *parent)
{
    const StaffModel &staff = records().at(index);
    return recordRow(parent, staff.image, staff.name, staffContactLines(staff));
}

// Terminals.

TerminalSearchAlertDialog::TerminalSearchAlertDialog(StoreModel store, QWidget *context)
    : RecordSearchAlertDialog(std::move(store),
                              pickerOptions("Search Terminal", "No Terminal found", Width::tillConfig), context)
{
    setObjectName(QStringLiteral("terminalSearchAlertDialog"));
}

QCoro::Task<std::optional<TerminalModel>> TerminalSearchAlertDialog::pick(QWidget *context, StoreModel store)
{
    return openPicker<TerminalSearchAlertDialog>(context, std::move(store));
}

QCoro::Task<ApiResponse> TerminalSearchAlertDialog::fetch(QString query)
{
    // Terminals are searched by text and store alone: the dialog's order field and direction
    // aren't sent, so they don't influence this request.
    return api::getTerminal(query, store().id);
}

int TerminalSearchAlertDialog::readPage(const JsonValue &data)
{
    return keep(TerminalsModel::fromJson(data.get()).terminals);
}

PickerRow *TerminalSearchAlertDialog::createRow(int index, QWidget *parent)
{
    // A terminal row passes no image and no contact lines, only the name.
    return recordRow(parent, std::nullopt, records().at(index).name, {});
}

// Products.

ProductSearchAlertDialog::ProductSearchAlertDialog(StoreModel store, QString productStatus, QWidget *context)
    : RecordSearchAlertDialog(std::move(store),
                              pickerOptions("Search Product", "No Product found", Width::thirdOfWindow), context)
    , m_productStatus(std::move(productStatus))
{
    // The base constructor has run before m_productStatus is set. That is harmless for fetch,
    // because virtual calls made during base construction don't reach this class's override.
    setObjectName(QStringLiteral("productSearchAlertDialog"));
}

QCoro::Task<std::optional<ProductModel>> ProductSearchAlertDialog::pick(QWidget *context, StoreModel store,
                                                                        QString productStatus)
{
    // The status follows the store here, while the context, first in this call, is the last
    // parameter of the constructor.
    return openPicker<ProductSearchAlertDialog>(context, std::move(store), std::move(productStatus));
}

QCoro::Task<ApiResponse> ProductSearchAlertDialog::fetch(QString query)
{
    api::ProductFilter filter;
    // The category is explicitly unset, so the search isn't narrowed to one category; the status
    // given at construction goes out with each fetch.
    filter.category = std::nullopt;
    filter.orderBy = orderField();
    filter.sortBy = orderDirection();
    filter.productStatus = m_productStatus;
    return api::getProduct(0, query, store().id, filter);
}

int ProductSearchAlertDialog::readPage(const JsonValue &data)
{
    // The product model reads the JsonValue itself, where the other pickers unwrap it with get()
    // first.
    return keep(ProductsModel::fromValue(data).products);
}

PickerRow *ProductSearchAlertDialog::createRow(int index, QWidget *parent)
{
    const ProductModel &product = records().at(index);
    return recordRow(parent, product.image, product.name, {});
}

} // namespace pos
