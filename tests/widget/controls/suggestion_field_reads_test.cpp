#include "model/product/product_model.h"
#include "util/api/product_api.h"
#include "util/api/request_abort.h"
#include "widget/controls/suggestion_field.h"

#include "support/isolated/isolated_test.h"
#include "support/run_task.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace pos {
namespace {

class SuggestionFieldReadsTest : public test::IsolatedTest
{
protected:
    void SetUp() override
    {
        IsolatedTest::SetUp();
        // The first letter's suggestions are slow; every later text's come at once.
        apiServer.on(QStringLiteral("GET"), QStringLiteral("/products/autocomplete"),
                     [](const test::RecordedRequest &request) {
                         const QString query = request.queryItems().value(0).second;
                         test::ScriptedReply reply = test::ScriptedReply::json(
                             200, QStringLiteral(R"({"result":[{"name":"%1 answer"}]})").arg(query).toUtf8());
                         if (query.size() == 1)
                             reply.delay = 1500ms;
                         return reply;
                     });
    }

    // The product suggestions of the store, as the product search asks for them; notes each read that was let go.
    SuggestionField::Suggest productSuggestions()
    {
        return [this](QString text) -> QCoro::Task<QStringList> {
            try {
                const ApiResponse reply = co_await api::getAutocompleteProduct(text, QStringLiteral("s1"));
                co_return nameSuggestions(text, reply);
            } catch (const api::ApiRequestAborted &) {
                letGo.append(text);
                throw;
            }
        };
    }

    QStringList letGo;
};

TEST_F(SuggestionFieldReadsTest, ANewerTextLetsTheOlderReadGoAndOnlyItsAnswerIsDrawn)
{
    SuggestionField field(productSuggestions());
    field.resize(300, 40);
    field.show();
    field.setFocus();
    QTest::keyClicks(&field, QStringLiteral("P"));
    ASSERT_TRUE(apiServer.waitForRequests(1));
    QTest::keyClicks(&field, QStringLiteral("h"));
    // The slow read of "P" ends at once, long before its answer would have come.
    ASSERT_TRUE(test::waitUntil([&] { return !letGo.isEmpty(); }, 1000ms));
    EXPECT_EQ(letGo, QStringList({"P"}));
    ASSERT_TRUE(test::waitUntil([&] { return field.isPopupVisible(); }, 1000ms));
    EXPECT_EQ(field.suggestions(), QStringList({"Ph", "Ph answer"}));
    // Past the moment the old answer was due: still the newest text's.
    QTest::qWait(1700);
    EXPECT_EQ(field.suggestions(), QStringList({"Ph", "Ph answer"}));
    EXPECT_EQ(letGo, QStringList({"P"}));
}

TEST_F(SuggestionFieldReadsTest, AChoiceOrAClearedFieldLetsThePendingReadGo)
{
    SuggestionField field(productSuggestions());
    field.resize(300, 40);
    field.show();
    field.setFocus();
    QTest::keyClicks(&field, QStringLiteral("Q"));
    ASSERT_TRUE(apiServer.waitForRequests(1));
    QTest::keyClick(&field, Qt::Key_Backspace);
    ASSERT_TRUE(test::waitUntil([&] { return !letGo.isEmpty(); }, 1000ms));
    EXPECT_EQ(letGo, QStringList({"Q"}));
    EXPECT_TRUE(field.suggestions().isEmpty());
    EXPECT_FALSE(field.isPopupVisible());
}

// Only reads are let go: a call that books something is sent and read to its end whatever its caller's scope says.
TEST_F(SuggestionFieldReadsTest, OnlyReadsAreTiedToAnAbort)
{
    apiServer.on(QStringLiteral("POST"), QStringLiteral("/products"), [](const test::RecordedRequest &) {
        test::ScriptedReply reply = test::ScriptedReply::json(200, R"({"result":{"_id":"p1"}})");
        reply.delay = 200ms;
        return reply;
    });
    const auto abort = std::make_shared<api::RequestAbort>();
    QCoro::Task<ApiResponse> posted = [&] {
        const api::AbortScope scope(abort);
        return api::postProduct(ProductModel());
    }();
    QCoro::Task<ApiResponse> read = [&] {
        const api::AbortScope scope(abort);
        return api::getAutocompleteProduct(QStringLiteral("X"), QStringLiteral("s1"));
    }();
    ASSERT_TRUE(apiServer.waitForRequests(2));
    abort->abort();
    EXPECT_THROW(test::runTask(std::move(read)), api::ApiRequestAborted);
    EXPECT_TRUE(test::runTask(std::move(posted)).isSuccess());
    // A read started under a scope already aborted is never sent.
    apiServer.clearRequests();
    QCoro::Task<ApiResponse> late = [&] {
        const api::AbortScope scope(abort);
        return api::getAutocompleteProduct(QStringLiteral("Y"), QStringLiteral("s1"));
    }();
    EXPECT_THROW(test::runTask(std::move(late)), api::ApiRequestAborted);
    EXPECT_TRUE(apiServer.requests().isEmpty());
}

} // namespace
} // namespace pos
