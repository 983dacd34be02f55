#pragma once

// The pieces the customer and supplier forms share: a labelled field showing its rule's message, the white card
// frame, the address lookup over the post-code service, the bank-details card with its switch, the photo card, the
// save button with its busy label, the page that lays the cards out by the window's width, and the form screen
// that puts them together.

#include "model/bank_account.h"
#include "model/postal_code_address.h"
#include "model/store.h"
#include "platform/storage_upload.h"
#include "route/screen_context.h"
#include "util/input_formatters.h"
#include "widget/party_form/party_form_values.h"

#include <QFrame>
#include <QList>
#include <QPushButton>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>
#include <optional>

class QBoxLayout;
class QCheckBox;
class QLabel;
class QLineEdit;
class QStackedLayout;
class QVBoxLayout;

namespace pos {

class NetworkImage;
class SuggestionField;

// The card frame: white, rounded corners of 10 and a soft grey shadow, on `frame` (named `objectName`, which the
// style sheet keys on) or on a new frame.
void applyElevation(QFrame *frame, const QString &objectName);
QFrame *elevatedContainer(QWidget *parent, const QString &objectName = QStringLiteral("elevatedContainer"));

// A field whose label is also its hint, with the message of its rule underneath once the user edited it or the form
// was validated. A rule that is switched off (`applies` false) passes and shows nothing.
class FormTextField : public QWidget
{
    Q_OBJECT
public:
    using Rule = std::function<std::optional<QString>(const std::optional<QString> &)>;

    FormTextField(const QString &objectName, const QString &label, QWidget *parent);

    QLineEdit *edit() const { return m_edit; }
    QLabel *message() const { return m_message; }
    QString text() const;
    void setText(const QString &text);
    void setRule(Rule rule) { m_rule = std::move(rule); }
    // Whether the rule applies now (the account type or a switch decides).
    void setApplies(std::function<bool()> applies) { m_applies = std::move(applies); }
    // At most `length` characters typed (a longer text set by code is kept whole); with a counter under the field
    // when `counter`.
    void setLimit(int length, bool counter);
    void setFormatters(TextInputFormatterList formatters);
    // Runs the rule and shows its message; true when it passes.
    bool validate();

signals:
    void edited(const QString &text);

private:
    void connectEdits();

    QLineEdit *m_edit;
    QMetaObject::Connection m_editConnection;
    QLabel *m_message;
    QLabel *m_counter = nullptr;
    // The typing limit (0: none).
    int m_limit = 0;
    QMetaObject::Connection m_limitConnection;
    Rule m_rule;
    std::function<bool()> m_applies;
};

// The search field "Search address/post code": every change asks the post-code service for suggestions (only the
// newest reply shows); choosing one asks for the address of its id and hands it on (only the newest choice's).
class AddressLookupField : public QWidget
{
    Q_OBJECT
public:
    AddressLookupField(StoreModel store, QWidget *parent);

    SuggestionField *field() const { return m_field; }
    // The suggestions of `text`: none for an empty text, a failed reply or an exception (written to the debug
    // console); the newest request's are kept for choosing.
    QCoro::Task<QStringList> _getAutocompleteProduct(QString text);
    // Asks for the address of suggestion `row`; a failed or unreadable reply toasts and hands nothing on, and a
    // reply to an earlier choice than the newest is dropped.
    QCoro::Task<void> choose(int row);

    // The four form fields an address fills.
    struct Fill
    {
        QString addressLine1;
        QString addressLine2;
        QString townOrCity;
        QString postCode;
    };
    static Fill fillOf(const PostalCodeAddressModel &address);

signals:
    void addressFound(const pos::AddressLookupField::Fill &fill);

private:
    StoreModel m_store;
    SuggestionField *m_field;
    QList<PostalCodeAutoCompleteSuggestionModel> m_suggestions;
    quint64 m_asked = 0;
    quint64 m_chosen = 0;
};

// "Bank Account Details" with its switch and the fields "Name On Card", "Account Number" and "Sort Code". Typing
// into a field turns the switch on, emptying all three turns it off; turning it off by hand empties them, turning it
// on refills them from `stored` when there is one. The rules apply only while the card is editable and on.
class BankDetailsCard : public QFrame
{
    Q_OBJECT
public:
    BankDetailsCard(std::function<std::optional<BankAccountModel>()> stored, QWidget *parent);

    QCheckBox *bankSwitch() const { return m_switch; }
    FormTextField *nameOnCard() const { return m_nameOnCard; }
    FormTextField *accountNumber() const { return m_accountNumber; }
    FormTextField *sortCode() const { return m_sortCode; }
    bool isOn() const { return m_on; }
    void setOn(bool on);
    // Not editable: the switch shows off and neither it nor the fields can be used; every rule passes.
    void setEditable(bool editable);
    bool isEditable() const { return m_editable; }
    bool validate();
    // The three fields as they stand.
    void fill(const QString &nameOnCard, const QString &accountNumber, const QString &sortCode);

private:
    void followFields(FormTextField *edited, const QString &text);
    void showSwitch();

    std::function<std::optional<BankAccountModel>()> m_stored;
    QCheckBox *m_switch;
    FormTextField *m_nameOnCard;
    FormTextField *m_accountNumber;
    FormTextField *m_sortCode;
    bool m_on = false;
    bool m_editable = true;
};

// The photo card: the picked picture, else the stored one (an address), else the round "Upload photo ID"
// placeholder, light red while the photo is missing; the button "Select" before a pick and "Change" after it (always
// "Change" on an edit form); the note of the allowed types. `extra` goes at the card's end.
class PhotoCard : public QFrame
{
    Q_OBJECT
public:
    PhotoCard(bool editing, QWidget *parent);

    QPushButton *pickButton() const { return m_pick; }
    QWidget *placeholder() const { return m_placeholder; }
    QLabel *pickedPicture() const { return m_picked; }
    NetworkImage *storedPicture() const { return m_stored; }
    QVBoxLayout *column() const { return m_column; }
    void setStoredAddress(const QString &address);
    void setPicked(const std::optional<ImageFile> &file);
    void setMissing(bool missing);
    bool isMissing() const { return m_missing; }

signals:
    void pickRequested();

private:
    void show();

    bool m_editing;
    QVBoxLayout *m_column;
    QStackedLayout *m_stack;
    QWidget *m_placeholder;
    QLabel *m_placeholderCircle;
    QLabel *m_picked;
    NetworkImage *m_stored;
    QPushButton *m_pick;
    QString m_storedAddress;
    std::optional<ImageFile> m_file;
    bool m_missing = false;
};

// The save button: its label, or the busy label beside a small spinner while a save runs.
class FormSaveButton : public QPushButton
{
    Q_OBJECT
public:
    FormSaveButton(const QString &objectName, QString label, QString busyLabel, QWidget *parent);
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }

private:
    QString m_label;
    QString m_busyLabel;
    QWidget *m_spinner;
    bool m_busy = false;
};

// The scrolling page of a party form, as wide as the create forms are: at a tablet's width or narrower the photo
// card, the bank card and the basic card one under the other; wider, the photo and bank cards on the left and the
// basic card with `wideOnly` (shown only then) on the right, 45 : 70.
class PartyFormPage : public QWidget
{
    Q_OBJECT
public:
    PartyFormPage(QWidget *photo, QWidget *bank, QWidget *basic, QWidget *wideOnly, QWidget *parent);
    bool isNarrow() const { return m_narrow; }
    // Placed under the basic card in the wide layout only.
    void setWideOnly(QWidget *wideOnly);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange();

    QWidget *m_photo;
    QWidget *m_bank;
    QWidget *m_basic;
    QWidget *m_wideOnly;
    QWidget *m_content;
    QBoxLayout *m_columns;
    QVBoxLayout *m_left;
    QVBoxLayout *m_right;
    bool m_narrow = false;
    bool m_arranged = false;
};

// A customer's or supplier's form: the title bar over the page of cards, the photo card with the picked picture,
// the bank card, and the basic card the subclass fills through addField, addPair, addAddressLookup and
// addSaveButton. The subclass adds its own cards' content, fills an edit form and saves.
class PartyFormScreen : public QWidget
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

    // The save button's action: every check runs, and the record goes only when all passed.
    virtual QCoro::Task<void> _validateUserAndCreate() = 0;

signals:
    void busyChanged(bool busy);

protected:
    PartyFormScreen(StoreModel store, const ScreenContext &services, bool editing, const QString &title,
                    QWidget *parent);

    // The stored bank details the bank switch restores; none on a create form.
    virtual std::optional<BankAccountModel> storedBankAccount() const = 0;

    // The basic card and its column.
    QFrame *basicCard(QVBoxLayout *&column);
    // A field of the basic card, found again by `name`.
    FormTextField *addField(const char *name, const QString &label, FormTextField::Rule rule, QWidget *card);
    static void addPair(QVBoxLayout *column, QWidget *left, QWidget *right);
    // "Search address/post code"; a chosen address replaces the fields "address", "addressLineTwo", "townOrCity"
    // and "postalCode".
    void addAddressLookup(QVBoxLayout *column, QWidget *card);
    // "Create User" / "Update User", "Creating..." / "Updating..." while a save runs.
    void addSaveButton(QVBoxLayout *column, QWidget *card, const QString &objectName);
    // The page of the photo card, the bank card and `basic`, under the title bar.
    void placeCards(QWidget *basic);

    // The fields both forms have ("phone", "email", the address, "company", "vat" and the bank card) from `values`,
    // and into them.
    void fillFields(const PartyFormValues &values);
    void readFields(PartyFormValues &values) const;
    // Runs every field's rule; true when all passed.
    bool validateFields();
    // Runs submit() with the save button busy; an exception is shown with handleError. The form stays as it was
    // unless the save closed it.
    QCoro::Task<void> runSave();
    // The save runSave runs, with the values the subclass kept for it.
    virtual QCoro::Task<void> submit() = 0;
    void setBusy(bool busy);
    qint64 now() const;
    // The picked picture uploaded; `without` when none was picked.
    QCoro::Task<std::optional<QString>> uploadPhoto(std::optional<QString> without);

    StoreModel m_store;
    const ScreenContext *m_services = nullptr;
    const bool m_editing;
    std::optional<ImageFile> m_photo;

private:
    QCoro::Task<void> pickPhoto();

    QList<FormTextField *> m_fields;
    AddressLookupField *m_lookup = nullptr;
    BankDetailsCard *m_bank = nullptr;
    PhotoCard *m_photoCard = nullptr;
    FormSaveButton *m_save = nullptr;
    PartyFormPage *m_page = nullptr;
    bool m_busy = false;
};

} // namespace pos
