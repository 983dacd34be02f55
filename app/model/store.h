#pragma once

#include "model/number.h"
#include "model/reward_point_configuration.h"

#include "model/json_fwd.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace pos {

class DocumentSnapshot;

// A store of a business and the settings every till of the store reads. Read from the API's JSON or from its
// "Store" document. A default-built store starts as a store the application creates; the creator sets
// currencySymbol and creatorUid itself.
class StoreModel
{
public:
    QString id; // "_id"; the document id when read from a document
    QString image;
    QString type; // a StoreType id
    QString createdBy;
    int decimal = 0; // decimals to which money is shown and rounded
    QString address;
    QString currencyName;
    QString phone;
    Number terminalSessionTimeoutDuration = 300; // seconds
    Number terminalSessionShowInActivityDialogDuration = 20;
    QString business;
    std::optional<RewardPointConfigurationModel> rewardPointConfiguration;
    bool enableVATReceipt = false;
    bool forceReturnWithOriginalPaymentMethodOnly = false;
    bool disableCustomDiscountAndFee = false;
    QString urlForQRCode;
    QString thanksNote;
    QString salesTermsAndConditions;
    QString salesReserveTermsAndConditions;
    QString purchaseFromCustomerTermsAndConditions;
    QString serviceTermsAndCondtions;
    QString buyBackTermsAndConditions;
    QStringList staff;
    QString isoCode;
    qint64 serverTimestamp = 0;
    QString name;
    std::optional<QString> updatedBy;
    std::optional<qint64> updatedOn;
    bool blocked = false;
    QString iso3Code;
    QString country;
    QString phoneCode;
    QString email;
    QString trn;
    QString currencyCode; // ISO 4217
    bool synced = false;
    qint64 createdOn = 0;
    QString serverId;
    std::optional<QString> referral = QString();
    QStringList admin;
    bool deleted = false;
    bool reverseTax = true;
    std::optional<QString> referredBy;
    QString barcodeSuffix; // the barcode prefix of the store's stock-keeping codes
    std::optional<QString> oldBarcodeSuffix;
    double buyBackCommissionRate = 0; // percent
    double buyBackDuration = 0;       // days
    double extensionCommissionRate = 0;
    double extensionDuration = 0;
    // Read, never written.
    QString creatorUid;
    // Derived from currencyCode, never written.
    QString currencySymbol;

    static StoreModel fromJson(const Json &json);
    static StoreModel fromDocumentSnapshot(const DocumentSnapshot &document);
    Json toJson() const;

    // The inactivity timeout in whole seconds, as the session counts it.
    qint64 terminalSessionTimeoutSeconds() const { return terminalSessionTimeoutDuration.toInteger(); }

    bool operator==(const StoreModel &other) const = default;
};

} // namespace pos
