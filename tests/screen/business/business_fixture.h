#pragma once

// The business screens over the administration home's set-up, with a real administrator signed in on the sign-in
// emulator: the lists filter on that user's id.

#include "screen/admin_home/admin_home_fixture.h"
#include "screen/business/business_services.h"

#include <QStringList>

namespace pos::test {

class BusinessScreenTest : public AdminHomeTest
{
protected:
    void SetUp() override;

    // The business record fixture as a document (no "_id"), listed for the signed-in user, named `name`, with
    // `changes` replacing fields.
    Json businessDocument(const QString &name, const Json &changes = Json()) const;
    // The store record fixture as a document of business `businessId`, listed for the signed-in user.
    Json businessStoreDocument(const QString &name, const QString &businessId, const Json &changes = Json()) const;
    Json mine() const { return Json::array({uid.toStdString()}); }

    BusinessServices services() const;

    // What the store callbacks were given, in order ("store:<id>", "after").
    QStringList calls;
    std::function<void(StoreModel)> onStoreSelected = [this](StoreModel store) {
        calls.append(QStringLiteral("store:") + store.id);
    };
    std::function<void()> afterStoreSelected = [this] { calls.append(QStringLiteral("after")); };
};

} // namespace pos::test
