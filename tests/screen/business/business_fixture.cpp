#include "screen/business/business_fixture.h"

#include <QFile>

#include "model/json.h"

namespace pos::test {

void BusinessScreenTest::SetUp()
{
    AdminHomeTest::SetUp();
    if (HasFatalFailure() || IsSkipped())
        return;
    signInAdministrator();
    context.cloudAuth = &auth;
}

Json BusinessScreenTest::businessDocument(const QString &name, const Json &changes) const
{
    QFile file(QStringLiteral(POS_TEST_DATA_DIR "/model/business.json"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    Json data = Json::parse(file.readAll().toStdString());
    data.erase("_id");
    // A logo address on loopback that refuses: the picture boxes show their failure, and nothing leaves the machine.
    data["image"] = "http://127.0.0.1:9/biz-1.png";
    data["name"] = name.toStdString();
    data["admin"] = mine();
    data["env"] = "productionRelease";
    if (changes.is_object())
        data.update(changes);
    return data;
}

Json BusinessScreenTest::businessStoreDocument(const QString &name, const QString &businessId,
                                               const Json &changes) const
{
    Json data = storeDocument();
    data["name"] = name.toStdString();
    data["admin"] = mine();
    data["env"] = "productionRelease";
    data["business"] = businessId.toStdString();
    data["deleted"] = false;
    data["blocked"] = false;
    if (changes.is_object())
        data.update(changes);
    return data;
}

BusinessServices BusinessScreenTest::services() const
{
    return BusinessServices{context, {}};
}

} // namespace pos::test
