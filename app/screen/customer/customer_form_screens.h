#pragma once

// The two customer forms. CreateCustomerScreen registers a customer, on a terminal also making it the session's
// customer and the customer of the seven customer carts; EditCustomerScreen changes one, reading it again by id
// before the save so that what the form does not show is never reset. Both close with true once the backend took
// the record; the save button ignores presses while a save runs.

#include "model/customer.h"
#include "model/store.h"
#include "platform/storage_upload.h"
#include "route/screen_context.h"
#include "screen/customer/customer_records.h"

#include <QList>
#include <QWidget>

#include <QCoroTask>

#include <optional>

class QLabel;
class QPushButton;

namespace pos {

class AddressLookupField;
class BankDetailsCard;
class BlackListUserSwitchTile;
class FormSaveButton;
class FormTextField;
class PartyFormPage;
class PhotoCard;

class CustomerFormScreen : public QWidget
{
    Q_OBJECT
public:
    // Delay between choosing "Limited Access" and the checks that clear the messages of the fields it disables.
    static constexpr int kLimitedAccessCheckDelayMs = 30;

    CustomerAccountType accountType() const { return m_accountType; }
    // The toggle's segments, as a user picks them.
    QPushButton *limitedAccessButton() const { return m_limited; }
    QPushButton *fullAccessButton() const { return m_full; }
    FormTextField *field(const QString &name) const;
    AddressLookupField *addressLookup() const { return m_lookup; }
    BankDetailsCard *bankCard() const { return m_bank; }
    PhotoCard *photoCard() const { return m_photoCard; }
    FormSaveButton *saveButton() const { return m_save; }
    QPushButton *addDocumentButton() const { return m_addDocument; }
    QWidget *documentsRow() const { return m_documentsRow; }
    PartyFormPage *page() const { return m_page; }
    bool isBusy() const { return m_busy; }
    const QList<ImageFile> &newDocuments() const { return m_documents; }
    const QStringList &storedDocuments() const { return m_storedDocuments; }

    // "Create User" / "Update User": every check runs, and the record goes only when all passed.
    QCoro::Task<void> _validateUserAndCreate();
    bool _validateBasicInfo();
    bool _validateBankInfo();
    // The form's values as typed.
    CustomerFormValues values() const;
    void setAccountType(CustomerAccountType type);
    void removeImage(int index);
    void removeStoredDocument(int index);

signals:
    void busyChanged(bool busy);

protected:
    CustomerFormScreen(StoreModel store, std::optional<CustomerModel> customer, const QString &firstName,
                       ScreenContext services, QWidget *parent);

    // Sends the record; the screen is still shown when it returns true.
    virtual QCoro::Task<void> save(CustomerFormValues values) = 0;
    void setBusy(bool busy);
    qint64 now() const;
    // The picked photo uploaded, and the new documents after `stored`, one after another.
    QCoro::Task<std::optional<QString>> uploadPhoto(std::optional<QString> without);
    QCoro::Task<QStringList> uploadDocuments(QStringList stored);

    StoreModel m_store;
    std::optional<CustomerModel> m_customer;
    ScreenContext m_services;
    std::optional<ImageFile> m_photo;
    QList<ImageFile> m_documents;
    QStringList m_storedDocuments;
    PhotoCard *m_photoCard = nullptr;

private:
    QWidget *_buildImageCard();
    QWidget *_buildBasicInfoCard();
    QWidget *accountTypeToggle(QWidget *parent);
    void showDocuments();
    void followAccountType();
    QCoro::Task<void> pickPhoto();
    QCoro::Task<void> pickDocument();

    bool m_editing;
    CustomerAccountType m_accountType = CustomerAccountType::BASIC;
    QList<FormTextField *> m_fields;
    AddressLookupField *m_lookup = nullptr;
    BankDetailsCard *m_bank = nullptr;
    QPushButton *m_limited = nullptr;
    QPushButton *m_full = nullptr;
    QPushButton *m_addDocument = nullptr;
    QWidget *m_documentsRow = nullptr;
    FormSaveButton *m_save = nullptr;
    PartyFormPage *m_page = nullptr;
    bool m_busy = false;
};

class CreateCustomerScreen : public CustomerFormScreen
{
    Q_OBJECT
public:
    CreateCustomerScreen(StoreModel store, const QString &firstName, ScreenContext services, QWidget *parent = nullptr);

    // True after a Full Access create was refused for want of a photo.
    bool isPhotoMissing() const;
    bool _validateImage();

protected:
    QCoro::Task<void> save(CustomerFormValues values) override;

private:
    // On a terminal: the customer becomes the session's and the seven customer carts', and the terminal shows its
    // customer branch. Static: it runs on when the screen has gone.
    static QCoro::Task<void> _updateCartBloc(ScreenContext services, CustomerModel customer);
};

class EditCustomerScreen : public CustomerFormScreen
{
    Q_OBJECT
public:
    EditCustomerScreen(StoreModel store, CustomerModel customer, ScreenContext services, QWidget *parent = nullptr);

    const CustomerModel &customer() const { return *m_customer; }
    // Null at a tablet's width or narrower.
    BlackListUserSwitchTile *blockTile() const;

protected:
    QCoro::Task<void> save(CustomerFormValues values) override;

private:
    BlackListUserSwitchTile *m_blockTile = nullptr;
};

} // namespace pos
