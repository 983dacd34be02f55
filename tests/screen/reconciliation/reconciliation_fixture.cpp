/*
 * Builds stock-take records and server replies from JSON templates, and gives the screen tests a
 * running environment. The record builders load a template, overwrite a few fields and parse the
 * result, so a test states just what it cares about. SetUp binds a session, fixes the time zone
 * and the clock, and leaves one base page on the navigator. TearDown takes this apart in an order
 * that lets the screens go before what they point to.
 */
#include "screen/reconciliation/reconciliation_fixture.h"

#include "model/model_fixture.h"
#include "util/clock.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>

#include <ctime>

namespace pos::test::reconciliation {

Json reconciliationJson(const QString &id, int number, const QString &status)
{
    Json json = loadModelJson("reconciliation.json");
    json["_id"] = id.toStdString();
    json["reconciliationId"] = number;
    json["status"] = status.toStdString();
    json["store"] = "s1";
    return json;
}

ReconciliationModel reconciliation(const QString &status)
{
    return ReconciliationModel::fromJson(reconciliationJson(QStringLiteral("rec-1"), 12, status));
}

Json itemJson(const QString &id, const Json &changes)
{
    Json json = loadModelJson("reconciliation_item.json");
    json["_id"] = id.toStdString();
    // Replacement is shallow: a nested object in `changes` takes the place of the whole old one,
    // and a key the template lacks is added.
    for (const auto &[key, value] : changes.items())
        json[key] = value;
    return json;
}

ReconciliationItemModel item(const QString &id, const Json &changes)
{
    return ReconciliationItemModel::fromJson(itemJson(id, changes));
}

QByteArray pageReply(const char *key, const QList<Json> &records, int page)
{
    Json list = Json::array();
    for (const Json &record : records)
        list.push_back(record);
    return resultReply(Json{{key, list}, {"page", page}});
}

QString queryValue(const RecordedRequest &request, const QString &key)
{
    for (const auto &[name, value] : request.queryItems()) {
        if (name == key)
            return value;
    }
    return QStringLiteral("<absent>");
}

// The text carries no offset, so the result depends on the TZ that SetUp sets: midnight on
// 2025-05-05 gives 1746399600000, ten hours before kNow.
qint64 localMs(const char *iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs).toMSecsSinceEpoch();
}

void ReconciliationTest::SetUp()
{
    SessionFixture::SetUp();
    // A fatal assertion in the base SetUp returns from that function alone, so it has to be
    // checked for here.
    if (HasFatalFailure())
        return;
    // The reports' server answers here too.
    setEnvironment("POS_DEDICATED_SERVER_URL", apiServer.baseUrl().toUtf8());
    // qgetenv gives an empty value both for an unset and for an empty variable, so presence is
    // kept separately for TearDown.
    m_hadZone = qEnvironmentVariableIsSet("TZ");
    m_zone = qgetenv("TZ");
    qputenv("TZ", "Europe/London");
    tzset();
    writeBoundTerminal({{"labelPrinterType", "network"},
                        {"receiptThermalPrinterPort", printer.port()},
                        {"labelThermalPrinterPort", printer.port()},
                        {"labelPrinterDeviceCommand", "esc"}},
                       {{"decimal", 2}, {"currencyCode", "GBP"}, {"barcodeSuffix", "AB"}});
    startBoundSession();
    ASSERT_TRUE(session->store() && session->staff() && session->terminal());
    store = *session->store();
    queryListener = std::make_shared<PollingQueryListener>(*database, kInterval);
    // The context holds bare pointers; the fixture keeps the owners, which must outlive the
    // screens.
    context.session = session.get();
    context.database = database.get();
    context.listener = listener.get();
    context.queryListener = queryListener.get();
    navigator = std::make_unique<Navigator>();
    navigator->resize(1500, 900);
    navigator->pushPage(new QWidget, QStringLiteral("/terminal/inventory/reconciliation"));
    navigator->show();
    Clock::setNowMsForTesting(kNow);
    apiServer.clearRequests();
    toasts.clear();
}

void ReconciliationTest::TearDown()
{
    waitUntil([] { return false; }, std::chrono::milliseconds(50));
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget != navigator.get())
            widget->close();
    }
    // Pages go first, while the query listener their context points to still exists.
    navigator.reset();
    queryListener.reset();
    Clock::setNowMsForTesting(std::nullopt);
    if (m_hadZone)
        qputenv("TZ", m_zone);
    else
        qunsetenv("TZ");
    tzset();
    SessionFixture::TearDown();
}

QList<RecordedRequest> ReconciliationTest::requestsTo(const QString &method, const QString &path) const
{
    QList<RecordedRequest> found;
    for (const RecordedRequest &request : apiServer.requests()) {
        if (request.method == method && request.path == path)
            found.append(request);
    }
    return found;
}

void ReconciliationTest::open(QWidget *screen)
{
    // The lambda takes parameters instead of captures: parameters are copied into the coroutine
    // frame, while captures would die with the temporary lambda.
    [](QWidget *base, QWidget *opened) -> QCoro::Task<void> {
        co_await Navigator::openScreen(base, opened);
    }(navigator->pages().first().widget.data(), screen);
    QCoreApplication::processEvents();
}

QWidget *ReconciliationTest::dialogNamed(const QString &name) const
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == name && widget->isVisible())
            return widget;
    }
    return nullptr;
}

void ReconciliationTest::settle(int ms)
{
    waitUntil([] { return false; }, std::chrono::milliseconds(ms));
}

} // namespace pos::test::reconciliation
