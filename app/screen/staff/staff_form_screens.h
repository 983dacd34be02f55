#pragma once

// The create and edit pages of a staff member: the picture card, the fields (names, phone, e-mail, the PIN typed
// twice) and the role from the live list of staff roles. A save sends one staff record; the page then closes with
// true.

#include "model/staff.h"
#include "model/store.h"
#include "platform/storage_upload.h"
#include "route/screen_context.h"
#include "util/api/api_response.h"

#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <optional>

class QComboBox;
class QLabel;

namespace pos {

class FormSaveButton;
class FormTextField;
class LiveQuery;
class PhotoCard;

class StaffFormScreen : public QWidget
{
    Q_OBJECT
public:
    FormTextField *field(const QString &name) const;
    QComboBox *roleBox() const { return m_roleBox; }
    QWidget *roleSelector() const { return m_roleSelector; }
    QLabel *noRolesText() const { return m_noRoles; }
    PhotoCard *photoCard() const { return m_photoCard; }
    FormSaveButton *saveButton() const { return m_save; }
    bool isBusy() const { return m_busy; }
    // The role the record gets: the one picked, else the edited record's own.
    const QString &role() const { return m_role; }
    // Whether the role list has answered.
    bool rolesLoaded() const;

    // The save button's action: every field rule runs, and the save only when all pass.
    QCoro::Task<void> _validateUserAndCreate();

protected:
    StaffFormScreen(StoreModel store, std::optional<StaffModel> edited, const ScreenContext &services, QWidget *parent);

    // Sends the record (POST or PUT); the reply decides.
    virtual QCoro::Task<ApiResponse> send(StaffModel staff) = 0;
    virtual QString savedText() const = 0;
    // The PIN check, the role check, the picture and the record, then send().
    QCoro::Task<void> save();

    StoreModel m_store;
    std::optional<StaffModel> m_edited;
    const ScreenContext *m_services = nullptr;

private:
    FormTextField *addField(const char *name, const QString &label, QWidget *card);
    void showRoles();
    void setBusy(bool busy);
    QCoro::Task<void> pickPhoto();
    qint64 now() const;

    QList<FormTextField *> m_fields;
    PhotoCard *m_photoCard = nullptr;
    FormSaveButton *m_save = nullptr;
    QWidget *m_roleSelector = nullptr;
    QComboBox *m_roleBox = nullptr;
    QLabel *m_noRoles = nullptr;
    LiveQuery *m_roles = nullptr;
    QString m_role;
    std::optional<ImageFile> m_photo;
    bool m_busy = false;
};

class AddStaffScreen : public StaffFormScreen
{
    Q_OBJECT
public:
    AddStaffScreen(StoreModel store, const ScreenContext &services, QWidget *parent = nullptr);

    QCoro::Task<void> _createStaff() { return save(); }

protected:
    QCoro::Task<ApiResponse> send(StaffModel staff) override;
    QString savedText() const override { return QStringLiteral("Staff Created Successfully"); }
};

class EditStaffScreen : public StaffFormScreen
{
    Q_OBJECT
public:
    EditStaffScreen(StoreModel store, StaffModel staff, const ScreenContext &services, QWidget *parent = nullptr);

    QCoro::Task<void> _updateStaff() { return save(); }

protected:
    QCoro::Task<ApiResponse> send(StaffModel staff) override;
    QString savedText() const override { return QStringLiteral("Staff Updated Successfully"); }
};

} // namespace pos
