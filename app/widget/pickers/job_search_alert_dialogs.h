#pragma once

// The customer and staff pickers of the repair-job screens (also used by the paused-cart list): the shared picker
// design, except that nothing is searched until at least 3 characters are typed.

#include "route/screen_context.h"
#include "widget/pickers/search_alert_dialogs.h"

namespace pos::job {

// The fewest characters these pickers search for.
inline constexpr int kMinimumSearchLength = 3;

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
    QCoro::Task<ApiResponse> fetch(QString query) override;
    int readPage(const JsonValue &data) override;
    PickerRow *createRow(int index, QWidget *parent) override;
};

} // namespace pos::job
