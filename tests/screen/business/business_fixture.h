#pragma once

// The business screens over the administration home's set-up, with a real administrator signed in on the sign-in
// emulator: the lists filter on that user's id.

#include "screen/admin_home/admin_home_fixture.h"
#include "screen/business/business_services.h"

#include <QStringList>

#include <memory>

namespace pos::test {

class BusinessScreenTest : public AdminHomeTest
{
protected:
    void SetUp() override;

    // The store record fixture as a document of business `businessId`, listed for the signed-in user.
    Json businessStoreDocument(const QString &name, const QString &businessId, const Json &changes = Json()) const;
    Json mine() const { return Json::array({uid.toStdString()}); }

    BusinessServices services() const;

    // Every read of the context's document and query listeners from now on answers 403 "Missing or insufficient
    // permissions." (a database that refuses this user).
    void refuseReads();

    // What the store callbacks were given, in order ("store:<id>", "after").
    QStringList calls;
    std::function<void(StoreModel)> onStoreSelected = [this](StoreModel store) {
        calls.append(QStringLiteral("store:") + store.id);
    };
    std::function<void()> afterStoreSelected = [this] { calls.append(QStringLiteral("after")); };

private:
    struct Refusing;
    std::shared_ptr<Refusing> m_refusing;
};

} // namespace pos::test
