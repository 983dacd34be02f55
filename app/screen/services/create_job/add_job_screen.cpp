/*
 * Collects the details of a new repair or labour job for a given customer and posts it to the
 * backend. The constructor builds four cards, and placeCards() arranges them for the window's
 * width. Pressing the create button runs the checks of all cards, then createJob() uploads the
 * photo if there is one, builds the job from the fields, posts it and opens a dialog with the
 * created job. m_creating guards against a second press and against date changes meanwhile. The
 * date and time are held as values beside their read-only fields, and buildJob() needs both to be
 * set.
 */
#include "screen/services/create_job/add_job_screen.h"

#include "model/json.h"
#include "model/json_value.h"
#include "platform/platform_helpers.h"
#include "route/navigator.h"
#include "screen/services/alert_dialog/job_created_alert_dialog.h"
#include "util/api/job_api.h"
#include "util/clock.h"
#include "util/helper.h"
#include "util/input_validators/job_input_validator.h"
#include "util/person_name.h"
#include "util/regx.h"
#include "util/toast.h"
#include "widget/busy_indicator.h"
#include "widget/controls/date_time_pickers.h"
#include "widget/controls/drop_down_widget.h"
#include "widget/controls/image_picking.h"
#include "widget/controls/responsive_helper.h"
#include "widget/job/job_icons.h"
#include "widget/network_image.h"

#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace pos {

namespace {

// Window width in pixels from which the headings stand beside the cards: 992 is already wide, 991
// is still narrow.
constexpr int kWideFrom = 992;

// A field's message under it; hidden while the field passes.
class FieldMessage : public QLabel
{
public:
    // The name must be the field's object name followed by "Error", since messageOf() finds the
    // label by it.
    FieldMessage(const QString &name, QWidget *parent)
        : QLabel(parent)
    {
        setObjectName(name);
        setStyleSheet(QStringLiteral("color: #d32f2f; font-size: 12px;"));
        hide();
    }
    // Takes a validator's result, where an empty optional means the field passes. Returns true in
    // that case, so callers can show the message and learn the outcome in one call. This overload
    // hides QWidget::show(), hence setVisible() inside.
    bool show(const std::optional<QString> &message)
    {
        setText(message.value_or(QString()));
        setVisible(message.has_value());
        return !message.has_value();
    }
};

QLineEdit *outlinedField(const QString &name, const QString &label, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(name);
    // The label is stored as placeholder text, and the constructor's caption helper reads it back
    // from there.
    field->setPlaceholderText(label);
    field->setToolTip(label);
    field->setMinimumHeight(40);
    field->setStyleSheet(
        QStringLiteral("QLineEdit { border: 1px solid #9e9e9e; border-radius: 4px; padding: 0 10px; }"));
    return field;
}

QWidget *card(const QString &name, QWidget *parent)
{
    auto *panel = new QFrame(parent);
    panel->setObjectName(name);
    // The selector names this one frame. A plain QFrame rule would also put the border round the
    // labels inside, because QLabel is a QFrame.
    panel->setStyleSheet(
        QStringLiteral("QFrame#%1 { background: white; border: 1px solid #e0e0e0; border-radius: 10px; }").arg(name));
    return panel;
}

QLabel *boldLabel(const QString &text, int pixelSize, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    font.setPixelSize(pixelSize);
    label->setFont(font);
    return label;
}

// Works for fields placed with addField(), where field and message share a parent. The deposit
// field has no message label, so it would give a null pointer; callers use the result without
// testing it.
FieldMessage *messageOf(QWidget *field)
{
    // A plain widget class (no meta-object of its own): found as the label it is, then cast.
    return dynamic_cast<FieldMessage *>(
        field->parentWidget()->findChild<QLabel *>(field->objectName() + QStringLiteral("Error")));
}

} // namespace

AddJobScreen::AddJobScreen(StoreModel store, StaffModel staff, TerminalModel terminal, CustomerModel customer,
                           const ScreenContext &context, QWidget *parent)
    : QWidget(parent)
    , m_store(std::move(store))
    , m_staff(std::move(staff))
    , m_terminal(std::move(terminal))
    , m_customer(std::move(customer))
    , m_context(&context)
{
    setObjectName(QStringLiteral("addJobScreen"));
    setAutoFillBackground(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);

    // App bar: the close icon (no result) and the title.
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(10, 6, 10, 6);
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("addJobClose"));
    close->setText(QStringLiteral("✕"));
    close->setAutoRaise(true);
    // The screen closes without a result.
    connect(close, &QToolButton::clicked, this, [this] { Navigator::closeScreen(this); });
    bar->addWidget(close);
    bar->addWidget(boldLabel(QStringLiteral("Create Job"), 20, this), 1);
    column->addLayout(bar);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    column->addWidget(scroll, 1);
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("addJobPage"));
    page->setStyleSheet(QStringLiteral("QWidget#addJobPage { background: #f5f5f5; }"));
    scroll->setWidget(page);
    auto *pageRow = new QHBoxLayout(page);
    m_cardsHolder = new QWidget(page);
    // The holder takes the width up to the maximum set in placeCards(); beyond that the stretches
    // on both sides share the rest and keep the cards centred.
    pageRow->addStretch();
    pageRow->addWidget(m_cardsHolder, 100);
    pageRow->addStretch();
    m_cardsGrid = new QGridLayout(m_cardsHolder);
    m_cardsGrid->setHorizontalSpacing(20);
    m_cardsGrid->setVerticalSpacing(20);

    const QList<std::pair<QString, QString>> headings = {
        {QStringLiteral("Details"), QStringLiteral("Title, IMEI, image...")},
        {QStringLiteral("Pricing"), QStringLiteral("Price related inputs")},
        {QStringLiteral("Properties"), QStringLiteral("Additional functions and attributes...")},
        {QStringLiteral("Date & Time"), QStringLiteral("Estimated date and time of completion")},
    };
    // Headings, card names, bodies, tiles and cards share one index: 0 details, 1 pricing, 2
    // properties, 3 date and time. Keep the lists in the same order.
    const QStringList cardNames = {QStringLiteral("detailsCard"), QStringLiteral("pricingCard"),
                                   QStringLiteral("propertiesCard"), QStringLiteral("dateTimeCard")};
    QList<QVBoxLayout *> bodies;
    // Each heading is built twice, once as a tile to stand beside the card and once inside the
    // card. placeCards() shows one of the two, so the widgets need not be rebuilt when the window
    // is resized.
    for (int i = 0; i < 4; ++i) {
        auto *tile = new QWidget(m_cardsHolder);
        auto *tileColumn = new QVBoxLayout(tile);
        tileColumn->addWidget(boldLabel(headings[i].first, 18, tile));
        auto *subtitle = new QLabel(headings[i].second, tile);
        subtitle->setStyleSheet(QStringLiteral("color: #757575;"));
        tileColumn->addWidget(subtitle);
        tileColumn->addStretch();
        m_headingTiles.append(tile);
        QWidget *panel = card(cardNames[i], m_cardsHolder);
        auto *body = new QVBoxLayout(panel);
        body->setContentsMargins(16, 16, 16, 16);
        body->setSpacing(10);
        QLabel *heading = boldLabel(headings[i].first, 18, panel);
        body->addWidget(heading);
        m_cardHeadings.append(heading);
        m_cards.append(panel);
        bodies.append(body);
    }

    const auto caption = [](QVBoxLayout *body, QLineEdit *field) {
        // The label stays over the field once it holds text.
        auto *label = new QLabel(field->placeholderText(), field->parentWidget());
        label->setStyleSheet(QStringLiteral("color: #616161; font-size: 12px;"));
        body->addWidget(label);
    };
    // The field must already have its object name and its parent, because the message label takes
    // both from it.
    const auto addField = [caption](QVBoxLayout *body, QLineEdit *field) {
        caption(body, field);
        body->addWidget(field);
        body->addWidget(new FieldMessage(field->objectName() + QStringLiteral("Error"), field->parentWidget()));
    };
    // The validator blocks unsuitable characters as they are typed; it shows no message of its
    // own.
    const auto amountFilter = [](QLineEdit *field) {
        field->setValidator(new QRegularExpressionValidator(regx::filterPositiveWholeAndDecimalNumbers(), field));
    };

    // Details.
    QWidget *details = m_cards[0];
    m_name = outlinedField(QStringLiteral("jobName"), QStringLiteral("Job Name"), details);
    addField(bodies[0], m_name);
    m_imei = outlinedField(QStringLiteral("jobImei"), QStringLiteral("IMEI/Serial Number"), details);
    addField(bodies[0], m_imei);
    m_photoPlaceholder = new QLabel(details);
    m_photoPlaceholder->setObjectName(QStringLiteral("photoPlaceholder"));
    static_cast<QLabel *>(m_photoPlaceholder)->setText(QStringLiteral("Upload photo"));
    static_cast<QLabel *>(m_photoPlaceholder)->setAlignment(Qt::AlignCenter);
    // A radius of 70 on a 140 by 140 label makes it a circle.
    m_photoPlaceholder->setFixedSize(140, 140);
    m_photoPlaceholder->setStyleSheet(QStringLiteral("background: #eeeeee; color: #757575; border-radius: 70px;"));
    bodies[0]->addWidget(m_photoPlaceholder, 0, Qt::AlignHCenter);
    m_photoPreview = new QLabel(details);
    m_photoPreview->setObjectName(QStringLiteral("photoPreview"));
    m_photoPreview->setFixedHeight(300);
    m_photoPreview->setAlignment(Qt::AlignCenter);
    m_photoPreview->hide();
    bodies[0]->addWidget(m_photoPreview);
    auto *note =
        new QLabel(QStringLiteral("Allowed *.jpeg, *.jpg, *.png, *.gif, *.bmp, *.webp, *.tiff, *.tif"), details);
    note->setStyleSheet(QStringLiteral("color: #9e9e9e;"));
    note->setAlignment(Qt::AlignCenter);
    bodies[0]->addWidget(note);
    m_photoButton = new QPushButton(QStringLiteral("Select"), details);
    m_photoButton->setObjectName(QStringLiteral("photoButton"));
    m_photoButton->setStyleSheet(
        QStringLiteral("QPushButton { background: #2196f3; color: white; border-radius: 5px; padding: 8px 18px; }"));
    connect(m_photoButton, &QPushButton::clicked, this, [this] { pickPhoto(); });
    bodies[0]->addWidget(m_photoButton, 0, Qt::AlignHCenter);

    // Pricing.
    QWidget *pricing = m_cards[1];
    // The deposit starts at 0 and gets a caption but no message label, so it is added by hand
    // rather than through addField().
    m_deposit = outlinedField(QStringLiteral("jobDeposit"), QStringLiteral("Deposit"), pricing);
    m_deposit->setText(QStringLiteral("0"));
    amountFilter(m_deposit);
    caption(bodies[1], m_deposit);
    bodies[1]->addWidget(m_deposit);
    // Each pair is the text shown and the value sent; the last argument is the value selected at
    // the start. buildJob() reads the value, never the text.
    m_paymentMethod = makeChoiceBox(
        QStringLiteral("jobPaymentMethod"),
        {{QStringLiteral("Cash"), QStringLiteral("Cash")}, {QStringLiteral("Card"), QStringLiteral("Card")}},
        QStringLiteral("Cash"));
    bodies[1]->addWidget(new DropDownWidget(m_paymentMethod, QStringLiteral("Type"), std::nullopt, false, 48, pricing));
    m_cost = outlinedField(QStringLiteral("jobEstimatedCost"), QStringLiteral("Estimated Cost"), pricing);
    amountFilter(m_cost);
    addField(bodies[1], m_cost);

    // Properties.
    QWidget *properties = m_cards[2];
    // For example, "In Store" is shown while "inStore" goes into the job.
    m_location = makeChoiceBox(QStringLiteral("jobLocation"),
                               {{QStringLiteral("In Store"), QStringLiteral("inStore")},
                                {QStringLiteral("Service Center"), QStringLiteral("serviceCenter")}},
                               QStringLiteral("inStore"));
    bodies[2]->addWidget(
        new DropDownWidget(m_location, QStringLiteral("Job Location"), std::nullopt, false, 48, properties));
    // A new job can start on hold or in progress; no other status is offered here.
    m_status = makeChoiceBox(QStringLiteral("jobStatus"),
                             {{QStringLiteral("On Hold"), QStringLiteral("onHold")},
                              {QStringLiteral("In Progress"), QStringLiteral("inProgress")}},
                             QStringLiteral("onHold"));
    bodies[2]->addWidget(new DropDownWidget(m_status, QStringLiteral("Status"), std::nullopt, false, 48, properties));
    m_type = makeChoiceBox(
        QStringLiteral("jobType"),
        {{QStringLiteral("Repair"), QStringLiteral("repair")}, {QStringLiteral("Labour"), QStringLiteral("labour")}},
        QStringLiteral("repair"));
    bodies[2]->addWidget(new DropDownWidget(m_type, QStringLiteral("Type"), std::nullopt, false, 48, properties));

    // Date & time.
    QWidget *dateTime = m_cards[3];
    m_dateField = outlinedField(QStringLiteral("jobDate"), QStringLiteral("Select Date"), dateTime);
    // Read-only, so the text comes from chooseDate() alone and agrees with m_date. A click reaches
    // the picker through eventFilter(). The time field works the same way.
    m_dateField->setReadOnly(true);
    m_dateField->installEventFilter(this);
    addField(bodies[3], m_dateField);
    m_timeField = outlinedField(QStringLiteral("jobTime"), QStringLiteral("Select Time"), dateTime);
    m_timeField->setReadOnly(true);
    m_timeField->installEventFilter(this);
    addField(bodies[3], m_timeField);
    auto *footer = new QHBoxLayout;
    // An absent image and an empty address are treated alike.
    if (m_customer.image && !m_customer.image->isEmpty()) {
        auto *photo = new NetworkImage(*m_customer.image, QSize(36, 36), dateTime);
        photo->setObjectName(QStringLiteral("customerPhoto"));
        photo->setCircular(true);
        footer->addWidget(photo);
    } else {
        // No photo: an empty circle.
        auto *empty = new QLabel(dateTime);
        empty->setObjectName(QStringLiteral("customerPhoto"));
        empty->setFixedSize(36, 36);
        empty->setStyleSheet(QStringLiteral("border: 1px solid #bdbdbd; border-radius: 18px;"));
        footer->addWidget(empty);
    }
    auto *customerName = new QLabel(personName(m_customer.name, m_customer.firstName, m_customer.lastName), dateTime);
    customerName->setObjectName(QStringLiteral("customerName"));
    footer->addWidget(customerName, 1);
    m_createButton = new QPushButton(QStringLiteral("Create Job"), dateTime);
    m_createButton->setObjectName(QStringLiteral("createJobButton"));
    m_createButton->setMinimumHeight(40);
    connect(m_createButton, &QPushButton::clicked, this, &AddJobScreen::validateAndCreateJob);
    // While creating: "Creating..." followed by a small white busy animation.
    auto *buttonRow = new QHBoxLayout(m_createButton);
    buttonRow->setContentsMargins(0, 0, 14, 0);
    buttonRow->addStretch();
    m_creatingIndicator = new BusyIndicator(16, Qt::white, m_createButton);
    m_creatingIndicator->setObjectName(QStringLiteral("createJobBusy"));
    m_creatingIndicator->hide();
    buttonRow->addWidget(m_creatingIndicator, 0, Qt::AlignVCenter);
    footer->addWidget(m_createButton);
    bodies[3]->addLayout(footer);

    // Each field shows its message once the user has edited it.
    connect(m_name, &QLineEdit::textEdited, this,
            [this] { messageOf(m_name)->show(JobInputValidator::nameValidator(m_name->text())); });
    // textEdited is sent for typing and not for setText(), so a value set from code does not bring
    // up a message.
    connect(m_cost, &QLineEdit::textEdited, this,
            [this] { messageOf(m_cost)->show(JobInputValidator::estimatedPrice(m_cost->text())); });
    // Gives the button its first text and style. The signal it emits here reaches nobody, since no
    // one can be connected to the screen yet.
    setCreating(false);
    // The grid is still empty, so this call lays it out whatever m_wide holds.
    placeCards();
}

AddJobScreen::~AddJobScreen() = default;

bool AddJobScreen::eventFilter(QObject *watched, QEvent *event)
{
    // Picking is blocked while a job is being created. The event is passed on in every case, so
    // the fields still handle their own clicks.
    if (event->type() == QEvent::MouseButtonRelease && !m_creating) {
        if (watched == m_dateField)
            pickDate();
        else if (watched == m_timeField)
            pickTime();
    }
    return QWidget::eventFilter(watched, event);
}

void AddJobScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeCards();
}

void AddJobScreen::placeCards()
{
    // The width of the whole window decides the layout, not the width of this widget, which may be
    // smaller.
    const QWidget *shown = window();
    const int windowWidth = shown ? shown->width() : width();
    const double limit = ResponsiveHelper::productCreateUI(windowWidth);
    // The limit is applied before the early return below because it can change with the window
    // even when the wide or narrow form stays the same.
    m_cardsHolder->setMaximumWidth(ResponsiveHelper::isUnbounded(limit) ? QWIDGETSIZE_MAX
                                                                        : ResponsiveHelper::toPixels(limit));
    const bool wide = windowWidth >= kWideFrom;
    // Rearranging is skipped unless the form changes; the count test lets the very first call
    // through.
    if (wide == m_wide && m_cardsGrid->count() > 0)
        return;
    m_wide = wide;
    for (int i = 0; i < 4; ++i) {
        // Removing a widget from the grid does not delete it; it stays a child of the holder and
        // can be added again.
        m_cardsGrid->removeWidget(m_headingTiles[i]);
        m_cardsGrid->removeWidget(m_cards[i]);
        m_cardHeadings[i]->setVisible(!wide);
        m_headingTiles[i]->setVisible(wide);
        if (wide) {
            m_cardsGrid->addWidget(m_headingTiles[i], i, 0);
            m_cardsGrid->addWidget(m_cards[i], i, 1);
        } else {
            // In the narrow form the heading tiles are hidden and left out of the grid, and a card
            // spans both columns.
            m_cardsGrid->addWidget(m_cards[i], i, 0, 1, 2);
        }
    }
    // In the wide form spare width is shared 45 to 70. With 1170 pixels for both columns and the
    // 20 pixel gap, 1150 remain, giving about 450 for the headings and 700 for the cards.
    m_cardsGrid->setColumnStretch(0, wide ? 45 : 0);
    m_cardsGrid->setColumnStretch(1, wide ? 70 : 1);
    // The cards fill rows 0 to 3; the empty row 4 takes spare height so they stay at the top.
    m_cardsGrid->setRowStretch(4, 1);
}

void AddJobScreen::chooseDate(QDate date)
{
    m_date = date;
    m_dateField->setText(date.toString(QStringLiteral("dd/MM/yyyy")));
    // setText() sends no textEdited, so an old message has to be refreshed here.
    messageOf(m_dateField)->show(JobInputValidator::estimatedCompletionDate(m_dateField->text()));
}

void AddJobScreen::chooseTime(QTime time)
{
    // Seconds are dropped so the value equals what the job will use: 14:05:37 becomes 14:05.
    m_time = QTime(time.hour(), time.minute());
    // The text follows the system's format and is for display; buildJob() works from m_time
    // instead of parsing it.
    m_timeField->setText(QLocale::system().toString(*m_time, QLocale::ShortFormat));
    messageOf(m_timeField)->show(JobInputValidator::estimatedCompletionTime(m_timeField->text()));
}

QCoro::Task<void> AddJobScreen::pickDate()
{
    QPointer<AddJobScreen> self(this);
    // The last date offered is 365 days from now: 31536000 seconds divided by 86400. The LL suffix
    // keeps the product in 64 bits, as 31536000000 does not fit in 32.
    const QDate last = QDateTime::fromMSecsSinceEpoch(Clock::nowMs() + 31536000LL * 1000, Qt::LocalTime).date();
    const std::optional<QDate> chosen =
        co_await showDatePicker(this, m_date.value_or(QDate()), QDate(2000, 1, 1), last);
    // Closing the picker without a choice keeps the earlier date. The screen itself may have
    // closed during the wait, so it is tested first.
    if (self && chosen)
        self->chooseDate(*chosen);
}

QCoro::Task<void> AddJobScreen::pickTime()
{
    QPointer<AddJobScreen> self(this);
    // Starts from the time chosen before, or from the current local time on the first visit.
    const QTime start = m_time.value_or(QDateTime::fromMSecsSinceEpoch(Clock::nowMs(), Qt::LocalTime).time());
    const std::optional<QTime> chosen = co_await showTimePicker(this, start);
    if (self && chosen)
        self->chooseTime(*chosen);
}

QCoro::Task<void> AddJobScreen::pickPhoto()
{
    QPointer<AddJobScreen> self(this);
    const std::optional<std::optional<ImageFile>> picked = co_await pickImageOver(m_context, this);
    // An empty outer value leaves the present photo alone; only an empty inner value goes on and
    // clears it.
    if (!self || !picked)
        co_return;
    // A cancelled pick leaves the screen without a photo.
    self->m_photo = *picked;
    self->showPhoto();
}

void AddJobScreen::showPhoto()
{
    // The placeholder and the preview share one place, and exactly one of them is shown.
    m_photoPlaceholder->setVisible(!m_photo);
    m_photoPreview->setVisible(m_photo.has_value());
    if (m_photo) {
        // The card has margins of 16 on both sides, so a card 500 wide leaves a box of 468. The
        // floor of 100 keeps the box usable when the card is very narrow; 300 matches the
        // preview's fixed height.
        const QSize box(std::max(100, m_cards[0]->width() - 32), 300);
        m_photoPreview->setPixmap(pickedPicturePreview(*m_photo, box));
    } else {
        m_photoPreview->clear();
    }
    m_photoButton->setText(m_photo ? QStringLiteral("Change") : QStringLiteral("Select"));
}

bool AddJobScreen::validateBasicInfo()
{
    // Both checks run before they are combined. Joining the calls with && would skip the second
    // after a failure, and its message would not appear.
    const bool name = messageOf(m_name)->show(JobInputValidator::nameValidator(m_name->text()));
    const bool imei = messageOf(m_imei)->show(JobInputValidator::imeiORsnValidator(m_imei->text()));
    return name && imei;
}

bool AddJobScreen::validatePriceInfo()
{
    // The estimated cost decides the result here; the deposit has no message to show.
    return messageOf(m_cost)->show(JobInputValidator::estimatedPrice(m_cost->text()));
}

bool AddJobScreen::validatePropertyInfo()
{
    // The drop-downs always hold a value.
    return true;
}

bool AddJobScreen::validateDateInfo()
{
    // The texts are written together with m_date and m_time, so checking the text stands for
    // checking the values behind it.
    const bool date = messageOf(m_dateField)->show(JobInputValidator::estimatedCompletionDate(m_dateField->text()));
    const bool time = messageOf(m_timeField)->show(JobInputValidator::estimatedCompletionTime(m_timeField->text()));
    return date && time;
}

void AddJobScreen::validateAndCreateJob()
{
    // The button stays enabled while creating, so this test is what stops a second job.
    if (m_creating)
        return;
    // Every card is checked on each press, so all show their messages at once.
    const bool basic = validateBasicInfo();
    // Results are kept in variables for the same reason as inside the checks: an earlier failure
    // must not keep a later card from being checked.
    const bool price = validatePriceInfo();
    const bool property = validatePropertyInfo();
    const bool date = validateDateInfo();
    if (basic && price && property && date)
        createJob();
}

// Changes the flag, the button and the listeners together. While creating, the right padding grows
// from 22 to 44: the animation is 16 wide and 14 from the edge, which takes 30 and leaves 14
// between it and the text area.
void AddJobScreen::setCreating(bool creating)
{
    m_creating = creating;
    m_createButton->setText(creating ? QStringLiteral("Creating...") : QStringLiteral("Create Job"));
    // Room on the right for the animation; the button keeps its colours (presses are ignored, not disabled).
    m_createButton->setStyleSheet(QStringLiteral("QPushButton { background: #2196f3; color: white; border-radius: 5px;"
                                                 " padding: 8px %1px 8px 22px; }")
                                      .arg(creating ? 44 : 22));
    m_creatingIndicator->setVisible(creating);
    emit creatingChanged(creating);
}

// Call only after validateDateInfo() has passed: m_date and m_time are dereferenced without a
// test. The caller supplies the creation time in milliseconds.
JobModel AddJobScreen::buildJob(const std::optional<QString> &image, qint64 nowMs) const
{
    JobModel job;
    job.job = m_name->text();
    job.serialNumber = m_imei->text();
    // Midnight of the chosen day in local time, to which the hours and minutes are added in
    // milliseconds. For 14:30 that is (50400 + 1800) * 1000 = 52200000.
    const QDateTime due(*m_date, QTime(0, 0));
    job.estimatedDateOfCompletion =
        due.toMSecsSinceEpoch() + (m_time->hour() * 3600LL + m_time->minute() * 60LL) * 1000;
    job.estimatedCostForService = convertToDouble(m_cost->text());
    job.advance = convertToDouble(m_deposit->text());
    // currentData() gives the stored value, such as "serviceCenter", where currentText() would
    // give the label shown to the user.
    job.location = m_location->currentData().toString();
    job.type = m_type->currentData().toString();
    job.status = m_status->currentData().toString();
    // Left empty when no photo was picked.
    job.image = image;
    job.jobCreatedBy = m_staff.id;
    job.terminal = m_terminal.id;
    job.customer = m_customer.id;
    job.createdOn = nowMs;
    job.advancePaymentMethod = m_paymentMethod->currentData().toString();
    return job;
}

QCoro::Task<void> AddJobScreen::createJob()
{
    QPointer<AddJobScreen> self(this);
    // Runs before the first wait, so the flag is set by the time validateAndCreateJob() returns.
    setCreating(true);
    // What the dialog needs, kept here: a job created after the screen closed is still announced.
    const CustomerModel customer = m_customer;
    const StoreModel store = m_store;
    const TerminalModel terminal = m_terminal;
    // Read now because m_context is reached through the screen, which may no longer exist after a
    // wait.
    AuthenticationProvider *session = m_context->session;
    try {
        std::optional<QString> image;
        // The photo is uploaded first because the job carries the result.
        if (m_photo)
            image = co_await uploadPickedPicture(m_context, *m_photo);
        // If the screen closed during the upload, no job is posted. The test must precede
        // buildJob(), which reads the fields.
        if (!self)
            co_return;
        // Built after the upload, so the creation time is taken just before posting and the fields
        // are read as they stand then.
        const JobModel job = buildJob(image, Clock::nowMs());
        const ApiResponse response = co_await api::postJob(job);
        // No test of the screen is needed here: from this point on the code uses the local copies,
        // and self may be null when it is handed to the dialog.
        if (response.isSuccess()) {
            // The dialog gets the job as the backend returned it, not the one that was sent.
            const JobModel created = JobModel::fromJson(response.data.get());
            jobCreatedAlertDialog(self, customer, created, store, terminal, session);
        } else {
            // A refusal shows the backend's message; the fields and the photo stay as they were
            // for another try.
            toast(response.message);
        }
    } catch (const std::exception &error) {
        handleError(error);
    }
    // Success, refusal and exception all end here, so the button becomes usable again in each
    // case, provided the screen is still open.
    if (self)
        self->setCreating(false);
}

} // namespace pos
