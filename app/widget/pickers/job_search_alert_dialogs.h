#pragma once

// The customer and staff pickers of the repair-job screens (also used by the paused-cart list): the shared picker
// design, except that nothing is searched before the first change of the field, every change is searched from the
// first character on (the field's label asks for 3 only as a hint), and a refused search toasts its message and
// keeps the list shown.

#include "route/pages/page_signatures.h"
#include "route/screen_context.h"
#include "widget/pickers/search_alert_dialogs.h"

namespace pos::job {

// With `createCustomer`, "Add Customer" beside the search field and the "No customer found" row ("Tap to add
// customer") open the customer create page over the picker; the picker takes nothing from it.
class CustomerSearchAlertDialog : public RecordSearchAlertDialog<CustomerModel>
{
public:
    explicit CustomerSearchAlertDialog(StoreModel store, const NamedStorePageFactory *createCustomer = nullptr,
                                       QWidget *context = nullptr);
    static QCoro::Task<std::optional<CustomerModel>> pick(QWidget *context, StoreModel store,
                                                          const NamedStorePageFactory *createCustomer = nullptr);

protected:
    void opened() override {}
    QCoro::Task<ApiResponse> fetch(QString query) override;
    int readPage(const JsonValue &data) override;
    PickerRow *createRow(int index, QWidget *parent) override;
    void addRecord() override;

private:
    QCoro::Task<void> openCreateCustomer();

    const NamedStorePageFactory *m_createCustomer;
};

class StaffSearchAlertDialog : public RecordSearchAlertDialog<StaffModel>
{
public:
    explicit StaffSearchAlertDialog(StoreModel store, QWidget *context = nullptr);
    static QCoro::Task<std::optional<StaffModel>> pick(QWidget *context, StoreModel store);

protected:
    void opened() override {}
    QCoro::Task<ApiResponse> fetch(QString query) override;
    int readPage(const JsonValue &data) override;
    PickerRow *createRow(int index, QWidget *parent) override;
};

} // namespace pos::job
