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
#include "widget/party_form/party_form.h"

#include <QList>
#include <QWidget>

#include <QCoroTask>

#include <optional>

class QLabel;
class QPushButton;

namespace pos {

class BlackListUserSwitchTile;

class CustomerFormScreen : public PartyFormScreen
{
    Q_OBJECT
public:
    // Delay between choosing "Limited Access" and the checks that clear the messages of the fields it disables.
    static constexpr int kLimitedAccessCheckDelayMs = 30;

    CustomerAccountType accountType() const { return m_accountType; }
    // The toggle's segments, as a user picks them.
    QPushButton *limitedAccessButton() const { return m_limited; }
    QPushButton *fullAccessButton() const { return m_full; }
    QPushButton *addDocumentButton() const { return m_addDocument; }
    QWidget *documentsRow() const { return m_documentsRow; }
    const QList<ImageFile> &newDocuments() const { return m_documents; }
    const QStringList &storedDocuments() const { return m_storedDocuments; }

    // "Create User" / "Update User": every check runs, and the record goes only when all passed.
    QCoro::Task<void> _validateUserAndCreate() override;
    bool _validateBasicInfo();
    bool _validateBankInfo();
    // The form's values as typed.
    CustomerFormValues values() const;
    void setAccountType(CustomerAccountType type);
    void removeImage(int index);
    void removeStoredDocument(int index);

protected:
    CustomerFormScreen(StoreModel store, std::optional<CustomerModel> customer, const QString &firstName,
                       const ScreenContext &services, QWidget *parent);

    // Sends the record.
    virtual QCoro::Task<void> save(CustomerFormValues values) = 0;
    QCoro::Task<void> submit() override;
    std::optional<BankAccountModel> storedBankAccount() const override;
    // The new documents uploaded after `stored`, one after another.
    QCoro::Task<QStringList> uploadDocuments(QStringList stored);

    std::optional<CustomerModel> m_customer;
    QList<ImageFile> m_documents;
    QStringList m_storedDocuments;

private:
    void _buildImageCard();
    QWidget *_buildBasicInfoCard();
    QWidget *accountTypeToggle(QWidget *parent);
    void showDocuments();
    void followAccountType();
    QCoro::Task<void> pickDocument();

    CustomerAccountType m_accountType = CustomerAccountType::BASIC;
    // What the running save sends.
    CustomerFormValues m_sending;
    QPushButton *m_limited = nullptr;
    QPushButton *m_full = nullptr;
    QPushButton *m_addDocument = nullptr;
    QWidget *m_documentsRow = nullptr;
};

class CreateCustomerScreen : public CustomerFormScreen
{
    Q_OBJECT
public:
    CreateCustomerScreen(StoreModel store, const QString &firstName, const ScreenContext &services,
                         QWidget *parent = nullptr);

    // True after a Full Access create was refused for want of a photo.
    bool isPhotoMissing() const;
    bool _validateImage();

protected:
    QCoro::Task<void> save(CustomerFormValues values) override;

private:
    // On a terminal: the customer becomes the session's and the seven customer carts', and the terminal shows its
    // customer branch. Static: it runs on when the screen has gone.
    static QCoro::Task<void> _updateCartBloc(const ScreenContext *services, CustomerModel customer);
};

class EditCustomerScreen : public CustomerFormScreen
{
    Q_OBJECT
public:
    EditCustomerScreen(StoreModel store, CustomerModel customer, const ScreenContext &services,
                       QWidget *parent = nullptr);

    const CustomerModel &customer() const { return *m_customer; }
    // Null at a tablet's width or narrower.
    BlackListUserSwitchTile *blockTile() const;

protected:
    QCoro::Task<void> save(CustomerFormValues values) override;

private:
    BlackListUserSwitchTile *m_blockTile = nullptr;
};

} // namespace pos
