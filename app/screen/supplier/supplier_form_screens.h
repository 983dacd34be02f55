#pragma once

// The two supplier forms. CreateSupplierScreen adds a supplier, on a terminal also making it the session's supplier
// and the supplier of the purchase and purchase-return carts; EditSupplierScreen changes one, reading it again by id
// before the save so that what the form does not show is never reset. Both close with true once the backend took
// the record; the save button ignores presses while a save runs.

#include "model/store.h"
#include "model/supplier.h"
#include "platform/storage_upload.h"
#include "route/screen_context.h"
#include "screen/supplier/supplier_records.h"
#include "widget/party_form/party_form.h"

#include <QList>
#include <QWidget>

#include <QCoroTask>

#include <optional>

namespace pos {

class BlackListUserSwitchTile;

class SupplierFormScreen : public PartyFormScreen
{
    Q_OBJECT
public:
    // The save button: both forms checked (the bank form only while its switch is on), then the record.
    QCoro::Task<void> _validateUserAndCreate() override;
    SupplierFormValues values() const;

protected:
    SupplierFormScreen(StoreModel store, std::optional<SupplierModel> supplier, const QString &name,
                       const ScreenContext &services, QWidget *parent);
    virtual QCoro::Task<void> save(SupplierFormValues values) = 0;
    QCoro::Task<void> submit() override;
    std::optional<BankAccountModel> storedBankAccount() const override;

    std::optional<SupplierModel> m_supplier;

private:
    QWidget *_buildBasicInfoCard();

    // What the running save sends.
    SupplierFormValues m_sending;
};

class CreateSupplierScreen : public SupplierFormScreen
{
    Q_OBJECT
public:
    CreateSupplierScreen(StoreModel store, const QString &name, const ScreenContext &services,
                         QWidget *parent = nullptr);

protected:
    QCoro::Task<void> save(SupplierFormValues values) override;
};

class EditSupplierScreen : public SupplierFormScreen
{
    Q_OBJECT
public:
    EditSupplierScreen(StoreModel store, SupplierModel supplier, const ScreenContext &services,
                       QWidget *parent = nullptr);

    const SupplierModel &supplier() const { return *m_supplier; }
    // Null at a tablet's width or narrower.
    BlackListUserSwitchTile *blockTile() const;

protected:
    QCoro::Task<void> save(SupplierFormValues values) override;

private:
    BlackListUserSwitchTile *m_blockTile = nullptr;
};

} // namespace pos
