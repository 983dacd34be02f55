// The self-checkout kiosk's assistant asked aloud against the sandbox, on a machine without a microphone: the
// application's phrase recogniser (what POS_SPEECH_PHRASES turns on for a walk) hears the question while the
// hold-to-speak button is held, and the sandbox's answer brings the product and a tile for each condition it is
// sold in, with the prices said in the answer.

#include "platform/preferences.h"
#include "platform/speech_recognizer.h"
#include "provider/authentication.h"
#include "route/app_router.h"
#include "sandbox/road/road_fixture.h"
#include "sandbox_seed.h"
#include "sandbox_seed_office.h"
#include "screen/sales/sales_routes.h"
#include "screen/self_checkout/ai_assistant/self_checkout_ai_panel.h"
#include "screen/self_checkout/self_checkout_routes.h"
#include "screen/self_checkout/self_checkout_screen.h"
#include "screen/terminal/terminal_screen_fixture.h"
#include "widget/buttons/speech_to_text_button/speech_to_text_button.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include "model/json.h"

namespace pos::test {
namespace {

using namespace std::chrono_literals;

class SandboxKioskAssistantAuthEmulator : public SandboxScreenRoadTest
{
protected:
    void TearDown() override
    {
        root.reset();
        setSpeechRecognizer(nullptr);
        SandboxScreenRoadTest::TearDown();
    }

    std::unique_ptr<terminal::TerminalRoot> root;
};

TEST_F(SandboxKioskAssistantAuthEmulator, ASpokenQuestionBringsTheProductsConditionsWithTheirPrices)
{
    const std::unique_ptr<SpeechRecognizer> phrases =
        phraseSpeechRecognizer({QStringLiteral("Do you have an Aurora 128?")});
    setSpeechRecognizer(phrases.get());
    setUpAndLogIn(sandbox::kKioskStaffId, sandbox::kKioskPin);
    ASSERT_FALSE(HasFailure());
    // The binding the set-up screen keeps in this machine's preferences.
    const TerminalModel terminal = terminalDocument();
    ASSERT_TRUE(terminal.setupTime.has_value());
    Preferences preferences;
    preferences.setTerminal(sandbox::kTerminalId);
    preferences.setSetupTime(*terminal.setupTime);

    AuthenticationServices services;
    services.auth = &auth;
    services.database = database;
    services.listener = std::make_shared<PollingDocumentListener>(*database);
    root = std::make_unique<terminal::TerminalRoot>(services, window.get(), *database,
                                                    [](AppRouter &router, ScreenContext &context) {
                                                        addSalesRoutes(router, context);
                                                        addSelfCheckoutRoutes(router, context);
                                                    });
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    ASSERT_TRUE(waitUntil([&] { return root->router()->location() == QStringLiteral("/kiosk/self-checkout"); }, 20s))
        << root->router()->location().toStdString() << "; " << shownToasts().toStdString();
    SelfCheckoutScreen *kiosk = shownSoon<SelfCheckoutScreen>(window.get());
    ASSERT_NE(kiosk, nullptr);
    SelfCheckoutAiPanel *assistant = kiosk->assistantPanel();
    ASSERT_NE(assistant, nullptr);
    SpeechToTextButton *button = assistant->speechButton();
    ASSERT_TRUE(waitUntil([&] { return button->isVisible() && button->isEnabled(); }));

    // Held, the question is heard; released, it is asked.
    QTest::mousePress(button, Qt::LeftButton);
    QApplication::processEvents();
    QTest::mouseRelease(button, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return assistant->messages().size() >= 2 && !assistant->isBusy(); }, 20s))
        << shownToasts().toStdString();
    EXPECT_EQ(assistant->messages().constFirst().text, QStringLiteral("Do you have an Aurora 128?"));
    const QString answer = assistant->messages().constLast().text;
    EXPECT_TRUE(answer.contains(QStringLiteral("Aurora X 128GB"))) << answer.toStdString();
    EXPECT_TRUE(answer.contains(QStringLiteral("New at 699.00"))) << answer.toStdString();
    EXPECT_TRUE(answer.contains(QStringLiteral("Used - Grade A at 449.00"))) << answer.toStdString();

    // The tiles: the product, then one for each condition it is sold in, new and used, each with its stock.
    ASSERT_EQ(assistant->results().products.size(), 1);
    EXPECT_EQ(assistant->results().products.constFirst().id, QStringLiteral("p-aurora-128"));
    EXPECT_NE(assistant->findChild<QWidget *>(QStringLiteral("productTile_p-aurora-128")), nullptr);
    QStringList conditions;
    for (const ProductBatchModel &batch : assistant->results().batches) {
        conditions.append(batch.condition.value_or(QString()));
        QWidget *tile = assistant->findChild<QWidget *>(QStringLiteral("batchTile_") + batch.id);
        ASSERT_NE(tile, nullptr) << batch.id.toStdString();
        auto *status = tile->findChild<QLabel *>(QStringLiteral("tileStatus"));
        ASSERT_NE(status, nullptr);
        EXPECT_TRUE(status->text().contains(QStringLiteral("In stock"))) << status->text().toStdString();
    }
    EXPECT_EQ(conditions, (QStringList{QStringLiteral("new"), QStringLiteral("used-a")}));
    QTest::qWait(300);
    shoot(window.get(), QStringLiteral("kiosk_spoken_question_tiles"));
}

} // namespace
} // namespace pos::test
