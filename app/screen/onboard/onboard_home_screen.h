#pragma once

// The first-run wizard: in four steps it collects a new store, its first staff member and its first terminal, lets
// the administrator name a referrer, and then sets the three up on the backend in one action. It closes itself once
// the set-up has completed.

#include "model/business.h"
#include "model/user.h"
#include "route/screen_context.h"
#include "screen/onboard/onboard_setup.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace pos {

class InputWidget;
class NetworkImage;
class LiveQuery;
class PageTopBar;
class UserSearch;

class OnboardHomeScreen : public QWidget
{
    Q_OBJECT
public:
    // The set-up's services from the root's context, with the build's printer address for the new terminal.
    static OnboardSetup::Services setupServices(const ScreenContext &context);

    OnboardHomeScreen(const ScreenContext &context, OnboardSetup::Services setup, QWidget *parent = nullptr);
    ~OnboardHomeScreen() override;

    int step() const { return m_step; }
    // What the steps hold now.
    OnboardEntries entries() const;
    OnboardSetup *setup() const { return m_setup; }

    // A field by its label ("Store name", "Password", "Referral Code (Optional)", ...); null without one.
    QLineEdit *field(const QString &label) const;
    QComboBox *typeSelector() const { return m_typeBox; }
    QComboBox *roleSelector() const { return m_roleBox; }
    QComboBox *businessSelector() const { return m_businessBox; }
    QLabel *countryLabel() const { return m_countryLabel; }
    QPushButton *backButton() const { return m_back; }
    QPushButton *nextButton() const { return m_next; }
    QPushButton *setupButton() const { return m_setupButton; }
    QWidget *referrerTag() const { return m_tag; }
    QWidget *referralResults() const { return m_results; }
    UserSearch *referralSearch() const { return m_search; }
    const std::optional<UserModel> &referrer() const { return m_referrer; }
    bool settingUp() const;

    // "Next>": checks the step and moves on; "<Back": one step back.
    void next();
    void back();
    // Picks a picture for the store (0) or the staff member (1).
    QCoro::Task<void> pickImage(int which);
    // Chooses `user` as the referrer, and removes it again.
    void chooseReferrer(const UserModel &user);
    void removeReferrer();
    // Opens the business list as a page titled "My Businesses".
    void viewBusinesses();
    // "Setup your store".
    QCoro::Task<void> setUpStore();

private:
    QWidget *_storeForm();
    QWidget *_staffForm();
    QWidget *_terminalForm();
    QWidget *buildReferral(QWidget *parent);
    QWidget *notice(const QString &text, QWidget *parent);
    InputWidget *addField(QVBoxLayout *layout, QWidget *parent, const QString &label, int maxLength, int keyboard = 0,
                          bool hidden = false);
    QWidget *imageArea(int which, const QString &prompt, QWidget *parent);
    void showStep();
    void showImages();
    void showTypes();
    void showRoles();
    void showBusinesses();
    // Takes the business `id` of the live list as the choice, with its country; none when it is not listed.
    void chooseBusiness(const QString &id);
    void showReferralResults(const UsersModel &users);
    void clearEntries();

    const ScreenContext *m_context = nullptr;
    OnboardSetup *m_setup = nullptr;
    int m_step = 0;
    PageTopBar *m_bar = nullptr;
    QPushButton *m_back = nullptr;
    QPushButton *m_next = nullptr;
    QStackedWidget *m_pages = nullptr;
    QList<QWidget *> m_stepPages;
    // The three forms, moved into the check step and back.
    QWidget *m_forms[3] = {};
    QVBoxLayout *m_formHolders[3] = {};
    QVBoxLayout *m_checkColumn = nullptr;
    QList<QWidget *> m_markers;
    QPushButton *m_setupButton = nullptr;
    QWidget *m_overlay = nullptr;
    QList<QPair<QString, InputWidget *>> m_fields;
    QComboBox *m_typeBox = nullptr;
    QComboBox *m_roleBox = nullptr;
    QComboBox *m_businessBox = nullptr;
    LiveQuery *m_types = nullptr;
    LiveQuery *m_roles = nullptr;
    LiveQuery *m_businesses = nullptr;
    QList<BusinessModel> m_businessList;
    QLabel *m_countryFlag = nullptr;
    QLabel *m_countryLabel = nullptr;
    QLabel *m_imagePreview[2] = {};
    QWidget *m_imagePrompt[2] = {};
    std::optional<ImageFile> m_images[2];
    QString m_storeType;
    QString m_staffRole;
    QString m_businessId;
    std::optional<BusinessModel> m_business;
    CountryModel m_country;
    QLineEdit *m_referral = nullptr;
    QWidget *m_tag = nullptr;
    NetworkImage *m_tagImage = nullptr;
    QLabel *m_tagText = nullptr;
    QWidget *m_results = nullptr;
    QVBoxLayout *m_resultRows = nullptr;
    UserSearch *m_search = nullptr;
    bool m_referralUntouched = true;
    std::optional<UserModel> m_referrer;
};

} // namespace pos
