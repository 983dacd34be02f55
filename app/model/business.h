#pragma once

#include "model/json_fwd.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace pos {

class DocumentSnapshot;

// A business: the owner of stores. Read from its "Business" document; written as the body of the create and update
// calls. The administration screens build one field by field.
class BusinessModel
{
public:
    QString id; // "_id"; the document id
    QString image;
    QString type; // a StoreType id
    QString createdBy;
    int decimal = 0;
    QString address;
    QString currencyName;
    QString phone;
    QString urlForQRCode;
    QString thanksNote;
    QString salesTermsAndConditions;
    QString serviceTermsAndCondtions;
    QString buyBackTermsAndConditions;
    QStringList staff;
    QStringList access; // ids of the users given access to the business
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
    std::optional<QString> referral;
    QStringList admin;
    bool deleted = false;
    bool reverseTax = false;
    std::optional<QString> referredBy;
    QString barcodeSuffix = QStringLiteral("SKU");
    std::optional<QString> oldBarcodeSuffix = QString();
    double buyBackCommissionRate = 0;
    double buyBackDuration = 0;
    double extensionCommissionRate = 0;
    double extensionDuration = 0;
    // Read, never written.
    QString creatorUid;
    // Derived from currencyCode, never written.
    QString currencySymbol;

    static BusinessModel fromDocumentSnapshot(const DocumentSnapshot &document);
    Json toJson() const;

    bool operator==(const BusinessModel &other) const = default;
};

} // namespace pos
