// The job screen: the panel follows the job's document, the action rules by status, the three dialogs' requests,
// technicians, checkout through the job cart, and the timeline.

#include "services_fixture.h"

#include "bloc/cart_bloc.h"
#include "model/cart.h"
#include "route/navigator.h"
#include "route/route_paths.h"
#include "screen/sales/sales_home_screen.h"
#include "screen/sales/sales_routes.h"
#include "screen/services/alert_dialog/job_dialogs.h"
#include "screen/services/components/job_detail_service_component.h"
#include "screen/services/components/job_timeline_component_service_screen.h"
#include "screen/services/manage_job_service_screen.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "support/storage_uploads.h"
#include "support/test_paths.h"
#include "widget/cart_action_buttons/cart_action_buttons.h"
#include "widget/job/job_icons.h"
#include "widget/job/job_screen_values.h"
#include "widget/pickers/search_alert_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace pos::test::services {
namespace {

// Finds a visible top-level window by its object name. The cast returns null for a window of
// another class, so null means either that no such dialog is open or that it is not a T.
template<typename T>
T *shownDialog(const char *name)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String(name) && widget->isVisible())
            return qobject_cast<T *>(widget);
    }
    return nullptr;
}

// The screen is opened with a job handed over by its opener and then follows the job's document.
// Many tests write no document, so the screen shows the opener's job throughout.
class ManageJobScreenTest : public ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        // A fatal failure in the base set-up only leaves that function, not this one. Without this
        // check the next line would use a router that may not have been made.
        if (HasFatalFailure())
            return;
        // Checkout goes to the sales screen through the router, so its routes have to be known
        // before a test presses the button.
        addSalesRoutes(*router, context());
    }

    // Makes the screen through its route and a request object, not with its constructor, so the
    // route and the unpacking of its argument are tested along the way.
    ManageJobServiceScreen *open(const Json &job, bool allowCheckout = true)
    {
        QWidget *made = router->makeScreen(
            paths::repairJobManage, QVariant::fromValue(JobScreenRequest{JobModel::fromJson(job), allowCheckout}));
        // The function returns a value, so an ASSERT, which returns nothing, would not compile
        // here.
        auto *screen = qobject_cast<ManageJobServiceScreen *>(made);
        EXPECT_NE(screen, nullptr);
        closed = std::make_shared<std::optional<QVariant>>();
        // The arguments are copied into the coroutine's frame and so outlive this temporary lambda
        // until the screen closes.
        [](QWidget *over, QWidget *page, std::shared_ptr<std::optional<QVariant>> result) -> QCoro::Task<void> {
            *result = co_await Navigator::openScreen(over, page);
        }(host(), screen, closed);
        QApplication::processEvents();
        return screen;
    }

    // A missing label reads as an empty text, so a test can poll for a label that is only made
    // later.
    static QString text(QWidget *screen, const char *name)
    {
        const auto *label = screen->findChild<QLabel *>(QString::fromLatin1(name));
        return label ? label->text() : QString();
    }
    // Finds the button by its class, which takes the first one on the screen. When there is none,
    // the ASSERT ends only this helper and the test goes on, so a failure here may be followed by
    // others.
    template<typename Button>
    static void press(QWidget *screen)
    {
        Button *button = screen->findChild<Button *>();
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }
    // The job's own id names the document, so writing a job with the same id replaces what the
    // screen is following.
    void writeJob(const Json &job) { write(QStringLiteral("Job/") + QString::fromStdString(job["_id"]), job); }
    // Scripts the lookup of one member of staff. Jobs hold only the ids of their technicians, so
    // the names shown on the screen come from this request.
    void serveStaff(const QString &id, const QString &name)
    {
        apiServer.on("GET", QStringLiteral("/staffs/detail/") + id,
                     ScriptedReply::json(200, resultOf(staffJson(id, name, QStringLiteral("technician")))));
    }

    // Empty until the screen closes, then holds what it closed with.
    std::shared_ptr<std::optional<QVariant>> closed;
};

TEST_F(ManageJobScreenTest, ThePanelFollowsTheJobDocumentWithoutRequests)
{
    const Json job = jobJson("j1", 1042);
    writeJob(job);
    ManageJobServiceScreen *screen = open(job);
    EXPECT_EQ(text(screen, "manageJobTitle"), "Job ID - #1042");
    EXPECT_EQ(text(screen, "jobStatusCard"), "On Hold");
    EXPECT_EQ(text(screen, "customerName"), "Customer Name - ADA LOVELACE");
    EXPECT_EQ(text(screen, "jobCreatedBy"), "Job Created by - SAM TILL");
    EXPECT_EQ(text(screen, "jobAssigned"), "Job Assigned - ");
    // Gives the requests made on opening time to finish, so that clearing the record leaves only
    // what the document changes cause.
    waitUntil([] { return false; }, std::chrono::milliseconds(200));
    apiServer.clearRequests();

    writeJob(jobJson("j1", 1042,
                     {{"status", "partOrdered"},
                      {"estimatedCostForService", 95.5},
                      {"job", "Screen and battery"},
                      {"serialNumber", "356938035643809"},
                      {"advance", 20},
                      {"advancePaymentMethod", "Cash"}}));
    // The status serves as the signal that the new document has arrived. The other texts are read
    // straight afterwards, so one update has to refresh the whole panel.
    ASSERT_TRUE(waitUntil([&] { return text(screen, "jobStatusCard") == "Part Ordered"; }));
    EXPECT_EQ(text(screen, "jobQuote"), "£ 95.50");
    // The device and the deposit taken with it.
    EXPECT_EQ(text(screen, "jobSerialNumber"), "IMEI / SN - 356938035643809");
    EXPECT_EQ(text(screen, "jobDeposit"), "Deposit (Cash) - £ 20.00");
    EXPECT_EQ(text(screen, "jobDescription"), "Screen and battery");
    // The creator and customer stay those of the opener's job.
    EXPECT_EQ(text(screen, "customerName"), "Customer Name - ADA LOVELACE");
    // Only paths under /jobs are refused: the panel must not fetch the job again, while other
    // requests, such as staff lookups, are allowed.
    for (const RecordedRequest &request : apiServer.requests())
        EXPECT_FALSE(request.path.startsWith(QStringLiteral("/jobs"))) << request.path.toStdString();

    // An unreadable document keeps the last good job and is told once.
    Json broken = jobJson("j1", 1042, {{"status", "collected"}});
    broken.erase("job");
    writeJob(broken);
    ASSERT_TRUE(waitUntil([&] { return toasts.messages().size() == 1; }));
    // Keeps watching after the first toast, since a repeated message would come later.
    waitUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(toasts.messages().size(), 1);
    EXPECT_EQ(text(screen, "jobStatusCard"), "Part Ordered");

    // A deleted document falls back to the opener's job.
    runTask(database->deleteDocument(QStringLiteral("Job/j1")));
    // On Hold was the status when the screen was opened; Part Ordered was the last one read.
    // Seeing the first again tells the fallback apart from simply keeping the last job.
    ASSERT_TRUE(waitUntil([&] { return text(screen, "jobStatusCard") == "On Hold"; }));

    QTest::mouseClick(screen->findChild<QToolButton *>(QStringLiteral("manageJobBack")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return closed->has_value(); }));
    EXPECT_EQ(closed->value().toBool(), true);
}

// A finished job offers its invoice in place of the price update and the checkout, and its
// technicians can no longer be removed.
TEST_F(ManageJobScreenTest, ActionRulesOfACompletedAndACollectedJob)
{
    serveStaff("st2", "Tess Tech");
    ManageJobServiceScreen *screen = open(jobJson("j2", 7,
                                                  {{"status", "completed"},
                                                   {"invoice", "inv-9"},
                                                   {"jobAssignedTo", {"st2"}},
                                                   {"estimatedDateOfCompletion", 1600000000000}}));
    // The due date lies far in the past, yet the card shows the status: it takes precedence over
    // an overdue count.
    EXPECT_EQ(text(screen, "jobDueCard"), "COMPLETED");
    EXPECT_NE(screen->findChild<QPushButton *>(QStringLiteral("viewInvoice")), nullptr);
    EXPECT_EQ(screen->findChild<QPushButton *>(QStringLiteral("updatePrice")), nullptr);
    EXPECT_EQ(screen->findChild<CheckoutCartButton *>(), nullptr);
    // The chip is filled once the staff lookup has answered, so its text has to be waited for.
    ASSERT_TRUE(waitUntil([&] { return !text(screen, "technicianChipText").isEmpty(); }));
    EXPECT_EQ(text(screen, "technicianChipText"), "TESS TECH (technician)");
    EXPECT_EQ(screen->findChild<QToolButton *>(QStringLiteral("removeTechnician")), nullptr);
    press<CancelJobButton>(screen);
    // Read directly after the click with no waiting, so the refusal must come from the screen's
    // own rule and not from a server.
    EXPECT_EQ(lastToast(), "COMPLETED job cannot be cancelled");
    press<AssignTechnicianButton>(screen);
    EXPECT_EQ(lastToast(), "Technician cannot be assigned for COMPLETED job");
    press<UpdateJobStatusButton>(screen);
    // Changing the status is the one action of the three that a completed job still allows.
    EXPECT_NE(shownDialog<QDialog>("changeJobStatusAlertDialog"), nullptr);
}

// Mirrors the completed job: here the status is locked, while cancelling and pricing stay open.
TEST_F(ManageJobScreenTest, ACollectedJobRefusesStatusButMayBeCancelledAndPriced)
{
    ManageJobServiceScreen *screen = open(jobJson("j3", 8, {{"status", "collected"}}));
    EXPECT_EQ(text(screen, "jobDueCard"), "COLLECTED");
    EXPECT_NE(screen->findChild<QPushButton *>(QStringLiteral("updatePrice")), nullptr);
    EXPECT_EQ(screen->findChild<QPushButton *>(QStringLiteral("viewInvoice")), nullptr);
    press<UpdateJobStatusButton>(screen);
    EXPECT_EQ(lastToast(), "status cannot be updated for COLLECTED job");
    press<CancelJobButton>(screen);
    EXPECT_NE(shownDialog<QDialog>("jobCancelAlertDialog"), nullptr);
}

TEST_F(ManageJobScreenTest, TheDialogsSendTheirBodies)
{
    // Two requests succeed and the cancellation is refused, so the test sees both how a dialog
    // closes and how it stays open.
    apiServer.on("PUT", "/jobs/status/j4", ScriptedReply::json(200, R"({"result":{}})"));
    apiServer.on("PUT", "/jobs/cancel/j4", ScriptedReply::json(422, R"({"result":"Job already invoiced"})"));
    apiServer.on("PUT", "/jobs/estimated-cost/j4", ScriptedReply::json(200, R"({"result":{}})"));
    ManageJobServiceScreen *screen = open(jobJson("j4", 9, {{"status", "inProgress"}}));

    press<UpdateJobStatusButton>(screen);
    auto *status = shownDialog<ChangeJobStatusAlertDialog>("changeJobStatusAlertDialog");
    ASSERT_NE(status, nullptr);
    // Nothing has been chosen yet, so the press must stop at the message without sending a
    // request; the count of 1 further down confirms it.
    status->pressOk();
    EXPECT_EQ(lastToast(), "Please select a status to updated !");
    // Index 1 is inProgress, which the job already has. The dialog sends the chosen status without
    // comparing it with the present one.
    status->statusBox()->setCurrentIndex(1);
    status->pressOk();
    ASSERT_TRUE(waitUntil([&] { return lastToast() == "Job Updated Successfully"; }));
    ASSERT_EQ(requestsTo("PUT", "/jobs/status/j4").size(), 1);
    // The body is compared as raw text, so the order of the keys counts as well as their values.
    EXPECT_EQ(requestsTo("PUT", "/jobs/status/j4").first().body,
              R"({"status":"inProgress","staff":"st1","terminal":"t1"})");
    EXPECT_TRUE(waitUntil([] { return shownDialog<QDialog>("changeJobStatusAlertDialog") == nullptr; }));

    press<CancelJobButton>(screen);
    auto *cancel = shownDialog<JobCancelAlertDialog>("jobCancelAlertDialog");
    ASSERT_NE(cancel, nullptr);
    cancel->pressSave();
    EXPECT_EQ(lastToast(), "Please provide cancellation reason");
    // Three blanks pass as a reason and are sent as typed: only an empty field is refused, and
    // nothing is trimmed.
    cancel->reasonField()->setPlainText(QStringLiteral("   "));
    cancel->pressSave();
    // A press while busy sends nothing more.
    cancel->pressSave();
    EXPECT_EQ(cancel->saveButton()->text(), "Cancelling Job...");
    ASSERT_TRUE(waitUntil([&] { return lastToast() == "Job already invoiced"; }));
    ASSERT_EQ(requestsTo("PUT", "/jobs/cancel/j4").size(), 1);
    EXPECT_EQ(requestsTo("PUT", "/jobs/cancel/j4").first().body,
              R"({"cancelReason":"   ","cancelledBy":"st1","terminal":"t1"})");
    // A refusal keeps the dialog and the reason.
    EXPECT_EQ(cancel->reasonField()->toPlainText(), "   ");
    EXPECT_EQ(cancel->saveButton()->text(), "Save && Cancel") << "the & is shown, not taken for a shortcut mark";
    // Closes the refused dialog by hand, since only a success closes it, before the next one is
    // opened.
    cancel->reject();

    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("updatePrice")), Qt::LeftButton);
    auto *estimate = shownDialog<UpdateEstimateCostAlertDialog>("updateEstimateCostAlertDialog");
    ASSERT_NE(estimate, nullptr);
    estimate->pressUpdate();
    EXPECT_EQ(lastToast(), "Please enter estimated cost");
    QTest::keyClicks(estimate->priceField(), QStringLiteral("0"));
    estimate->pressUpdate();
    EXPECT_EQ(lastToast(), "Estimated price should be greater than zero");
    // Both refusals were decided in the dialog, so no request may have gone out by now.
    EXPECT_TRUE(requestsTo("PUT", "/jobs/estimated-cost/j4").isEmpty());
    // Without clearing, the new keys would follow the "0" already there and give "0.5", and the
    // price without a leading zero would go untested.
    estimate->priceField()->clear();
    QTest::keyClicks(estimate->priceField(), QStringLiteral(".5"));
    // The field leaves the text as typed; it becomes the number 0.5 only in the request body.
    EXPECT_EQ(estimate->priceField()->text(), ".5");
    // The field keeps its label once a price is typed.
    const auto *caption = estimate->findChild<QLabel *>(QStringLiteral("estimatePriceLabel"));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), "Price");
    EXPECT_TRUE(caption->isVisible());
    saveScreenshot(estimate, QStringLiteral("services_estimate_dialog"));
    estimate->pressUpdate();
    ASSERT_TRUE(waitUntil([&] { return lastToast() == "Estimated Cost Updated Successfully"; }));
    EXPECT_EQ(requestsTo("PUT", "/jobs/estimated-cost/j4").first().body,
              R"({"estimatedCostForService":0.5,"staff":"st1","terminal":"t1"})");
}

TEST_F(ManageJobScreenTest, TheCancelDialogStaysOnATapOutsideAndAfterAnExceptionKeepsTheReason)
{
    // A reply that cannot be read raises in the request.
    apiServer.on("PUT", "/jobs/cancel/j4", ScriptedReply::json(200, "<html>"));
    ManageJobServiceScreen *screen = open(jobJson("j4", 9));
    press<CancelJobButton>(screen);
    auto *cancel = shownDialog<JobCancelAlertDialog>("jobCancelAlertDialog");
    ASSERT_NE(cancel, nullptr);
    // The reason field starts with its message icon.
    const auto *icon = cancel->findChild<QLabel *>(QStringLiteral("cancelReasonIcon"));
    ASSERT_NE(icon, nullptr);
    // The icons are compared pixel by pixel, so the size and the grey must match as well as the
    // symbol.
    EXPECT_EQ(icon->pixmap().toImage(), jobIcon(JobIcon::message, QColor(0x75, 0x75, 0x75)).pixmap(22, 22).toImage());
    QTest::keyClicks(cancel->reasonField(), QStringLiteral("Customer changed mind"));
    saveScreenshot(cancel, QStringLiteral("services_cancel_dialog"));

    // A tap on the screen beside the dialog leaves it open with what was typed.
    QTest::mouseClick(screen->window(), Qt::LeftButton, {}, QPoint(5, screen->window()->height() - 5));
    QApplication::processEvents();
    EXPECT_EQ(shownDialog<JobCancelAlertDialog>("jobCancelAlertDialog"), cancel);

    // Drops earlier toasts, so that the count of one below belongs to the failed request alone.
    toasts.clear();
    cancel->pressSave();
    EXPECT_TRUE(cancel->isBusy());
    // The busy state has to end on the error path too. If it did not, the button would ignore
    // every further press and the dialog could not be used again.
    ASSERT_TRUE(waitUntil([&] { return !cancel->isBusy(); }));
    ASSERT_EQ(requestsTo("PUT", "/jobs/cancel/j4").size(), 1);
    EXPECT_EQ(toasts.messages().size(), 1);
    // The wording of the error is left open. What is fixed is that the user gets exactly one
    // message, that it is not empty and that it does not claim success.
    EXPECT_FALSE(lastToast().isEmpty());
    EXPECT_NE(lastToast(), "Job Cancelled Successfully");
    EXPECT_EQ(shownDialog<JobCancelAlertDialog>("jobCancelAlertDialog"), cancel);
    EXPECT_EQ(cancel->reasonField()->toPlainText(), "Customer changed mind");
    EXPECT_EQ(cancel->saveButton()->text(), "Save && Cancel");
    // Not busy any more: a second try is sent.
    cancel->pressSave();
    ASSERT_TRUE(waitUntil([&] { return requestsTo("PUT", "/jobs/cancel/j4").size() == 2; }));
}

// The upload succeeds and only the post fails, so the failure comes at the last step, when the
// picture has already been sent.
TEST_F(ManageJobScreenTest, AFailedPostKeepsTheCommentAndPictureAndIsNotLeftPosting)
{
    dedicatedServer.on("POST", "/staffs/upload-image",
                       ScriptedReply::json(200, R"({"result":"https://cdn.example/timeline/t2.jpg"})"));
    // The status says success but the body is not JSON, so the error arises while reading the
    // reply and not from the status code.
    apiServer.on("POST", "/jobs/timeline/j11", ScriptedReply::json(200, "<html>"));
    ManageJobServiceScreen *screen = open(jobJson("j11", 16));
    JobTimelineComponentServiceScreen *timeline = screen->timeline();
    nextPick = ImageFile{QStringLiteral("/tmp/t2.png"), QStringLiteral("t2.png"), samplePictureBytes()};
    QTest::mouseClick(timeline->findChild<QToolButton *>(QStringLiteral("timelineCamera")), Qt::LeftButton);
    // The picture is set after the click has returned, so the post must wait for it; otherwise the
    // entry would go out without one.
    ASSERT_TRUE(waitUntil([&] { return timeline->pickedPicture().has_value(); }));
    QTest::keyClicks(timeline->commentField(), QStringLiteral("Waiting for part"));
    toasts.clear();
    timeline->post();
    EXPECT_TRUE(timeline->isPosting());
    // Waits for the end of the attempt, whichever way it went; the checks below then tell that it
    // failed.
    ASSERT_TRUE(waitUntil([&] { return !timeline->isPosting(); }));
    ASSERT_EQ(requestsTo("POST", "/jobs/timeline/j11").size(), 1);
    EXPECT_EQ(toasts.messages().size(), 1);
    EXPECT_NE(lastToast(), "Log Posted Successfully");
    EXPECT_FALSE(lastToast().isEmpty());
    EXPECT_EQ(timeline->postButton()->text(), "Post");
    // The inputs are emptied only after a success, so a failed entry can be posted again as it
    // stands.
    EXPECT_EQ(timeline->commentField()->text(), "Waiting for part");
    EXPECT_TRUE(timeline->pickedPicture().has_value());
    // Posting again sends again.
    timeline->post();
    ASSERT_TRUE(waitUntil([&] { return requestsTo("POST", "/jobs/timeline/j11").size() == 2; }));
}

TEST_F(ManageJobScreenTest, AssignsAndRemovesTechnicians)
{
    serveStaff("st2", "Tess Tech");
    // The staff search is answered with one technician, whatever is asked for.
    apiServer.on(
        "GET", "/staffs",
        ScriptedReply::json(200, resultOf(Json{{"staffs", Json::array({staffJson("st3", "Rob Fixer", "technician")})},
                                               {"page", 0},
                                               {"itemsPerPage", 10}})));
    apiServer.on("PUT", "/jobs/assign/st3/j5", ScriptedReply::json(200, R"({"result":{}})"));
    // Removing is refused while assigning works, so the test covers one success and one refusal.
    apiServer.on("PUT", "/jobs/assign/remove/st2/j5", ScriptedReply::json(422, R"({"result":"Not assigned"})"));
    ManageJobServiceScreen *screen = open(jobJson("j5", 10, {{"jobAssignedTo", {"st2"}}}));
    press<AssignTechnicianButton>(screen);
    QDialog *picker = nullptr;
    // The dialog's pointer is assigned inside the condition, so the wait both detects the picker
    // and fetches it.
    ASSERT_TRUE(waitUntil([&] { return (picker = shownDialog<QDialog>("jobStaffSearchAlertDialog")) != nullptr; }));
    // The rows appear only after something has been typed, which is why a letter is entered before
    // they are waited for.
    QTest::keyClicks(picker->findChild<QLineEdit *>(), QStringLiteral("R"));
    ASSERT_TRUE(waitUntil([&] { return !picker->findChildren<PickerRow *>().isEmpty(); }));
    QTest::mouseClick(picker->findChildren<PickerRow *>().first(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return lastToast() == "Staff assigned to current job !"; }));
    EXPECT_EQ(requestsTo("PUT", "/jobs/assign/st3/j5").first().body, R"({"staff":"st1","terminal":"t1"})");

    QToolButton *remove = nullptr;
    // The job's document is not written in this test, so the screen still shows the opener's
    // technician. The button found is therefore that of st2, not of st3 who was just assigned, and
    // the request below names st2.
    ASSERT_TRUE(
        waitUntil([&] { return (remove = screen->findChild<QToolButton *>(QStringLiteral("removeTechnician"))); }));
    QTest::mouseClick(remove, Qt::LeftButton);
    QDialog *confirm = shownDialog<QDialog>("removeTechnicianDialog");
    ASSERT_NE(confirm, nullptr);
    // The removal is only sent after a confirmation, whose button is recognised by the word "Yes"
    // in its text.
    for (QPushButton *button : confirm->findChildren<QPushButton *>()) {
        if (button->text().contains(QStringLiteral("Yes")))
            QTest::mouseClick(button, Qt::LeftButton);
    }
    ASSERT_TRUE(waitUntil([&] { return lastToast() == "Not assigned"; }));
    EXPECT_EQ(requestsTo("PUT", "/jobs/assign/remove/st2/j5").first().body, R"({"staff":"st1","terminal":"t1"})");
}

// Runs three jobs in turn: one without a technician, one whose cart is not found and one that
// succeeds. Each screen is closed before the next is opened, so the lookups meet only the current
// one.
TEST_F(ManageJobScreenTest, CheckoutNeedsATechnicianThenOpensTheSalesScreenOnTheJobCart)
{
    ManageJobServiceScreen *screen = open(jobJson("j6", 11));
    press<CheckoutCartButton>(screen);
    ASSERT_TRUE(waitUntil([&] { return lastToast() == "Assign atleast one staff to job before checking out !"; }));
    EXPECT_TRUE(requestsTo("GET", "/jobs/cart/j6").isEmpty());
    Navigator::closeScreen(screen);

    // A complete cart from the test data, given an id of its own so that it can be recognised in
    // the bloc later.
    QFile file(testDataDir() + QStringLiteral("/model/cart_sales.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    Json cart = Json::parse(file.readAll().toStdString());
    cart["_id"] = "cart-j7";
    apiServer.on("GET", "/jobs/cart/j7", ScriptedReply::json(200, resultOf(cart)));
    apiServer.on("GET", "/jobs/cart/j8", ScriptedReply::json(404, R"({"result":"Cart not found"})"));
    serveStaff("st2", "Tess Tech");
    screen = open(jobJson("j8", 13, {{"jobAssignedTo", {"st2"}}}));
    press<CheckoutCartButton>(screen);
    ASSERT_TRUE(waitUntil([&] { return lastToast() == "Cart not found"; }));
    // A failed checkout must release the button again, just as a finished one does.
    ASSERT_TRUE(waitUntil([&] { return !screen->detail()->isCheckingOut(); }));
    Navigator::closeScreen(screen);

    screen = open(jobJson("j7", 12, {{"jobAssignedTo", {"st2"}}}));
    press<CheckoutCartButton>(screen);
    SalesHomeScreen *sales = nullptr;
    // The sales screen is whatever page lies on top of the router's view. While the job screen is
    // still on top the cast gives null, and the wait goes on.
    ASSERT_TRUE(waitUntil([&] {
        const auto &pages = router->view()->pages();
        sales = pages.isEmpty() ? nullptr : qobject_cast<SalesHomeScreen *>(pages.last().widget.data());
        return sales != nullptr;
    }));
    EXPECT_EQ(sales->cartType(), CartType::job);
    // The job screen stays in its checking-out state for as long as the sales screen is open, not
    // just until the cart has been loaded.
    EXPECT_TRUE(screen->detail()->isCheckingOut());
    const CartModel &jobCart = cartBloc->currentCart(CartType::job);
    // The cart fetched from the server is now the bloc's job cart, which is the one a sales screen
    // of type job works on.
    EXPECT_EQ(jobCart.id, "cart-j7");
    EXPECT_EQ(jobCart.terminal, "t1");
    EXPECT_EQ(jobCart.staff, "st1");
    EXPECT_TRUE(jobCart.couponCodes.isEmpty());
    Navigator::closeScreen(sales);
    // Closing the sales screen is what ends the checkout, so the button can be used again
    // afterwards.
    EXPECT_TRUE(waitUntil([&] { return !screen->detail()->isCheckingOut(); }));
}

// The second check shows that the action buttons were made at all, so the missing checkout button
// is down to the flag.
TEST_F(ManageJobScreenTest, CheckoutIsHiddenWhereTheOpenerDoesNotAllowIt)
{
    ManageJobServiceScreen *screen = open(jobJson("j9", 14), false);
    EXPECT_EQ(screen->findChild<CheckoutCartButton *>(), nullptr);
    EXPECT_NE(screen->findChild<CancelJobButton *>(), nullptr);
}

// Builds an entry that the timeline would show; the changes are written over it, so a test states
// only what sets its entry apart.
Json timelineEntry(const QString &job, qint64 createdOn, const QString &comment, const Json &changes = Json::object())
{
    Json entry = {{"job", job.toStdString()},
                  {"deleted", false},
                  {"blocked", false},
                  {"createdOn", createdOn},
                  {"comment", comment.toStdString()},
                  {"staff", "st2"},
                  {"image", nullptr},
                  {"type", "comment"},
                  {"terminal", "t1"}};
    // Existing keys are replaced and new ones added, so an override such as deleted: true wins
    // over the default above.
    for (auto it = changes.begin(); it != changes.end(); ++it)
        entry[it.key()] = it.value();
    return entry;
}

TEST_F(ManageJobScreenTest, TheTimelineListsLiveEntriesNewestFirstAndPostsOnce)
{
    serveStaff("st2", "Tess Tech");
    dedicatedServer.on("POST", "/staffs/upload-image",
                       ScriptedReply::json(200, R"({"result":"https://cdn.example/timeline/t1.jpg"})"));
    ScriptedReply posted = ScriptedReply::json(200, R"({"result":{}})");
    // Holds the answer back so that the second press falls while the first post is still under
    // way.
    posted.delay = std::chrono::milliseconds(200);
    apiServer.on("POST", "/jobs/timeline/j10", posted);
    const Json job = jobJson("j10", 15);
    writeJob(job);
    ManageJobServiceScreen *screen = open(job);
    JobTimelineComponentServiceScreen *timeline = screen->timeline();
    // The empty state shows that the timeline has had its first answer. Entries written after that
    // have to arrive as live updates.
    ASSERT_TRUE(waitUntil([&] { return timeline->stateText() == "Empty Timeline"; }));

    // Each entry is 60,000 ms newer than the one before. The three that must not appear, one
    // deleted, one blocked and one of another job, are the newest, so any that slipped through
    // would head the list.
    write(QStringLiteral("JobTimeline/e1"), timelineEntry("j10", 1765800000000, "Booked in"));
    write(QStringLiteral("JobTimeline/e2"), timelineEntry("j10", 1765800060000, "Screen ordered"));
    write(QStringLiteral("JobTimeline/e3"), timelineEntry("j10", 1765800120000, "Removed", {{"deleted", true}}));
    write(QStringLiteral("JobTimeline/e4"), timelineEntry("j10", 1765800180000, "Hidden", {{"blocked", true}}));
    write(QStringLiteral("JobTimeline/e5"), timelineEntry("j99", 1765800240000, "Other job"));
    ASSERT_TRUE(waitUntil([&] { return timeline->shownComments().size() == 2; }));
    EXPECT_EQ(timeline->shownComments(), (QStringList{"Screen ordered", "Booked in"}));
    // An entry holds only the id of its author. The name comes from a staff lookup, so it may
    // appear later than the comment.
    ASSERT_TRUE(waitUntil([&] {
        const auto *author = timeline->findChild<QLabel *>(QStringLiteral("timelineAuthor"));
        return author && author->text().startsWith(QStringLiteral("TESS TECH on "));
    }));
    saveScreenshot(screen, QStringLiteral("services_job_screen_timeline"));

    // With neither a comment nor a picture the post is refused on the spot, and the single request
    // counted at the end shows that nothing was sent.
    timeline->post();
    EXPECT_EQ(lastToast(), "Please provide some input.");
    nextPick = ImageFile{QStringLiteral("/tmp/t1.png"), QStringLiteral("t1.png"), samplePictureBytes()};
    QTest::mouseClick(timeline->findChild<QToolButton *>(QStringLiteral("timelineCamera")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return timeline->pickedPicture().has_value(); }));
    QTest::keyClicks(timeline->commentField(), QStringLiteral("Part fitted"));
    timeline->post();
    // The second call comes while the first is still posting and must do nothing.
    timeline->post();
    EXPECT_EQ(timeline->postButton()->text(), "Posting...");
    ASSERT_TRUE(waitUntil([&] { return lastToast() == "Log Posted Successfully"; }));
    // Leaves time for a second request to arrive before they are counted, as the toast appears
    // after the first.
    waitUntil([] { return false; }, std::chrono::milliseconds(300));
    ASSERT_EQ(requestsTo("POST", "/jobs/timeline/j10").size(), 1);
    // The image is the address given by the upload, and the staff is st1, who posts the entry, not
    // the technician st2 of the earlier ones.
    EXPECT_EQ(
        requestsTo("POST", "/jobs/timeline/j10").first().body,
        R"({"type":"comment","comment":"Part fitted","image":"https://cdn.example/timeline/t1.jpg","staff":"st1","terminal":"t1"})");
    // Success empties both inputs, so that the next post does not send the same comment and
    // picture again.
    EXPECT_TRUE(timeline->commentField()->text().isEmpty());
    EXPECT_FALSE(timeline->pickedPicture().has_value());
}

} // namespace
} // namespace pos::test::services
