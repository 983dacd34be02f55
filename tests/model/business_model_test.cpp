/*
 * Checks how business documents, three kinds of reference record and payment methods are read from
 * JSON, and which business fields are written back. The business tests start from one fixture,
 * change or drop keys, and wrap the result in a document snapshot, so a difference in the outcome
 * comes from those keys. Bad input is judged by the key named in the failure, which failedKey
 * returns, so a read that fails over another key does not pass.
 */
#include "model/business.h"
#include "model/document_snapshot.h"
#include "model/json_read.h"
#include "model/payment_methord_model.h"
#include "model/product_condition.h"
#include "model/staff_role.h"
#include "model/store_type.h"
#include "model_fixture.h"

#include <gtest/gtest.h>

using namespace pos;
using namespace pos::test;
using json = Json;

namespace {

DocumentSnapshot businessDocument(json data)
{
    // Without "_id" in the data, the id has to come from the last part of the path:
    // "Business/biz-doc-3" gives "biz-doc-3".
    data.erase("_id");
    return DocumentSnapshot(QStringLiteral("Business/biz-doc-3"), JsonValue(data));
}

json businessData()
{
    return loadModelJson("business.json");
}

} // namespace

TEST(BusinessModel, DefaultsOfAnOlderDocument)
{
    json older = businessData();
    for (const char *key :
         {"urlForQRCode", "thanksNote", "salesTermsAndConditions", "serviceTermsAndCondtions",
          "buyBackTermsAndConditions", "barcodeSuffix", "oldBarcodeSuffix", "referredBy", "buyBackCommissionRate",
          "buyBackDuration", "extensionCommissionRate", "extensionDuration", "updatedBy", "updatedOn", "referral"})
        older.erase(key);
    const BusinessModel business = BusinessModel::fromDocumentSnapshot(businessDocument(older));
    EXPECT_EQ(business.id, "biz-doc-3");
    EXPECT_EQ(business.urlForQRCode, "");
    EXPECT_EQ(business.thanksNote, "");
    EXPECT_EQ(business.salesTermsAndConditions, "");
    EXPECT_EQ(business.serviceTermsAndCondtions, "");
    EXPECT_EQ(business.buyBackTermsAndConditions, "");
    // The two suffixes have different fallbacks: a missing barcodeSuffix becomes "SKU", a missing
    // oldBarcodeSuffix an empty text.
    EXPECT_EQ(business.barcodeSuffix, "SKU");
    EXPECT_EQ(business.oldBarcodeSuffix, QString(""));
    EXPECT_FALSE(business.referredBy.has_value());
    EXPECT_EQ(business.buyBackDuration, 0.0);
    EXPECT_EQ(business.currencySymbol, "€");
    EXPECT_EQ(business.creatorUid, "user-1");

    // A null referredBy reads like a missing one. The check after it reads the fixture's own
    // value, which shows that the field is filled when there is something to read.
    EXPECT_FALSE(BusinessModel::fromDocumentSnapshot(businessDocument(with(businessData(), "referredBy", nullptr)))
                     .referredBy.has_value());
    EXPECT_EQ(BusinessModel::fromDocumentSnapshot(businessDocument(businessData())).referredBy, QString("REF9"));
    // The duration is also taken as text, "21" giving 21.0, while the text "2" for decimal is
    // refused in the next test.
    EXPECT_EQ(BusinessModel::fromDocumentSnapshot(businessDocument(with(businessData(), "buyBackDuration", "21")))
                  .buyBackDuration,
              21.0);

    const json written = BusinessModel::fromDocumentSnapshot(businessDocument(older)).toJson();
    EXPECT_EQ(written.at("_id"), "biz-doc-3");
    EXPECT_TRUE(written.at("referredBy").is_null());
    // These two are read, as checked above, but not written back.
    EXPECT_FALSE(written.contains("creatorUid") || written.contains("currencySymbol"));
}

TEST(BusinessModel, MalformedOrMissingFieldFailsNamingIt)
{
    // A discarded value marks a key to be removed, because null is itself a value to test:
    // serverTimestamp and barcodeSuffix are refused when null.
    const QList<std::pair<const char *, json>> rows{
        {"access", json(json::value_t::discarded)},
        {"access", "user-3"},
        {"decimal", "2"},
        {"reverseTax", json(json::value_t::discarded)},
        {"serverTimestamp", nullptr},
        {"barcodeSuffix", nullptr},
        {"oldBarcodeSuffix", 1},
        {"referredBy", 1},
        {"creatorUid", true},
    };
    for (const auto &[key, value] : rows) {
        SCOPED_TRACE(key);
        json data = businessData();
        if (value.is_discarded())
            data.erase(key);
        else
            data[key] = value;
        EXPECT_EQ(failedKey([&] { return BusinessModel::fromDocumentSnapshot(businessDocument(data)); }), key);
    }
    // An admin that is an array is reported under creatorUid, not under admin.
    EXPECT_EQ(failedKey([] {
                  return BusinessModel::fromDocumentSnapshot(
                      businessDocument(with(businessData(), "admin", json::array())));
              }),
              "creatorUid");
}

TEST(ReferenceRecords, ReadIdAndNameAndRequireTheDeletedFlag)
{
    // Lets one loop test three separate model types: each lambda builds its own type and returns
    // just the id and name.
    struct Read
    {
        const char *collection;
        std::function<std::pair<QString, QString>(const DocumentSnapshot &)> read;
    };
    const QList<Read> kinds{
        {"StaffRole",
         [](const DocumentSnapshot &d) {
             const StaffRoleModel m(d);
             return std::pair(m.id, m.name);
         }},
        {"StoreType",
         [](const DocumentSnapshot &d) {
             const StoreTypeModel m(d);
             return std::pair(m.id, m.name);
         }},
        {"ProductCondition",
         [](const DocumentSnapshot &d) {
             const ProductConditionModel m(d);
             return std::pair(m.id, m.name);
         }},
    };
    for (const Read &kind : kinds) {
        SCOPED_TRACE(kind.collection);
        const QString path = QString(kind.collection) + "/entry-5";
        const auto [id, name] =
            kind.read(DocumentSnapshot(path, json{{"name", "Manager"}, {"deleted", false}, {"position", 2}}));
        EXPECT_EQ(id, "entry-5");
        EXPECT_EQ(name, "Manager");

        // A missing deleted flag fails instead of counting as false, and the text "no" is not
        // turned into a flag.
        EXPECT_EQ(failedKey([&] { return kind.read(DocumentSnapshot(path, json{{"name", "Manager"}})); }), "deleted");
        EXPECT_EQ(failedKey([&] {
                      return kind.read(DocumentSnapshot(path, json{{"name", "Manager"}, {"deleted", "no"}}));
                  }),
                  "deleted");
        EXPECT_EQ(failedKey([&] {
                      return kind.read(DocumentSnapshot(path, json{{"name", 4}, {"deleted", false}}));
                  }),
                  "name");
        EXPECT_EQ(failedKey([&] { return kind.read(DocumentSnapshot(path, json{{"deleted", false}})); }), "name");
    }
}

TEST(ReferenceRecords, PaymentMethodFromDocumentData)
{
    // Read straight from data, with no document path, yet the deleted flag and a text name are
    // still required.
    EXPECT_EQ(PaymentMethodModel::fromJson(json{{"name", "Cash"}, {"deleted", false}}).name, "Cash");
    EXPECT_EQ(failedKey([] { return PaymentMethodModel::fromJson(json{{"name", "Cash"}}); }), "deleted");
    EXPECT_EQ(failedKey([] {
                  return PaymentMethodModel::fromJson(json{{"name", nullptr}, {"deleted", false}});
              }),
              "name");
}
