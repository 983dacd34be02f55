#pragma once

// Taking in a new repair or labour job for the session's customer: what it is, what it costs, how it is handled and
// when it is due, in four cards. "Create Job" checks the four cards, uploads the photo, posts the job and hands the
// created job to the job-created dialog, which closes this screen with true.

#include "model/customer.h"
#include "model/job_model.h"
#include "model/staff.h"
#include "model/store.h"
#include "model/terminal.h"
#include "platform/storage_upload.h"
#include "route/screen_context.h"

#include <QDate>
#include <QTime>
#include <QWidget>

#include <QCoroTask>

#include <optional>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace pos {

class AddJobScreen : public QWidget
{
    Q_OBJECT
public:
    AddJobScreen(StoreModel store, StaffModel staff, TerminalModel terminal, CustomerModel customer,
                 const ScreenContext &context, QWidget *parent = nullptr);
    ~AddJobScreen() override;

    bool isCreating() const { return m_creating; }
    const std::optional<ImageFile> &photo() const { return m_photo; }
    std::optional<QDate> chosenDate() const { return m_date; }
    std::optional<QTime> chosenTime() const { return m_time; }
    // Sets the date and time as the pickers would.
    void chooseDate(QDate date);
    void chooseTime(QTime time);

    // The job Create Job would post now (createdOn: `nowMs`).
    JobModel buildJob(const std::optional<QString> &image, qint64 nowMs) const;

    void validateAndCreateJob();

signals:
    // The creating flag changed.
    void creatingChanged(bool creating);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool validateBasicInfo();
    bool validatePriceInfo();
    bool validatePropertyInfo();
    bool validateDateInfo();
    QCoro::Task<void> createJob();
    void alert(const JobModel &job);
    QCoro::Task<void> pickPhoto();
    QCoro::Task<void> pickDate();
    QCoro::Task<void> pickTime();
    void setCreating(bool creating);
    void showPhoto();
    void placeCards();

    StoreModel m_store;
    StaffModel m_staff;
    TerminalModel m_terminal;
    CustomerModel m_customer;
    const ScreenContext *m_context = nullptr;

    std::optional<ImageFile> m_photo;
    std::optional<QDate> m_date;
    std::optional<QTime> m_time;
    bool m_creating = false;
    bool m_wide = true;

    QLineEdit *m_name = nullptr;
    QLineEdit *m_imei = nullptr;
    QLineEdit *m_deposit = nullptr;
    QLineEdit *m_cost = nullptr;
    QLineEdit *m_dateField = nullptr;
    QLineEdit *m_timeField = nullptr;
    QComboBox *m_paymentMethod = nullptr;
    QComboBox *m_location = nullptr;
    QComboBox *m_status = nullptr;
    QComboBox *m_type = nullptr;
    QLabel *m_photoPreview = nullptr;
    QWidget *m_photoPlaceholder = nullptr;
    QPushButton *m_photoButton = nullptr;
    QPushButton *m_createButton = nullptr;
    QWidget *m_creatingIndicator = nullptr;
    QWidget *m_cardsHolder = nullptr;
    QGridLayout *m_cardsGrid = nullptr;
    QList<QWidget *> m_cards;
    QList<QWidget *> m_headingTiles;
    QList<QLabel *> m_cardHeadings;
};

} // namespace pos
