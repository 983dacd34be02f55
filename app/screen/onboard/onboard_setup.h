#pragma once

// The set-up behind "Setup your store": checks what the onboarding collected, uploads the two pictures and creates,
// one after the other, the store, its first staff member and its first terminal. What a failed run created is kept:
// the next run goes on from the step that failed, so a store or staff member is never created twice and a picture
// already uploaded is not sent again.

#include "model/business.h"
#include "model/staff.h"
#include "model/store.h"
#include "model/terminal.h"
#include "platform/country_table.h"
#include "platform/storage_upload.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace pos {

// What the onboarding steps collect.
struct OnboardEntries
{
    // Store.
    QString storeName;
    QString trn;
    QString email;
    QString phone;
    QString address;
    QString barcodePrefix;
    QString oldBarcodePrefix;
    std::optional<ImageFile> storeImage;
    QString storeType;
    QString businessId;
    std::optional<BusinessModel> business;
    // The chosen business's country; "US" until one is chosen.
    CountryModel country;
    // Staff.
    QString firstName;
    QString lastName;
    QString staffPhone;
    QString staffEmail;
    QString password;
    QString retypePassword;
    std::optional<ImageFile> staffImage;
    QString staffRole;
    // Terminal.
    QString terminalName;
    QString terminalPin;
    // Never shown.
    QString buyBackCommissionRate = QStringLiteral("35");
    QString buyBackDuration = QStringLiteral("28");
    QString extensionCommissionRate = QStringLiteral("35");
    QString extensionDuration = QStringLiteral("28");
    // The picked referrer's user id.
    std::optional<QString> referredBy;

    OnboardEntries();
};

// The first failing check of a step (0 store, 1 staff, 2 terminal), as "Next>" runs them; none when all pass.
std::optional<QString> checkOnboardStep(int step, const OnboardEntries &entries);
// The first failing check of the whole set-up, which adds the barcode prefix and the business.
std::optional<QString> checkOnboardSetup(const OnboardEntries &entries);

class OnboardSetup : public QObject
{
    Q_OBJECT
public:
    struct Services
    {
        ImageUploadServices upload;
        // The signed-in administrator; empty when nobody is signed in.
        std::function<QString()> currentUserId;
        // Epoch milliseconds.
        std::function<qint64()> nowMs;
        // The receipt and label printer address of the new terminal.
        QString printerAddress;
    };

    explicit OnboardSetup(Services services, QObject *parent = nullptr);
    ~OnboardSetup() override;

    bool running() const { return m_running; }
    // The store created by an earlier run that did not finish; none before or after a complete set-up.
    const std::optional<StoreModel> &createdStore() const { return m_store; }
    bool staffCreated() const { return m_staffCreated; }

    // Runs the set-up with the entries `entries` gives at each step; true when the store, staff member and terminal
    // all exist. While a run is under way another does nothing and gives false.
    QCoro::Task<bool> run(std::function<OnboardEntries()> entries);

    // The records as they are sent.
    StoreModel buildStore(const OnboardEntries &entries, const QString &image, const QString &uid, qint64 now) const;
    StaffModel buildStaff(const OnboardEntries &entries, const QString &storeId, const QString &image,
                          const QString &uid, qint64 now) const;
    TerminalModel buildTerminal(const OnboardEntries &entries, const QString &storeId, const QString &uid,
                                qint64 now) const;

signals:
    void runningChanged(bool running);

private:
    QCoro::Task<QString> upload(const ImageFile &file);
    // The steps still to do; false when one was refused or this set-up went away meanwhile.
    QCoro::Task<bool> runSteps(const std::function<OnboardEntries()> &entries);
    void setRunning(bool running);

    Services m_services;
    bool m_running = false;
    std::optional<StoreModel> m_store;
    bool m_staffCreated = false;
    bool m_storeIdLost = false;
    // Addresses of pictures already uploaded, by their bytes' hash and name.
    QHash<QString, QString> m_uploaded;
};

} // namespace pos
