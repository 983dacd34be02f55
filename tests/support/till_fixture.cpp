#include "support/till_fixture.h"

#include "model/model_fixture.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QDialog>
#include <QPushButton>

namespace pos::test {

QPushButton *buttonNamed(QWidget *parent, const QString &text)
{
    for (QPushButton *button : parent->findChildren<QPushButton *>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

void closeDialogs()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QDialog *>(widget)) {
            widget->close();
            widget->deleteLater();
        }
    }
    QApplication::processEvents();
}

StoreModel tillStore()
{
    StoreModel store = StoreModel::fromJson(loadModelJson("store.json"));
    store.id = QStringLiteral("s1");
    store.decimal = 2;
    store.currencySymbol = QStringLiteral("£");
    return store;
}

TerminalModel tillTerminal()
{
    TerminalModel terminal = TerminalModel::fromJson(loadModelJson("terminal.json"));
    terminal.id = QStringLiteral("t1");
    return terminal;
}

StaffModel tillStaff()
{
    StaffModel staff = StaffModel::fromJson(loadModelJson("staff.json"));
    staff.id = QStringLiteral("st1");
    return staff;
}

std::unique_ptr<AuthenticationProvider> memorySession(QTemporaryDir &home, RestCloudAuth &auth,
                                                      std::shared_ptr<MemorySessionPreferences> &preferences)
{
    preferences = std::make_shared<MemorySessionPreferences>(home.filePath(QStringLiteral("preferences.ini")));
    AuthenticationServices services;
    services.auth = &auth;
    services.preferences = preferences;
    services.machineId = [] { return QStringLiteral("machine-test-1"); };
    auto session = std::make_unique<AuthenticationProvider>(services);
    QCoreApplication::processEvents();
    return session;
}

void TillTest::SetUp()
{
    IsolatedTest::SetUp();
    store = tillStore();
    staff = tillStaff();
    terminal = tillTerminal();
    apiServer.on(QStringLiteral("GET"), QStringLiteral("/products/offer/available/s1"),
                 ScriptedReply::json(200, resultReply(Json::array())));
    cartBloc = std::make_unique<CartBloc>();
    runTask(cartBloc->initAllCarts(staff.id, store.id, terminal.id));
    // The offer fetch that the start sends on its own, answered: a test's own offers are not replaced by its reply.
    waitUntil([this] {
        const auto offers = cartBloc->activeOffersInStore();
        return offers.hasValue() && offers.value().has_value();
    });
    apiServer.clearRequests();
    toasts.clear();
}

void TillTest::TearDown()
{
    cartBloc.reset();
    // The customer a session chose outlives it.
    setActiveCustomer(std::nullopt);
    IsolatedTest::TearDown();
}

QList<RecordedRequest> TillTest::requestsTo(const QString &path) const
{
    QList<RecordedRequest> found;
    for (const RecordedRequest &request : apiServer.requests()) {
        if (request.path == path)
            found.append(request);
    }
    return found;
}

bool TillTest::waitForLines(CartType cartType, int count)
{
    return waitUntil([&] { return cartBloc->cartStream(cartType).hasValue() && cart(cartType).items.size() == count; },
                     std::chrono::seconds(5));
}

void TillSessionTest::SetUp()
{
    TillTest::SetUp();
    session = memorySession(home, auth, preferences);
    session->updateStore(store);
    session->updateTerminal(terminal);
    context.session = session.get();
    context.cartBloc = cartBloc.get();
}

void TillSessionTest::TearDown()
{
    // Work still on its way (offer fetches after a clear) ends while the cart owner lives.
    waitUntil([] { return false; }, std::chrono::milliseconds(50));
    session.reset();
    TillTest::TearDown();
}

} // namespace pos::test
