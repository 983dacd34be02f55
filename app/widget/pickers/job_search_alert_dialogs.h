#pragma once

// The customer and staff pickers of the repair-job screens (also used by the paused-cart list): the shared picker
// design, except that nothing is searched until at least 3 characters are typed.

#include "widget/pickers/search_alert_dialogs.h"

namespace pos::job {

// The fewest characters these pickers search for.
inline constexpr int kMinimumSearchLength = 3;

class CustomerSearchAlertDialog : public RecordSearchAlertDialog<CustomerModel>
{
public:
    explicit CustomerSearchAlertDialog(StoreModel store, QWidget *context = nullptr);
    static QCoro::Task<std::optional<CustomerModel>> pick(QWidget *context, StoreModel store);

protected:
    QCoro::Task<ApiResponse> fetch(QString query) override;
    int readPage(const JsonValue &data) override;
    PickerRow *createRow(int index, QWidget *parent) override;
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
