// The job intake screen: the field rules, the body posted after the photo's upload, refusals, and the job-created
// dialog's quote, label and close.

#include "services_fixture.h"

#include "provider/authentication.h"
#include "route/navigator.h"
#include "screen/services/create_job/add_job_screen.h"
#include "support/recording_url_opener.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "support/storage_uploads.h"
#include "util/input_validators/job_input_validator.h"
#include "widget/busy_indicator.h"
#include "widget/controls/wheel_focus_guard.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

namespace pos::test::services {
namespace {

// Each row pairs one rule with one input and the exact message it must give, where nullopt means
// the input is accepted. The name rule treats an absent value and an empty one alike, and counts
// characters without trimming, so two spaces pass as a name of length 2.
TEST(JobInputValidatorTest, FieldRules)
{
    struct Case
    {
        // A plain function pointer, so every rule in the table must share this signature and be
        // callable without an object. A rule that needs more than the text cannot be listed here.
        std::optional<QString> (*rule)(const std::optional<QString> &);
        std::optional<QString> text;
        std::optional<QString> message;
    };
    const QString minimum = QStringLiteral("Minimum characters should be 2");
    const QString zero = QStringLiteral("Estimated price should be greater than zero");
    // The rows sit on the edges of the rules. One character fails and two pass; "0" and "0.0" both
    // fail while "0.5" passes, so the price is compared as a number with zero excluded, and a
    // leading plus sign is accepted. The serial number may be left blank, which makes it the
    // optional field of the form.
    const Case cases[] = {
        {&JobInputValidator::nameValidator, std::nullopt, QStringLiteral("Please enter job name")},
        {&JobInputValidator::nameValidator, QString(), QStringLiteral("Please enter job name")},
        {&JobInputValidator::nameValidator, QStringLiteral("A"), minimum},
        {&JobInputValidator::nameValidator, QStringLiteral("AB"), std::nullopt},
        {&JobInputValidator::nameValidator, QStringLiteral("  "), std::nullopt},
        {&JobInputValidator::imeiORsnValidator, QString(), std::nullopt},
        {&JobInputValidator::estimatedPrice, QString(), QStringLiteral("Please enter estimated cost")},
        {&JobInputValidator::estimatedPrice, QStringLiteral("0"), zero},
        {&JobInputValidator::estimatedPrice, QStringLiteral("0.0"), zero},
        {&JobInputValidator::estimatedPrice, QStringLiteral("0.5"), std::nullopt},
        {&JobInputValidator::estimatedPrice, QStringLiteral("+2"), std::nullopt},
        {&JobInputValidator::estimatedCompletionDate, QString(),
         QStringLiteral("Please select estimated completion date")},
        {&JobInputValidator::estimatedCompletionTime, std::nullopt,
         QStringLiteral("Please select estimated completion time")},
        {&JobInputValidator::estimatedCompletionTime, QStringLiteral("2:30 PM"), std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.rule(c.text), c.message) << (c.text ? c.text->toStdString() : "<none>");
}

// Holds the steps the tests share: open the screen, fill it, press Create and script the server's
// answer. Tests must script the replies before pressing Create, because the request goes out from
// that press.
class AddJobScreenTest : public ServicesTest
{
protected:
    // Opens the intake screen over the host page, as the customer's Repairs screen does.
    AddJobScreen *open()
    {
        auto *screen = new AddJobScreen(store, staff, terminal, customer, context());
        QPointer<AddJobScreen> opened(screen);
        // A fresh slot for each opening. The outer optional tells whether the screen has closed at
        // all, and the QVariant inside tells what it closed with: true after a job was created, an
        // invalid value when the user closed it.
        closed = std::make_shared<std::optional<QVariant>>();
        // The widgets and the slot are passed as parameters, not captured. Parameters are copied
        // into the coroutine's frame, while captures would live in this temporary lambda and be
        // gone when the coroutine resumes after the screen closes. The shared pointer keeps the
        // slot alive for that late write.
        [](QWidget *over, QWidget *page, std::shared_ptr<std::optional<QVariant>> result) -> QCoro::Task<void> {
            *result = co_await Navigator::openScreen(over, page);
        }(host(), screen, closed);
        // Lets the pending show and layout events run, so that clicks and keys reach a screen that
        // is already in place.
        QApplication::processEvents();
        return screen;
    }

    // Gives every required field a value the rules accept, so a test that calls this can go
    // straight to Create. The photo, the serial number and the boxes are left as they are.
    void fill(AddJobScreen &screen, const QString &deposit = QStringLiteral("0"))
    {
        QTest::keyClicks(field(screen, "jobName"), QStringLiteral("Cracked screen"));
        // Typed keys are added to the text already in the field, so a prefilled amount would be
        // joined to the new one. Clearing first makes the field hold exactly the deposit passed
        // in.
        field(screen, "jobDeposit")->clear();
        QTest::keyClicks(field(screen, "jobDeposit"), deposit);
        QTest::keyClicks(field(screen, "jobEstimatedCost"), QStringLiteral("79.5"));
        // The date and the time are set through the screen's own methods, so no picker dialog has
        // to be driven here.
        screen.chooseDate(QDate(2026, 3, 29));
        screen.chooseTime(QTime(14, 30));
    }

    // Callers use the result without a check, so the name must be the object name of a line edit
    // on the screen.
    static QLineEdit *field(AddJobScreen &screen, const char *name)
    {
        return screen.findChild<QLineEdit *>(QString::fromLatin1(name));
    }
    // Reads the message under a field, found by the field's name plus "Error": "jobName" looks up
    // "jobNameError". A hidden label and an absent one both read as an empty text, so stale
    // wording left in a hidden label does not count as a message.
    static QString message(AddJobScreen &screen, const char *name)
    {
        const auto *label = screen.findChild<QLabel *>(QString::fromLatin1(name) + QStringLiteral("Error"));
        // isHidden looks only at the label's own state. isVisible would also be false when a
        // parent is not on show, which would hide a real message from the test.
        return label && !label->isHidden() ? label->text() : QString();
    }
    // Presses the button as a user would, so a disabled button would not fire and the screen's own
    // handling of a press is part of what is tested.
    static void create(AddJobScreen &screen)
    {
        QTest::mouseClick(screen.findChild<QPushButton *>(QStringLiteral("createJobButton")), Qt::LeftButton);
    }
    // Scripts the answer to the job's post. Status 200 sends the posted job back with an id and a
    // number; any other status sends a refusal whose result text is what the screen is expected to
    // show.
    void answerJobs(int status = 200)
    {
        apiServer.on("POST", "/jobs", [this, status](const RecordedRequest &request) {
            // Notes how many requests the upload server had seen at the moment the job arrived.
            // Counting after both had finished would show that an upload happened, but not that it
            // came before the post.
            uploadsAtPost = int(dedicatedServer.requests().size());
            if (status != 200)
                return ScriptedReply::json(status, R"({"result":"Customer is blocked"})");
            // The reply is built from the posted body, so what was typed into the form reaches the
            // dialog and the printed label. The job number replaces the null that the screen
            // posts.
            Json job = Json::parse(request.body.toStdString());
            job["_id"] = "j-new";
            job["jobId"] = 1042;
            return ScriptedReply::json(200, resultOf(job));
        });
    }
    // Minus one means that no job has been posted yet, which keeps it apart from 0, a job posted
    // with no upload before it.
    int uploadsAtPost = -1;
    std::shared_ptr<std::optional<QVariant>> closed;
};

// The dialog is a top-level window and outlives the intake screen, so it is looked for among the
// application's windows and not below the screen. Only a visible one counts, which makes null the
// sign that it has closed.
QDialog *jobCreatedDialog()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("jobCreatedAlertDialog") && widget->isVisible())
            return qobject_cast<QDialog *>(widget);
    }
    return nullptr;
}

// Matches on part of the text and returns the first hit, or null. The text passed must therefore
// occur in one button only, as "Print Quote" and "Print Label" do.
QPushButton *dialogButton(QDialog *dialog, const QString &text)
{
    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
        if (button->text().contains(text))
            return button;
    }
    return nullptr;
}

// Pressing Create on an untouched form must report all the failing fields in one go, not stop at
// the first.
TEST_F(AddJobScreenTest, CreateWithNothingShowsEveryMessageAndSendsNothing)
{
    AddJobScreen *screen = open();
    create(*screen);
    QApplication::processEvents();
    EXPECT_EQ(message(*screen, "jobName"), "Please enter job name");
    EXPECT_EQ(message(*screen, "jobEstimatedCost"), "Please enter estimated cost");
    EXPECT_EQ(message(*screen, "jobDate"), "Please select estimated completion date");
    EXPECT_EQ(message(*screen, "jobTime"), "Please select estimated completion time");
    EXPECT_EQ(message(*screen, "jobImei"), "");
    // The condition is never true, so this is a plain pause of 100 ms. Without it the checks below
    // could pass simply because a wrongly sent request had not arrived yet.
    waitUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_TRUE(requestsTo("POST", "/jobs").isEmpty());
    // The photo goes to a different server from the job, so both have to be checked before saying
    // that nothing was sent.
    EXPECT_TRUE(dedicatedServer.requests().isEmpty());
    EXPECT_FALSE(screen->isCreating());
}

// Create is never pressed here: the rules run on each edit, so the message appears at "A" and goes
// away again as soon as the text is "AB".
TEST_F(AddJobScreenTest, FieldMessagesFollowEditing)
{
    AddJobScreen *screen = open();
    QTest::keyClicks(field(*screen, "jobName"), QStringLiteral("A"));
    EXPECT_EQ(message(*screen, "jobName"), "Minimum characters should be 2");
    QTest::keyClicks(field(*screen, "jobName"), QStringLiteral("B"));
    EXPECT_EQ(message(*screen, "jobName"), "");
    // The amount filter keeps letters out; "0" is refused by the rule.
    QTest::keyClicks(field(*screen, "jobEstimatedCost"), QStringLiteral("x0"));
    // Typing "x0" leaves only "0", which shows that the letter was dropped on entry and that the
    // message below comes from the price rule.
    EXPECT_EQ(field(*screen, "jobEstimatedCost")->text(), "0");
    EXPECT_EQ(message(*screen, "jobEstimatedCost"), "Estimated price should be greater than zero");
}

TEST_F(AddJobScreenTest, UploadsThePhotoThenPostsExactlyTheJobsKeys)
{
    // The due time asserted below depends on the local time zone, so the zone is fixed before the
    // screen works out any date.
    setEnvironment("TZ", "Europe/London");
    dedicatedServer.on("POST", "/staffs/upload-image",
                       ScriptedReply::json(200, R"({"result":"https://cdn.example/jobs/p1.jpg"})"));
    answerJobs();
    AddJobScreen *screen = open();
    // Sets the file that the next press of the photo button will yield, so it has to be in place
    // before the click. An empty value stands for a cancelled pick.
    nextPick = ImageFile{QStringLiteral("/tmp/p1.png"), QStringLiteral("p1.png"), samplePictureBytes()};
    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("photoButton")), Qt::LeftButton);
    // The picture arrives after the click has returned. Creating before it is there would post a
    // job without an image.
    ASSERT_TRUE(waitUntil([&] { return screen->photo().has_value(); }));
    EXPECT_EQ(screen->findChild<QPushButton *>(QStringLiteral("photoButton"))->text(), "Change");
    // Leaves the deposit blank on purpose; the body must then carry the number 0 and not null.
    fill(*screen, QString());
    // Index 1 in the three boxes is what the body must later carry as inProgress, labour and
    // serviceCenter. Reordering the choices of a box breaks those checks.
    screen->findChild<QComboBox *>(QStringLiteral("jobStatus"))->setCurrentIndex(1);
    screen->findChild<QComboBox *>(QStringLiteral("jobType"))->setCurrentIndex(1);
    screen->findChild<QComboBox *>(QStringLiteral("jobLocation"))->setCurrentIndex(1);
    // The form needs scrolling at a height of 720, so the view is made taller for the screenshot.
    router->view()->resize(1280, 1500);
    QApplication::processEvents();
    saveScreenshot(screen, QStringLiteral("services_add_job_screen"));
    // Taken before the press, to give a lower bound for the creation time that the screen stamps
    // on the job.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    create(*screen);
    // Has to be an ASSERT, since the next line reads the value and there is none while the screen
    // is still open.
    ASSERT_TRUE(waitUntil([&] { return closed->has_value(); }));
    EXPECT_EQ(closed->value().toBool(), true);

    ASSERT_EQ(dedicatedServer.requests().size(), 1);
    const QList<RecordedRequest> posts = requestsTo("POST", "/jobs");
    ASSERT_EQ(posts.size(), 1);
    // The upload came first.
    EXPECT_EQ(uploadsAtPost, 1);
    const Json body = bodyOf(posts.first());
    // The keys are compared as a sequence, so adding, dropping, renaming or moving one fails the
    // test. The expected list is not alphabetical, which means Json must keep the order in which
    // keys were written.
    std::vector<std::string> keys;
    for (auto it = body.begin(); it != body.end(); ++it)
        keys.push_back(it.key());
    const std::vector<std::string> expected = {"deleted",
                                               "blocked",
                                               "archive",
                                               "draft",
                                               "synced",
                                               "job",
                                               "serialNumber",
                                               "estimatedDateOfCompletion",
                                               "estimatedCostForService",
                                               "advance",
                                               "location",
                                               "type",
                                               "status",
                                               "image",
                                               "jobCreatedBy",
                                               "terminal",
                                               "customer",
                                               "serverTimestamp",
                                               "createdOn",
                                               "updatedOn",
                                               "createdBy",
                                               "syncedOn",
                                               "env",
                                               "cartPath",
                                               "store",
                                               "createdAt",
                                               "updatedAt",
                                               "jobId",
                                               "invoice",
                                               "jobAssignedTo",
                                               "advancePaymentMethod",
                                               "jobCreatedByData"};
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(body["job"], "Cracked screen");
    EXPECT_EQ(body["serialNumber"], "");
    EXPECT_EQ(body["advance"], 0);
    // The payment method was never touched, so Cash is the choice the form starts with.
    EXPECT_EQ(body["advancePaymentMethod"], "Cash");
    EXPECT_EQ(body["estimatedCostForService"], 79.5);
    EXPECT_EQ(body["status"], "inProgress");
    EXPECT_EQ(body["type"], "labour");
    EXPECT_EQ(body["location"], "serviceCenter");
    // The address comes from the upload's reply, not from the picked file's local path, which is
    // why the post cannot start until the upload has answered.
    EXPECT_EQ(body["image"], "https://cdn.example/jobs/p1.jpg");
    EXPECT_EQ(body["jobCreatedBy"], "st1");
    EXPECT_EQ(body["terminal"], "t1");
    EXPECT_EQ(body["customer"], "c1");
    // These keys are sent with a null value, not left out; the key list above counts them too.
    EXPECT_TRUE(body["store"].is_null());
    EXPECT_TRUE(body["jobId"].is_null());
    EXPECT_TRUE(body["jobCreatedByData"].is_null());
    EXPECT_TRUE(body["serverTimestamp"].is_null());
    // 29 March 2026 is the day the clocks go forward in London: local midnight is 00:00 GMT, 14:30 is BST.
    const qint64 due = QDateTime(QDate(2026, 3, 29), QTime(0, 0)).toMSecsSinceEpoch() + (14 * 3600 + 30 * 60) * 1000LL;
    EXPECT_EQ(body["estimatedDateOfCompletion"].get<qint64>(), due);
    EXPECT_GE(body["createdOn"].get<qint64>(), before);
    // The screen has already closed by now, so the dialog must stand on its own.
    ASSERT_TRUE(waitUntil([] { return jobCreatedDialog() != nullptr; }));
}

// The upload is the first step of creating, and its failure ends the attempt: the job is not
// posted without the picture the user chose.
TEST_F(AddJobScreenTest, ARefusedUploadPostsNothing)
{
    dedicatedServer.on("POST", "/staffs/upload-image", ScriptedReply::json(422, R"({"result":"Image too large"})"));
    answerJobs();
    AddJobScreen *screen = open();
    nextPick = ImageFile{QStringLiteral("/tmp/p1.png"), QStringLiteral("p1.png"), samplePictureBytes()};
    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("photoButton")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return screen->photo().has_value(); }));
    fill(*screen);
    create(*screen);
    // Both parts are needed. The toast shows that the refusal was reported, and isCreating being
    // false shows that the screen has finished and would have posted by now if it was going to.
    ASSERT_TRUE(waitUntil([&] { return !screen->isCreating() && !toasts.messages().isEmpty(); }));
    EXPECT_TRUE(requestsTo("POST", "/jobs").isEmpty());
    // What was typed is still there after the failure, so the user can try again without filling
    // in the form a second time.
    EXPECT_EQ(field(*screen, "jobName")->text(), "Cracked screen");
    // Picking again and cancelling leaves no photo.
    nextPick.reset();
    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("photoButton")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !screen->photo().has_value(); }));
    // The button's text follows the photo: "Change" while there is one, "Select" once it is gone.
    EXPECT_EQ(screen->findChild<QPushButton *>(QStringLiteral("photoButton"))->text(), "Select");
}

// A refusal must put the screen back to where Create can be pressed again: button text restored,
// animation hidden, screen still open and the fields untouched.
TEST_F(AddJobScreenTest, ARefusedJobIsToastedAndCanBeSentAgain)
{
    answerJobs(422);
    AddJobScreen *screen = open();
    fill(*screen);
    create(*screen);
    ASSERT_TRUE(waitUntil([&] { return !screen->isCreating() && !toasts.messages().isEmpty(); }));
    EXPECT_EQ(lastToast(), "Customer is blocked");
    EXPECT_EQ(screen->findChild<QPushButton *>(QStringLiteral("createJobButton"))->text(), "Create Job");
    EXPECT_FALSE(screen->findChild<BusyIndicator *>(QStringLiteral("createJobBusy"))->isVisible());
    // Only a created job or the user closes the screen; a refusal leaves it open.
    EXPECT_FALSE(closed->has_value());
    create(*screen);
    // The refused request stays in the record, so the second attempt brings the count to 2. The
    // form is not filled again in between.
    ASSERT_TRUE(waitUntil([&] { return requestsTo("POST", "/jobs").size() == 2; }));
    // No photo: no upload, and the image is null.
    EXPECT_TRUE(dedicatedServer.requests().isEmpty());
    EXPECT_TRUE(bodyOf(requestsTo("POST", "/jobs").last())["image"].is_null());
}

TEST_F(AddJobScreenTest, TheDialogPrintsTheQuoteWithOneDrawerKickAndClosingEndsTheCustomer)
{
    answerJobs();
    AddJobScreen *screen = open();
    // The form starts on Cash, so this is a cash deposit of 20, which is the case where the drawer
    // opens.
    fill(*screen, QStringLiteral("20"));
    create(*screen);
    ASSERT_TRUE(waitUntil([] { return jobCreatedDialog() != nullptr; }));
    QDialog *dialog = jobCreatedDialog();
    EXPECT_TRUE(dialog->findChildren<QLabel *>().size() > 0);
    // Each print makes its own connection to the printer, so connections 0, 1 and 2 below are the
    // first quote, the second quote and the label. Waiting after every press keeps them in that
    // order.
    QTest::mouseClick(dialogButton(dialog, QStringLiteral("Print Quote")), Qt::LeftButton);
    ASSERT_TRUE(printer.waitForConnections(1));
    QTest::mouseClick(dialogButton(dialog, QStringLiteral("Print Quote")), Qt::LeftButton);
    ASSERT_TRUE(printer.waitForConnections(2));
    // ESC p, the start of the ESC/POS drawer pulse command. Only these two bytes are matched, so
    // the pin and the pulse times are left out of the test. The length is given so that the array
    // holds exactly the two bytes.
    const QByteArray kick = QByteArray("\x1b\x70", 2);
    EXPECT_TRUE(printer.connections()[0].contains("THIS IS ONLY A QUOTE"));
    EXPECT_TRUE(printer.connections()[0].contains(kick));
    // A second quote is a reprint: no drawer.
    EXPECT_FALSE(printer.connections()[1].contains(kick));
    QTest::mouseClick(dialogButton(dialog, QStringLiteral("Print Label")), Qt::LeftButton);
    ASSERT_TRUE(printer.waitForConnections(3));
    // The text was typed into the form and came back in the scripted reply, so the label is
    // printed from the created job.
    EXPECT_TRUE(printer.connections()[2].contains("Cracked screen"));

    // Checked first so that the customer's absence afterwards is a change made by closing the
    // dialog, and not how the session began.
    ASSERT_TRUE(session->customer().has_value());
    QTest::mouseClick(dialogButton(dialog, QStringLiteral("Cancel")), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return !session->customer().has_value(); }));
    EXPECT_EQ(jobCreatedDialog(), nullptr);
}

TEST_F(AddJobScreenTest, TheWheelScrollsTheFormOverTheDepositTypeUntilTheTypeHasFocus)
{
    // Lives until the end of the test, so it covers both wheel turns below.
    WheelFocusGuard wheelGuard;
    AddJobScreen *screen = open();
    auto *type = screen->findChild<QComboBox *>(QStringLiteral("jobPaymentMethod"));
    auto *area = screen->findChild<QScrollArea *>();
    ASSERT_TRUE(type && area);
    // Brings the box into view before the scroll position is noted, so that any later change comes
    // from the wheel and not from this call.
    area->ensureWidgetVisible(type);
    QApplication::processEvents();
    const QString before = type->currentText();
    const int scrolled = area->verticalScrollBar()->value();
    // With nothing to scroll the position could not change, and the check further down would say
    // nothing about the wheel.
    ASSERT_GT(area->verticalScrollBar()->maximum(), 0) << "the form scrolls at 1280 x 720";
    // One notch downwards: 120 units of angle are a usual wheel step, and the minus sign turns it
    // towards the user. The event is sent to the box itself, so the form can only scroll if the
    // event is passed on from there.
    const auto wheelDown = [type] {
        const QPointF at = QPointF(type->rect().center());
        QWheelEvent wheel(at, type->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(type, &wheel);
    };
    wheelDown();
    EXPECT_EQ(type->currentText(), before) << "the wheel over the form does not choose a type";
    EXPECT_FALSE(type->hasFocus());
    // Only a change is asked for, since how far one notch scrolls depends on the style and the
    // system settings.
    EXPECT_NE(area->verticalScrollBar()->value(), scrolled) << "it scrolls the form";

    // Chosen by the user first: then the wheel steps through the types.
    type->setFocus();
    wheelDown();
    EXPECT_NE(type->currentText(), before);
}

// The counterpart of the cash case: the same deposit of 20 and the same first print, but no drawer
// pulse, because a card payment puts no cash in the drawer.
TEST_F(AddJobScreenTest, ACardDepositsQuoteOpensNoDrawer)
{
    answerJobs();
    AddJobScreen *screen = open();
    fill(*screen, QStringLiteral("20"));
    // Index 1 is Card, as the posted body confirms below; the choice has to be made before Create,
    // because the quote follows the created job.
    screen->findChild<QComboBox *>(QStringLiteral("jobPaymentMethod"))->setCurrentIndex(1);
    create(*screen);
    ASSERT_TRUE(waitUntil([] { return jobCreatedDialog() != nullptr; }));
    EXPECT_EQ(bodyOf(requestsTo("POST", "/jobs").first())["advancePaymentMethod"], "Card");
    QTest::mouseClick(dialogButton(jobCreatedDialog(), QStringLiteral("Print Quote")), Qt::LeftButton);
    ASSERT_TRUE(printer.waitForConnections(1));
    EXPECT_TRUE(printer.connections()[0].contains("THIS IS ONLY A QUOTE"));
    EXPECT_FALSE(printer.connections()[0].contains(QByteArray("\x1b\x70", 2)));
}

TEST_F(AddJobScreenTest, WhileCreatingTheButtonReadsCreatingWithItsAnimationAndIgnoresPresses)
{
    // The same echo as the shared answer, but held back by 300 ms so that the busy state lasts
    // long enough to be looked at.
    apiServer.on("POST", "/jobs", [](const RecordedRequest &request) {
        Json job = Json::parse(request.body.toStdString());
        job["_id"] = "j-slow";
        job["jobId"] = 8;
        ScriptedReply reply = ScriptedReply::json(200, resultOf(job));
        reply.delay = std::chrono::milliseconds(300);
        return reply;
    });
    AddJobScreen *screen = open();
    auto *button = screen->findChild<QPushButton *>(QStringLiteral("createJobButton"));
    // Searched for below the button and not below the screen, so this also fixes that the
    // animation sits inside the button.
    auto *busy = button->findChild<BusyIndicator *>(QStringLiteral("createJobBusy"));
    ASSERT_NE(busy, nullptr);
    EXPECT_FALSE(busy->isVisible());
    fill(*screen);
    create(*screen);
    // No events are processed between the press and this check, so the screen has to mark itself
    // busy within the click itself. That is what closes the gap in which a second press could send
    // a second job.
    ASSERT_TRUE(screen->isCreating());
    EXPECT_EQ(button->text(), "Creating...");
    EXPECT_TRUE(busy->isVisible());
    EXPECT_EQ(busy->color(), QColor(Qt::white));
    EXPECT_TRUE(busy->isSpinning());
    saveScreenshot(button, QStringLiteral("services_create_job_creating"));
    create(*screen);
    ASSERT_TRUE(waitUntil([&] { return closed->has_value(); }));
    // Counted after the screen has closed, when the first job is finished and the second press has
    // had its chance to send something.
    EXPECT_EQ(requestsTo("POST", "/jobs").size(), 1);
}

TEST_F(AddJobScreenTest, APdfPrinterOpensTheQuoteInTheBrowser)
{
    // The printer type is changed through the terminal's document, as it would be in use. The wait
    // that follows makes sure the session has taken it up before the screen is opened.
    write(QStringLiteral("Terminal/t1"),
          withChanges(terminalDocument({{"receiptPrinterType", "pdf"}}), Json{{"deviceId", machineId.toStdString()}}));
    ASSERT_TRUE(waitUntil([&] { return session->terminal()->receiptPrinterType == QStringLiteral("pdf"); }));
    // Records the addresses the program asks to open. It is made before the print button is
    // pressed, so the request lands here.
    RecordingUrlOpener browser;
    answerJobs();
    AddJobScreen *screen = open();
    fill(*screen);
    create(*screen);
    ASSERT_TRUE(waitUntil([] { return jobCreatedDialog() != nullptr; }));
    QTest::mouseClick(dialogButton(jobCreatedDialog(), QStringLiteral("Print Quote")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !browser.opened.isEmpty(); }));
    // The id in the path is the one from the server's reply, so the link can only be built after
    // the job was created. Only part of the address is compared, which leaves the host and the
    // value of the authorization out of the test.
    EXPECT_TRUE(browser.opened.first().contains(QStringLiteral("invoice/print/job/byId/j-new?authorization=")));
    // Another fixed pause, giving a print job time to show up before the check that there was
    // none.
    waitUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_TRUE(printer.connections().isEmpty());
}

TEST_F(AddJobScreenTest, AJobCreatedAfterTheScreenClosedIsStillAnnounced)
{
    // The delay leaves time to close the screen while the answer is still on its way.
    apiServer.on("POST", "/jobs", [](const RecordedRequest &request) {
        Json job = Json::parse(request.body.toStdString());
        job["_id"] = "j-late";
        job["jobId"] = 7;
        ScriptedReply reply = ScriptedReply::json(200, resultOf(job));
        reply.delay = std::chrono::milliseconds(300);
        return reply;
    });
    AddJobScreen *screen = open();
    fill(*screen);
    create(*screen);
    // Waits until the post has reached the server. Closing earlier would test a job that was
    // perhaps never sent.
    ASSERT_TRUE(waitUntil([&] { return requestsTo("POST", "/jobs").size() == 1; }));
    QTest::mouseClick(screen->findChild<QToolButton *>(QStringLiteral("addJobClose")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return closed->has_value(); }));
    // An invalid value is what the opener gets when the user closes the screen, in contrast to
    // true after a creation.
    EXPECT_FALSE(closed->value().isValid());
    // The code that awaits the reply must therefore not rely on the screen still existing when it
    // shows the dialog.
    EXPECT_TRUE(waitUntil([] { return jobCreatedDialog() != nullptr; }));
}

} // namespace
} // namespace pos::test::services
