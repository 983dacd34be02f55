/*
 * Gives each picker test a shown 1280 x 720 window and a backend address that points at the
 * loopback server. The static helpers build records and wrap them as replies, while the others
 * open a dialog and read back its rows or a recorded query.
 */
#include "widget/pickers/picker_fixture.h"

#include "emulators/auth_emulator.h"
#include "model/customer.h"
#include "model/store.h"
#include "platform/cloud_auth.h"
#include "support/run_task.h"
#include "widget/pickers/search_alert_dialog.h"

#include <QLabel>
#include <QStandardPaths>
#include <QTest>

#include "model/json.h"

namespace pos::test {

void PickerTest::SetUp()
{
    IsolatedTest::SetUp();
    // A fatal assertion in the base set-up only leaves that function, so it has to be checked for
    // here.
    if (HasFatalFailure())
        return;
    setEnvironment("POS_DEDICATED_SERVER_URL", apiServer.baseUrl().toUtf8());
    window = std::make_unique<QWidget>();
    window->setObjectName(QStringLiteral("screen"));
    window->resize(1280, 720);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
}

void PickerTest::TearDown()
{
    // Deletes the window, and the dialogs still parented to it, before the base class takes down
    // what they may use.
    window.reset();
    IsolatedTest::TearDown();
}

StoreModel PickerTest::store()
{
    StoreModel store;
    store.id = QStringLiteral("store-1");
    store.name = QStringLiteral("High Street");
    return store;
}

ScriptedReply PickerTest::page(const Json &page, std::chrono::milliseconds delay)
{
    Json body;
    body["result"] = page;
    ScriptedReply reply = ScriptedReply::json(200, QByteArray::fromStdString(body.dump()));
    reply.delay = delay;
    return reply;
}

Json PickerTest::customer(const QString &id, const QString &name, const QString &address, const QString &postalCode)
{
    CustomerModel customer;
    customer.id = id;
    customer.name = name;
    customer.phone = QStringLiteral("0700 900 ") + id;
    customer.email = id + QStringLiteral("@EXAMPLE.ORG");
    customer.address = address;
    customer.postalCode = postalCode;
    customer.store = store().id;
    return customer.toJson();
}

void PickerTest::open(SearchAlertDialog *dialog)
{
    // The tests own their dialogs on the stack or in a unique_ptr, so a dialog deleting itself on
    // close would be destroyed twice.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
}

QStringList PickerTest::rowNames(const SearchAlertDialog *dialog)
{
    QStringList names;
    for (const QLabel *label : dialog->findChildren<QLabel *>(QStringLiteral("rowName")))
        names.append(label->text());
    return names;
}

QString PickerTest::queryValue(const RecordedRequest &request, const QString &key)
{
    for (const auto &[name, value] : request.queryItems()) {
        if (name == key)
            return value;
    }
    // Tells a parameter that was not sent from one sent with an empty value.
    return QStringLiteral("<absent>");
}

} // namespace pos::test
