// The customer page under the return billing column's Customer tab: it follows the session's customer and fetches
// the customer's counts only when the customer or the store is another, not at every change of the session.

#include "widget/session/current_customer_panel.h"

#include "model/model_fixture.h"
#include "screen/sales_return/returns_fixture.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QLabel>

#include <functional>

namespace pos::test::returns {
namespace {

class CurrentCustomerPanelTest : public ReturnsTest
{
protected:
    int countFetches() const
    {
        int count = 0;
        for (const RecordedRequest &request : apiServer.requests())
            count += request.path.startsWith(QLatin1String("/customers/quick-insights/")) ? 1 : 0;
        return count;
    }
    // Waits for the fetches expected so far (a slow machine may take its time), then lets any further fetch that
    // is on its way arrive, so that one too many is seen.
    void settle(int expected)
    {
        waitUntil([&] { return countFetches() >= expected; });
        waitUntil([] { return false; }, std::chrono::milliseconds(100));
    }
    static QString shownName(const QWidget &panel)
    {
        const auto *name = panel.findChild<QLabel *>(QStringLiteral("customerName"));
        return name ? name->text() : QString();
    }
};

TEST_F(CurrentCustomerPanelTest, CountsAreFetchedWhenTheCustomerOrStoreChangesOnly)
{
    apiServer.setDefaultReply(ScriptedReply::json(200, resultReply(Json::object())));
    chooseCustomer();
    CurrentCustomerPanel panel(store, session.get());
    panel.show();
    settle(1);
    ASSERT_EQ(countFetches(), 1);

    // The session changes for other reasons (its terminal, its store record read again): nothing is fetched.
    session->updateTerminal(terminal);
    session->updateStore(store);
    settle(1);
    EXPECT_EQ(countFetches(), 1);
    EXPECT_EQ(shownName(panel), QStringLiteral("CAL REED"));

    struct Step
    {
        const char *name;
        std::function<void()> change;
        int fetches;
        QString shown;
    };
    StoreModel otherStore = store;
    otherStore.id = QStringLiteral("s2");
    const QList<Step> steps = {
        {"another customer", [this] { chooseCustomer(QStringLiteral("c2")); }, 2, QStringLiteral("CAL REED")},
        {"another store", [&] { session->updateStore(otherStore); }, 3, QStringLiteral("CAL REED")},
        {"no customer", [this] { runTask(session->clearUsers()); }, 3, QString()},
        {"a customer again", [this] { chooseCustomer(QStringLiteral("c2")); }, 4, QStringLiteral("CAL REED")},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        settle(step.fetches);
        EXPECT_EQ(countFetches(), step.fetches);
        EXPECT_EQ(shownName(panel), step.shown);
    }
    QString lastQuery;
    for (const RecordedRequest &request : apiServer.requests()) {
        if (request.path.startsWith(QLatin1String("/customers/quick-insights/")))
            lastQuery = request.query;
    }
    EXPECT_TRUE(lastQuery.contains(QLatin1String("store=s2"))) << "the counts are the session store's";
}

} // namespace
} // namespace pos::test::returns
