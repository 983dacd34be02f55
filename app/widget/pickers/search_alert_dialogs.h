#pragma once

// The six record pickers of a store, on the shared design of SearchAlertDialog. Open one with openPicker (or its
// own `pick`) and await the chosen record; nothing comes back when it is closed without a choice.

#include "model/customer.h"
#include "model/product/category_model.h"
#include "model/product/product_model.h"
#include "model/staff.h"
#include "model/supplier.h"
#include "model/terminal.h"
#include "widget/pickers/search_alert_dialog.h"

#include <QList>

namespace pos {

// The part every picker shares: the records of the last reply read and the one tapped.
template<class RecordType>
class RecordSearchAlertDialog : public SearchAlertDialog
{
public:
    using Record = RecordType;
    using SearchAlertDialog::SearchAlertDialog;

    const QList<Record> &records() const { return m_records; }
    const std::optional<Record> &chosenRecord() const { return m_chosen; }

protected:
    void clearRecords() override { m_records.clear(); }
    void keepChoice(int index) override
    {
        if (index >= 0 && index < m_records.size())
            m_chosen = m_records.at(index);
    }
    int keep(QList<Record> records)
    {
        m_records = std::move(records);
        return static_cast<int>(m_records.size());
    }

private:
    QList<Record> m_records;
    std::optional<Record> m_chosen;
};

class CategorySearchAlertDialog : public RecordSearchAlertDialog<CategoryModel>
{
public:
    explicit CategorySearchAlertDialog(StoreModel store, QWidget *context = nullptr);
    static QCoro::Task<std::optional<CategoryModel>> pick(QWidget *context, StoreModel store);

protected:
    QCoro::Task<ApiResponse> fetch(QString query) override;
    int readPage(const JsonValue &data) override;
    PickerRow *createRow(int index, QWidget *parent) override;
};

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

class SupplierSearchAlertDialog : public RecordSearchAlertDialog<SupplierModel>
{
public:
    explicit SupplierSearchAlertDialog(StoreModel store, QWidget *context = nullptr);
    static QCoro::Task<std::optional<SupplierModel>> pick(QWidget *context, StoreModel store);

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

class TerminalSearchAlertDialog : public RecordSearchAlertDialog<TerminalModel>
{
public:
    explicit TerminalSearchAlertDialog(StoreModel store, QWidget *context = nullptr);
    static QCoro::Task<std::optional<TerminalModel>> pick(QWidget *context, StoreModel store);

protected:
    QCoro::Task<ApiResponse> fetch(QString query) override;
    int readPage(const JsonValue &data) override;
    PickerRow *createRow(int index, QWidget *parent) override;
};

class ProductSearchAlertDialog : public RecordSearchAlertDialog<ProductModel>
{
public:
    // `productStatus` is sent with every search (the lost-stock list gives "lostStock").
    ProductSearchAlertDialog(StoreModel store, QString productStatus, QWidget *context = nullptr);
    static QCoro::Task<std::optional<ProductModel>> pick(QWidget *context, StoreModel store, QString productStatus);

    const QString &productStatus() const { return m_productStatus; }

protected:
    QCoro::Task<ApiResponse> fetch(QString query) override;
    int readPage(const JsonValue &data) override;
    PickerRow *createRow(int index, QWidget *parent) override;

private:
    QString m_productStatus;
};

// The contact lines of a customer or supplier row: phone, e-mail, then the address and the post code when given.
QStringList partyContactLines(const QString &phone, const QString &email, const QString &address,
                              const QString &postalCode);
// The lines of a staff row: phone and e-mail; a member without a phone number shows the e-mail line alone.
QStringList staffContactLines(const StaffModel &staff);

} // namespace pos
