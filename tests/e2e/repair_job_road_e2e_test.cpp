// A repair job through the till's screens: the manager books a customer's phone in from their dashboard's repairs
// (the due date and time picked with OK), prints the job's label to the label printer, then finds the job in the
// customer's repairs, moves it on to in progress, assigns a technician and checks it out with the part it took, paid
// in cash. The result is read back: the label's bytes reached the printer, the job is completed with its invoice,
// and the customer's repairs list shows it so.

#include "e2e/e2e_fixture.h"
#include "model/job_model.h"
#include "sandbox_store.h"
#include "screen/sales/sales_home_screen.h"
#include "screen/services/create_job/add_job_screen.h"
#include "screen/services/manage_job_service_screen.h"
#include "shell/app.h"
#include "support/fault_proxy.h"
#include "util/api/posting.h"
#include "widget/cart_action_buttons/cart_action_buttons.h"
#include "widget/pickers/search_alert_dialog.h"
#include "widget/tiles/cart_item_tile.h"

#include "bloc/cart_bloc.h"
#include "model/json.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTimeEdit>

namespace pos::test {
namespace {

using namespace std::chrono_literals;

const QString kJobName = QStringLiteral("Cracked screen, replace glass");
const QString kJobImei = QStringLiteral("356938035643809");
const QString kProtector = QStringLiteral("p-protector");
const QString kProtectorEan = QStringLiteral("5060000000103");

class RepairJobRoadE2EAuthEmulator : public ApplicationRoadTest
{
protected:
    void SetUp() override
    {
        ApplicationRoadTest::SetUp();
        if (HasFatalFailure())
            return;
        // The application reaches the backend through a loopback proxy that plays the network; no faults unless a
        // test adds them.
        ASSERT_NE(proxy = routeThroughFaultProxy(), nullptr);
    }

    FaultProxy *proxy = nullptr;

    std::optional<JobModel> storedJob() const
    {
        for (const Json &json : server->store().all(QStringLiteral("Job"))) {
            if (json.value("job", std::string()) == kJobName.toStdString())
                return JobModel::fromJson(json);
        }
        return std::nullopt;
    }

    // The customer's repairs, from their dashboard.
    QWidget *openRepairs()
    {
        chooseCustomer(QStringLiteral("Sam"));
        if (HasFatalFailure())
            return nullptr;
        openPartyAction(QStringLiteral("REPAIRS"));
        if (HasFatalFailure())
            return nullptr;
        return shownSoon<QWidget>(window.get(), QStringLiteral("customerServiceTerminalActionScreen"));
    }

    // Opens the picker the field opens on a click and presses its OK.
    void pickWithOk(QLineEdit *field, const QString &dialogName, const std::function<void(QDialog *)> &choose)
    {
        ASSERT_NE(field, nullptr);
        click(field);
        QDialog *picker = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (picker = shownDialog<QDialog>(dialogName)) != nullptr; })) << where();
        choose(picker);
        click(picker->findChild<QPushButton *>(QStringLiteral("pickerOk")));
        ASSERT_TRUE(waitUntil([&] { return !shownDialog<QDialog>(dialogName); })) << where();
    }

    // The manager books the phone in (its label printed), finds the job again, moves it on to in progress and
    // assigns a technician: the job's screen, with its checkout, is left open.
    void jobTakenInAndStarted(std::optional<JobModel> &job, QString &number, ManageJobServiceScreen *&manage)
    {
        openTerminalAs(QStringLiteral("st-alex"), QStringLiteral("1111"));
        ASSERT_FALSE(HasFatalFailure());
        QWidget *repairs = openRepairs();
        ASSERT_NE(repairs, nullptr) << where();
        click(shown<QPushButton>(repairs, QStringLiteral("createJob")));
        AddJobScreen *intake = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (intake = shown<AddJobScreen>(window.get())) != nullptr; })) << where();

        const auto typeInto = [&](const QString &name, const QString &text) {
            auto *field = shown<QLineEdit>(intake, name);
            ASSERT_NE(field, nullptr) << name.toStdString();
            click(field);
            type(field, text);
        };
        typeInto(QStringLiteral("jobName"), kJobName);
        typeInto(QStringLiteral("jobImei"), kJobImei);
        typeInto(QStringLiteral("jobEstimatedCost"), QStringLiteral("60"));
        ASSERT_FALSE(HasFatalFailure());
        // Due tomorrow at half past four: the day after the one the calendar starts on, and the time typed.
        auto *dateField = shown<QLineEdit>(intake, QStringLiteral("jobDate"));
        QDate due;
        pickWithOk(dateField, QStringLiteral("datePickerDialog"), [&](QDialog *picker) {
            auto *calendar = picker->findChild<QCalendarWidget *>();
            auto *days = calendar->findChild<QAbstractItemView *>();
            days->setFocus();
            QTest::keyClick(days, Qt::Key_Right);
            due = calendar->selectedDate();
        });
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_TRUE(waitUntil([&] { return dateField->text() == due.toString(QStringLiteral("dd/MM/yyyy")); }))
            << "the date picked with OK: " << dateField->text().toStdString();
        auto *timeField = shown<QLineEdit>(intake, QStringLiteral("jobTime"));
        pickWithOk(timeField, QStringLiteral("timePickerDialog"), [&](QDialog *picker) {
            // Each section of the time selected, as a double-click selects it, and typed over.
            auto *edit = picker->findChild<QTimeEdit *>(QStringLiteral("timePickerEdit"));
            edit->setFocus();
            edit->setSelectedSection(QDateTimeEdit::HourSection);
            QTest::keyClicks(edit, QStringLiteral("16"));
            edit->setSelectedSection(QDateTimeEdit::MinuteSection);
            QTest::keyClicks(edit, QStringLiteral("30"));
        });
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_TRUE(waitUntil([&] { return !timeField->text().isEmpty(); })) << "the time picked with OK";
        shoot(window.get(), QStringLiteral("e2e_job_intake"));
        click(shown<QPushButton>(intake, QStringLiteral("createJobButton")));

        // Created: the label printed from the announcement, which is then closed.
        QWidget *created = nullptr;
        ASSERT_TRUE(
            waitUntil([&] { return (created = shownDialog<QWidget>(QStringLiteral("jobCreatedAlertDialog"))); }, 20s))
            << where();
        job = storedJob();
        ASSERT_TRUE(job.has_value());
        EXPECT_EQ(job->serialNumber.value_or(QString()), kJobImei);
        EXPECT_EQ(job->customer.value_or(QString()), QStringLiteral("cu-sam"));
        EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(job->estimatedDateOfCompletion).date(), due);
        EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(job->estimatedDateOfCompletion).time(), QTime(16, 30));
        const int before = int(printer.connections().size());
        click(buttonWithText(created, QStringLiteral("Print Label")));
        ASSERT_TRUE(printer.waitForConnections(before + 1)) << where();
        const QByteArray label = printer.connections().at(before);
        EXPECT_TRUE(label.contains("ID:" + QByteArray::number(job->jobId.value_or(-1)))) << label.toStdString();
        EXPECT_TRUE(label.contains(kJobImei.toUtf8())) << label.toStdString();
        shoot(window.get(), QStringLiteral("e2e_job_created"));
        click(buttonWithText(created, QStringLiteral("Cancel")));
        ASSERT_TRUE(waitUntil([&] { return !shownDialog<QWidget>(QStringLiteral("jobCreatedAlertDialog")); }))
            << where();

        // Found again in the customer's repairs and opened.
        repairs = openRepairs();
        ASSERT_NE(repairs, nullptr) << where();
        number = QString::number(job->jobId.value_or(-1));
        QWidget *action = nullptr;
        ASSERT_TRUE(waitUntil(
            [&] {
                return (action = cellWidgetOfRow(repairs, QStringLiteral("Job ID"), number, QStringLiteral("Action")));
            },
            20s))
            << shownTableRows(repairs).join(QLatin1Char('\n')).toStdString() << "\n"
            << where();
        click(action->findChild<QPushButton *>(QStringLiteral("manageJob")));
        manage = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (manage = shown<ManageJobServiceScreen>(window.get())) != nullptr; }, 20s))
            << where();

        // Moved on to in progress.
        click(shownSoon<UpdateJobStatusButton>(manage));
        QDialog *status = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            return (status = shownDialog<QDialog>(QStringLiteral("changeJobStatusAlertDialog")));
        })) << where();
        chooseInComboBox(status->findChild<QComboBox *>(QStringLiteral("jobStatusChoice")),
                         QStringLiteral("In Progress"));
        ASSERT_FALSE(HasFatalFailure());
        click(status->findChild<QPushButton *>(QStringLiteral("dialogConfirm")));
        ASSERT_TRUE(waitUntil([&] { return storedJob() && storedJob()->status == QLatin1String("inProgress"); }, 20s))
            << where();

        // A technician assigned.
        click(shownSoon<AssignTechnicianButton>(manage));
        QDialog *picker = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            return (picker = shownDialog<QDialog>(QStringLiteral("jobStaffSearchAlertDialog")));
        })) << where();
        auto *search = picker->findChild<QLineEdit *>();
        ASSERT_NE(search, nullptr);
        click(search);
        type(search, QStringLiteral("Casey"));
        PickerRow *casey = nullptr;
        ASSERT_TRUE(waitUntil(
            [&] {
                for (PickerRow *row : picker->findChildren<PickerRow *>())
                    if (row->isVisible() && row->objectName() != QLatin1String("pickerEmptyRow"))
                        casey = row;
                return casey != nullptr;
            },
            20s))
            << where();
        click(casey);
        ASSERT_TRUE(waitUntil([&] { return !storedJob()->jobAssignedTo.value_or(QStringList()).isEmpty(); }, 20s))
            << where();
        EXPECT_EQ(storedJob()->jobAssignedTo.value_or(QStringList()), QStringList{QStringLiteral("st-casey")});
        // The job screen shows the technician once the job's document tells it.
        ASSERT_TRUE(waitUntil([&] { return shown<QWidget>(manage, QStringLiteral("technicianChip")) != nullptr; }, 20s))
            << where();
        shoot(window.get(), QStringLiteral("e2e_job_in_progress"));
    }
};

TEST_F(RepairJobRoadE2EAuthEmulator, ARepairJobIsTakenInWithItsLabelMovedOnCompletedAndPaid)
{
    std::optional<JobModel> job;
    QString number;
    ManageJobServiceScreen *manage = nullptr;
    jobTakenInAndStarted(job, number, manage);
    ASSERT_FALSE(HasFatalFailure());
    QWidget *repairs = nullptr;

    // Checked out with the protector fitted, paid in cash: the job is completed by its invoice.
    CheckoutCartButton *checkout = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (checkout = shown<CheckoutCartButton>(manage)) != nullptr; })) << where();
    click(checkout);
    SalesHomeScreen *sales = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sales = shown<SalesHomeScreen>(window.get())) != nullptr; }, 20s)) << where();
    scan(kProtectorEan);
    ASSERT_TRUE(waitUntil([&] { return shownLine(kProtector) != nullptr; })) << where();
    const InvoiceModel invoice = checkOut(QStringLiteral("Cash"));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_FALSE(invoice.id.isEmpty()) << where();
    EXPECT_EQ(invoice.type, QStringLiteral("Service"));
    EXPECT_EQ(storedJob()->status, QStringLiteral("completed"));
    EXPECT_EQ(storedJob()->invoice.value_or(QString()), invoice.id);

    // Read back on the customer's repairs: the job shows completed.
    repairs = openRepairs();
    ASSERT_NE(repairs, nullptr) << where();
    ASSERT_TRUE(waitUntil(
        [&] {
            return showsRowWith(repairs, {number, kJobName});
        },
        20s))
        << shownTableRows(repairs).join(QLatin1Char('\n')).toStdString() << "\n"
        << where();
    EXPECT_TRUE(showsRowWith(repairs, {number, QStringLiteral("Completed")}) ||
                showsRowWith(repairs, {number, QStringLiteral("completed")}))
        << shownTableRows(repairs).join(QLatin1Char('\n')).toStdString();
    // The client is named on the job's row.
    EXPECT_TRUE(showsRowWith(repairs, {number, QStringLiteral("07000 000001")}))
        << shownTableRows(repairs).join(QLatin1Char('\n')).toStdString();
    shoot(window.get(), QStringLiteral("e2e_job_completed"));
}

// The job's checkout whose answer is lost after the sandbox stored it: sent again under its key, the job is
// completed by one invoice, the till takes its cash once and the job's cart empties.
TEST_F(RepairJobRoadE2EAuthEmulator, AJobCheckoutWhoseAnswerIsLostCompletesTheJobWithOneInvoice)
{
    std::optional<JobModel> job;
    QString number;
    ManageJobServiceScreen *manage = nullptr;
    jobTakenInAndStarted(job, number, manage);
    ASSERT_FALSE(HasFatalFailure());
    CheckoutCartButton *checkout = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (checkout = shown<CheckoutCartButton>(manage)) != nullptr; })) << where();
    click(checkout);
    ASSERT_TRUE(waitUntil([&] { return shown<SalesHomeScreen>(window.get()) != nullptr; }, 20s)) << where();
    scan(kProtectorEan);
    ASSERT_TRUE(waitUntil([&] { return shownLine(kProtector) != nullptr; })) << where();

    const double cashBefore = terminalDocument().cashInTill;
    const auto serviceInvoices = [this] {
        int count = 0;
        for (const Json &invoice : server->store().all(QStringLiteral("Invoice")))
            count += invoice.value("type", std::string()) == "Service" ? 1 : 0;
        return count;
    };
    const int servicesBefore = serviceInvoices();
    proxy->addRule({QStringLiteral("POST"), QStringLiteral("sales/v3"), NetworkFault::dropAnswer});
    toasts.clear();
    const Json stored = checkOutRecord(QStringLiteral("Cash"), QStringLiteral("Invoice"));
    ASSERT_FALSE(HasFatalFailure());
    const InvoiceModel invoice = InvoiceModel::fromJson(stored);
    EXPECT_TRUE(toasts.messages().contains(api::answerLostText())) << where();
    EXPECT_EQ(proxy->count(QStringLiteral("POST"), QStringLiteral("api/sales/v3")), 2);
    EXPECT_EQ(serviceInvoices(), servicesBefore + 1);
    EXPECT_EQ(storedJob()->status, QStringLiteral("completed"));
    EXPECT_EQ(storedJob()->invoice.value_or(QString()), invoice.id);
    EXPECT_TRUE(root->cartBloc()->currentCart(CartType::job).items.isEmpty());
    const double cash = stored.value("paymentMethods", Json::object()).value("Cash", 0.0);
    EXPECT_GT(cash, 0);
    EXPECT_NEAR(terminalDocument().cashInTill - cashBefore, cash, 0.005) << stored.dump();
}

} // namespace
} // namespace pos::test
