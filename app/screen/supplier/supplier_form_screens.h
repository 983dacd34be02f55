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

#include <QList>
#include <QWidget>

#include <QCoroTask>

#include <optional>

namespace pos {

class AddressLookupField;
class BankDetailsCard;
class BlackListUserSwitchTile;
class FormSaveButton;
class FormTextField;
class PartyFormPage;
class PhotoCard;

class SupplierFormScreen : public QWidget
{
    Q_OBJECT
public:
    FormTextField *field(const QString &name) const;
    AddressLookupField *addressLookup() const { return m_lookup; }
    BankDetailsCard *bankCard() const { return m_bank; }
    PhotoCard *photoCard() const { return m_photoCard; }
    FormSaveButton *saveButton() const { return m_save; }
    PartyFormPage *page() const { return m_page; }
    bool isBusy() const { return m_busy; }

    // The save button: both forms checked (the bank form only while its switch is on), then the record.
    QCoro::Task<void> _validateUserAndCreate();
    SupplierFormValues values() const;

protected:
    SupplierFormScreen(StoreModel store, std::optional<SupplierModel> supplier, const QString &name,
                       ScreenContext services, QWidget *parent);
    virtual QCoro::Task<void> save(SupplierFormValues values) = 0;
    void setBusy(bool busy);
    qint64 now() const;
    QCoro::Task<std::optional<QString>> uploadPhoto(std::optional<QString> without);

    StoreModel m_store;
    std::optional<SupplierModel> m_supplier;
    ScreenContext m_services;
    std::optional<ImageFile> m_photo;

private:
    QWidget *_buildBasicInfoCard();
    QCoro::Task<void> pickPhoto();

    bool m_editing;
    QList<FormTextField *> m_fields;
    AddressLookupField *m_lookup = nullptr;
    BankDetailsCard *m_bank = nullptr;
    PhotoCard *m_photoCard = nullptr;
    FormSaveButton *m_save = nullptr;
    PartyFormPage *m_page = nullptr;
    bool m_busy = false;
};

class CreateSupplierScreen : public SupplierFormScreen
{
    Q_OBJECT
public:
    CreateSupplierScreen(StoreModel store, const QString &name, ScreenContext services, QWidget *parent = nullptr);

protected:
    QCoro::Task<void> save(SupplierFormValues values) override;
};

class EditSupplierScreen : public SupplierFormScreen
{
    Q_OBJECT
public:
    EditSupplierScreen(StoreModel store, SupplierModel supplier, ScreenContext services, QWidget *parent = nullptr);

    const SupplierModel &supplier() const { return *m_supplier; }
    // Null at a tablet's width or narrower.
    BlackListUserSwitchTile *blockTile() const;

protected:
    QCoro::Task<void> save(SupplierFormValues values) override;

private:
    BlackListUserSwitchTile *m_blockTile = nullptr;
};

} // namespace pos
