/*
 * Provides the form that creates or edits a category: a picture card beside the name, the two
 * switches and the save button. The shared base builds the widgets, checks the name, uploads a
 * newly picked picture and runs the save; the two subclasses supply only the starting values, the
 * record to send and the call that sends it. Saving goes from validateCategoryAndCreate() through
 * _createCategory() to record() and send(), with m_busy barring a second run. Subclass
 * constructors must call build() before the form is used.
 */
#include "screen/category/category_form_screens.h"

#include "platform/platform_helpers.h"
#include "route/navigator.h"
#include "util/api/product_api.h"
#include "util/input_validators/category_input_validator.h"
#include "util/toast.h"
#include "widget/busy_spinner.h"
#include "widget/controls/form_save.h"
#include "widget/controls/image_picking.h"
#include "widget/controls/page_top_bar.h"
#include "widget/controls/responsive_helper.h"
#include "widget/network_image.h"
#include "widget/responsive_breakpoints.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QDateTime>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QStyle>

#include "model/json.h"

namespace pos {

namespace {

// What the name field takes in at most: far past the rule, so that a pasted name is never cut without a word.
constexpr int kCategoryNameInputBound = 1000;

// The white, rounded frame both halves of the form use. The style rule selects by object name, so
// it does not spread to the widgets inside; the frame takes ownership of the shadow effect.
QFrame *card(QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("formCard"));
    frame->setStyleSheet(QStringLiteral("#formCard { background: white; border-radius: 12px; }"));
    auto *shadow = new QGraphicsDropShadowEffect(frame);
    shadow->setBlurRadius(18);
    shadow->setOffset(0, 3);
    shadow->setColor(QColor(0, 0, 0, 40));
    frame->setGraphicsEffect(shadow);
    return frame;
}

} // namespace

// Creates no widgets. They wait for build(), which the subclass constructors call, because the
// edit form's m_category is initialised only after this constructor has returned.
CategoryFormScreen::CategoryFormScreen(StoreModel store, bool editing, const ScreenContext &services, QWidget *parent)
    : QWidget(parent)
    , m_store(std::move(store))
    , m_services(&services)
    , m_editing(editing)
{
}

// Creates the widgets first and fills them afterwards, since the two card builders are what set
// m_name, m_stock, m_serial and the picture stack. To be called once, from a subclass constructor.
void CategoryFormScreen::build(const QString &name, bool stock, bool serial)
{
    setStyleSheet(QStringLiteral("CategoryFormScreen { background: #F5F5F5; }"));
    setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    layout->addWidget(
        new PageTopBar(m_editing ? QStringLiteral("Update Category") : QStringLiteral("Create Category"), this));

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("formBody"));
    auto *bodyRow = new QHBoxLayout(body);
    bodyRow->setContentsMargins(30, 20, 30, 20);
    m_content = new QWidget(body);
    m_contentLayout = new QBoxLayout(QBoxLayout::LeftToRight, m_content);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_contentLayout->setSpacing(20);
    // The card must be added before the form: resizeEvent() addresses them as items 0 and 1 and
    // sets these same stretches again.
    m_contentLayout->addWidget(_buildImageCard(), 45, Qt::AlignTop);
    m_contentLayout->addWidget(_info(), 70, Qt::AlignTop);
    // As wide as the window allows (resizeEvent), centred when that is less than the body.
    bodyRow->addWidget(m_content, 1, Qt::AlignTop);
    scroll->setWidget(body);
    layout->addWidget(scroll, 1);

    // A name longer than the rule allows (a long first name, a long stored one) is shown whole: cutting it would
    // send the cut text. The rule then says so on saving.
    m_name->setMaxLength(qMax(kCategoryNameInputBound, int(name.size())));
    // Setting the text fires textChanged, which updates the counter, but not textEdited. A stored
    // name that breaks the rule therefore shows no message until the user edits it or saves.
    m_name->setText(name);
    m_stock->setChecked(stock);
    // Set after the stock box on purpose of order: ticking serial numbers ticks stock too, so a
    // category stored with serial on and stock off opens with both ticked.
    m_serial->setChecked(serial);
    // Also gives the pick button its first text.
    showPicture();
}

// Uses m_content without a check, so build() must have run before the first resize event arrives.
void CategoryFormScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The window's width decides: the card beside the form, or above it at a tablet's width or narrower.
    const double width = ResponsiveHelper::productCreateUI(window());
    // QWIDGETSIZE_MAX is Qt's value for no limit, so an unbounded width lets the content fill the
    // body.
    m_content->setMaximumWidth(ResponsiveHelper::isUnbounded(width) ? QWIDGETSIZE_MAX
                                                                    : ResponsiveHelper::toPixels(width));
    const bool narrow = ResponsiveBreakpoints::of(window()).smallerOrEqualTo(QStringLiteral("TABLET"));
    m_contentLayout->setDirection(narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    // Side by side, 45 and 70 share out the width. Stacked, the same numbers would share out the
    // height, so both become 0 and each card keeps the height it needs.
    m_contentLayout->setStretch(0, narrow ? 0 : 45);
    m_contentLayout->setStretch(1, narrow ? 0 : 70);
}

// Builds the right-hand card and sets the field, box and button members that the validation and
// saving code reads.
QWidget *CategoryFormScreen::_info()
{
    QFrame *frame = card(this);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(50, 70, 50, 50);
    column->setSpacing(20);

    auto *nameColumn = new QVBoxLayout;
    nameColumn->setSpacing(4);
    // The label stays above the field once text is typed and the placeholder is gone.
    auto *nameLabel = new QLabel(QStringLiteral("Category Name"), frame);
    nameLabel->setObjectName(QStringLiteral("categoryNameLabel"));
    nameColumn->addWidget(nameLabel);
    m_name = new QLineEdit(frame);
    m_name->setObjectName(QStringLiteral("categoryName"));
    m_name->setPlaceholderText(QStringLiteral("Category Name"));
    m_name->setToolTip(QStringLiteral("Category Name"));
    // Not cut at the rule's length: a pasted name cut without a word would be saved as a name nobody typed. A
    // longer one stays whole, the counter turns red and the rule's message says why it cannot be saved.
    m_name->setMaxLength(kCategoryNameInputBound);
    m_name->setMinimumHeight(44);
    m_name->setStyleSheet(
        QStringLiteral("QLineEdit { border: 1px solid #9E9E9E; border-radius: 10px; padding: 0 12px; }"));
    nameColumn->addWidget(m_name);
    auto *underName = new QHBoxLayout;
    m_message = new QLabel(frame);
    m_message->setObjectName(QStringLiteral("categoryNameMessage"));
    m_message->setStyleSheet(QStringLiteral("color: #D32F2F;"));
    m_message->hide();
    underName->addWidget(m_message, 1);
    m_counter = new QLabel(frame);
    m_counter->setObjectName(QStringLiteral("categoryNameCounter"));
    m_counter->setStyleSheet(QStringLiteral("color: grey;"));
    underName->addWidget(m_counter, 0, Qt::AlignRight);
    nameColumn->addLayout(underName);
    column->addLayout(nameColumn);
    // Fires for setText() as well as for typing, so a prefilled name is counted too. The size is
    // in UTF-16 units: an emoji outside the basic plane counts as two. A name exactly at the limit
    // stays grey; one unit more turns the counter red.
    connect(m_name, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_counter->setText(QStringLiteral("%1/%2").arg(text.size()).arg(CategoryInputValidator::kMaximumNameLength));
        const bool over = text.size() > CategoryInputValidator::kMaximumNameLength;
        m_counter->setStyleSheet(over ? QStringLiteral("color: #D32F2F;") : QStringLiteral("color: grey;"));
    });
    // Checked after every change the user makes.
    connect(m_name, &QLineEdit::textEdited, this, [this] { validate(); });

    m_stock = new QCheckBox(QStringLiteral("Enable Stock"), frame);
    m_stock->setObjectName(QStringLiteral("enableStock"));
    m_serial = new QCheckBox(QStringLiteral("Enable Serial Number"), frame);
    m_serial->setObjectName(QStringLiteral("enableSerialNumber"));
    // Serial numbers need stock: turning them on turns stock on; the reverse leaves them as they are.
    connect(m_serial, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            m_stock->setChecked(true);
    });
    column->addWidget(m_stock);
    column->addWidget(m_serial);

    m_save = new QPushButton(frame);
    m_save->setObjectName(QStringLiteral("saveCategory"));
    m_save->setMinimumHeight(44);
    m_save->setCursor(Qt::PointingHandCursor);
    m_save->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 10px;"
                                         " font-weight: bold; padding: 0 16px; }")
                              .arg(getPrimaryColor().name()));
    // A layout on the button itself holds the spinner at its right edge, while the button goes on
    // drawing its own text.
    auto *saveRow = new QHBoxLayout(m_save);
    saveRow->setContentsMargins(0, 0, 16, 0);
    saveRow->addStretch(1);
    m_spinner = new BusySpinner(20, Qt::white, m_save);
    m_spinner->hide();
    saveRow->addWidget(m_spinner);
    connect(m_save, &QPushButton::clicked, this, [this] { validateCategoryAndCreate(); });
    column->addWidget(m_save);
    // Gives the button its first text, so it must come after both m_save and m_spinner exist. The
    // busyChanged signal it emits here comes during construction, before outside code can connect.
    setBusy(false);
    return frame;
}

// Builds the picture card with three pages stacked in one place: the upload circle, the stored
// picture and the picked one. showPicture() decides which of them is seen.
QWidget *CategoryFormScreen::_buildImageCard()
{
    QFrame *frame = card(this);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 40, 0, 0);
    column->setSpacing(0);
    auto *pictures = new QWidget(frame);
    m_pictureStack = new QStackedLayout(pictures);

    m_uploadCircle = new QWidget(pictures);
    auto *circleColumn = new QVBoxLayout(m_uploadCircle);
    auto *circle = new QPushButton(m_uploadCircle);
    circle->setObjectName(QStringLiteral("uploadPhoto"));
    circle->setFixedSize(150, 150);
    circle->setCursor(Qt::PointingHandCursor);
    // A radius of 75 on a fixed 150 by 150 button makes it a full circle; change the size and the
    // radius together.
    circle->setStyleSheet(QStringLiteral("QPushButton { background: #EEEEEE; border: 15px solid #F5F5F5;"
                                         " border-radius: 75px; color: #757575; font-size: 12px; }"));
    circle->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    circle->setText(QStringLiteral("Upload photo"));
    connect(circle, &QPushButton::clicked, this, [this] { pickPicture(); });
    circleColumn->addSpacing(30);
    circleColumn->addWidget(circle, 0, Qt::AlignCenter);
    m_pictureStack->addWidget(m_uploadCircle);

    m_currentPicture = new NetworkImage(pictures);
    m_currentPicture->setObjectName(QStringLiteral("currentPicture"));
    m_currentPicture->setImageSize(QSize(300, 300));
    m_currentPicture->setFixedHeight(300);
    m_pictureStack->addWidget(m_currentPicture);

    m_pickedPicture = new QLabel(pictures);
    m_pickedPicture->setObjectName(QStringLiteral("pickedPicture"));
    m_pickedPicture->setFixedHeight(300);
    m_pickedPicture->setAlignment(Qt::AlignCenter);
    m_pictureStack->addWidget(m_pickedPicture);
    auto *pictureRow = new QHBoxLayout;
    pictureRow->setContentsMargins(40, 0, 40, 0);
    pictureRow->addWidget(pictures);
    column->addLayout(pictureRow);

    column->addSpacing(50);
    auto *allowed =
        new QLabel(QStringLiteral("Allowed *.jpeg, *.jpg, *.png, *.gif, *.bmp, *.webp, *.tiff, *.tif"), frame);
    allowed->setObjectName(QStringLiteral("allowedTypes"));
    allowed->setStyleSheet(QStringLiteral("color: grey;"));
    allowed->setAlignment(Qt::AlignCenter);
    allowed->setWordWrap(true);
    column->addWidget(allowed);
    column->addSpacing(30);
    // Left without text here; showPicture() labels it "Select" or "Change". It starts the same
    // pick as the circle, and it stays visible on all three pages.
    m_pick = new QPushButton(frame);
    m_pick->setObjectName(QStringLiteral("pickPicture"));
    m_pick->setCursor(Qt::PointingHandCursor);
    connect(m_pick, &QPushButton::clicked, this, [this] { pickPicture(); });
    column->addWidget(m_pick, 0, Qt::AlignCenter);
    column->addSpacing(50);
    return frame;
}

// A picked file wins over the stored picture, and the upload circle is left for a new category
// with nothing picked. To be called again whenever m_picked changes.
void CategoryFormScreen::showPicture()
{
    if (m_picked) {
        m_pickedPicture->setPixmap(pickedPicturePreview(*m_picked, QSize(m_pickedPicture->width(), 300)));
        m_pictureStack->setCurrentWidget(m_pickedPicture);
    } else if (m_editing) {
        m_currentPicture->setAddress(currentPicture());
        m_pictureStack->setCurrentWidget(m_currentPicture);
    } else {
        m_pictureStack->setCurrentWidget(m_uploadCircle);
    }
    // The edit form reads "Change" even before a pick; the create form does so only while a picked
    // file is held.
    m_pick->setText(m_editing || m_picked ? QStringLiteral("Change") : QStringLiteral("Select"));
}

QCoro::Task<void> CategoryFormScreen::pickPicture()
{
    // The form may be closed while the picker is open; the guarded pointer then turns null and no
    // member is touched.
    QPointer<CategoryFormScreen> self(this);
    // Two levels of optional: an empty outer one leaves the form as it was, while an empty inner
    // one is a cancelled pick and ends up as an empty m_picked.
    std::optional<std::optional<ImageFile>> outcome = co_await pickImageOver(m_services, this);
    if (!self || !outcome)
        co_return;
    // A cancelled pick drops the one picked before.
    m_picked = std::move(*outcome);
    // After a cancelled pick this returns to the stored picture when editing and to the upload
    // circle when creating.
    showPicture();
}

// The validator returns a message for a bad name and nothing for a good one, so true means the
// name may be saved. It runs on each user edit and once more before saving, which covers a name
// nobody has edited.
bool CategoryFormScreen::validate()
{
    const std::optional<QString> message = CategoryInputValidator::nameValidator(m_name->text());
    m_message->setText(message.value_or(QString()));
    m_message->setVisible(message.has_value());
    return !message;
}

// Keeps the flag, the button's text and the spinner in step, so change m_busy only through here.
// The button stays enabled; the check in validateCategoryAndCreate() is what stops a second save.
void CategoryFormScreen::setBusy(bool busy)
{
    m_busy = busy;
    if (m_editing)
        m_save->setText(busy ? QStringLiteral("Updating...") : QStringLiteral("Update Category"));
    else
        m_save->setText(busy ? QStringLiteral("Creating...") : QStringLiteral("Create Category"));
    m_spinner->setVisible(busy);
    emit busyChanged(busy);
}

QCoro::Task<void> CategoryFormScreen::validateCategoryAndCreate()
{
    // A press while a save runs does nothing.
    if (m_busy)
        co_return;
    if (!validate())
        co_return;
    // _createCategory() sets the busy flag before it first suspends, so no second press can slip
    // in between the check and the flag.
    co_await _createCategory();
}

QCoro::Task<void> CategoryFormScreen::_createCategory()
{
    QPointer<CategoryFormScreen> self(this);
    setBusy(true);
    try {
        FormValues values;
        // The fields are read before the upload is awaited, so what is typed during the upload
        // does not get into this save.
        values.name = m_name->text();
        values.mandatoryStock = m_stock->isChecked();
        values.mandatorySerialNumber = m_serial->isChecked();
        if (m_picked) {
            // The picture goes first because the record carries the value the upload returns. The
            // form may be closed meanwhile, hence the check right after; in that case no category
            // is sent.
            values.image = co_await uploadPickedPicture(m_services, *m_picked);
            if (!self)
                co_return;
        } else {
            // With nothing picked, an edited category keeps its picture and a new one takes the
            // store's.
            values.image = m_editing ? currentPicture() : m_store.image;
        }
        // Read after the upload, so the timestamps mark the save and not the press of the button.
        values.now = m_services->nowMs ? m_services->nowMs() : QDateTime::currentMSecsSinceEpoch();
        // record() and send() are the subclass's, which is where creating and updating part ways.
        // setBusy is passed along, so the busy state on this path is left to finishFormSave().
        co_await finishFormSave(this, send(record(values)), successText(),
                                std::bind_front(&CategoryFormScreen::setBusy, this));
        // Leaves without touching the form, which may be closed by now. The setBusy(false) at the
        // end is thus reached only after a caught exception.
        co_return;
    } catch (const std::exception &error) {
        // An upload can also fail after the form has closed; the error is then dropped, as there
        // is no form left to report it.
        if (!self)
            co_return;
        handleError(error);
    }
    // Lets the user press save again after the failure, with the typed values still in place.
    setBusy(false);
}

// `firstName` prefills the name field, and no value leaves it empty. Both boxes start unticked.
CreateCategoryScreen::CreateCategoryScreen(StoreModel store, std::optional<QString> firstName,
                                           const ScreenContext &services, QWidget *parent)
    : CategoryFormScreen(std::move(store), false, services, parent)
{
    setObjectName(QStringLiteral("CreateCategoryScreen"));
    build(firstName.value_or(QString()), false, false);
}

// Builds the record from scratch, so a field not set here goes out with CategoryModel's default.
CategoryModel CreateCategoryScreen::record(const FormValues &values) const
{
    CategoryModel category;
    category.mandatoryStock = values.mandatoryStock;
    category.mandatorySerialNumber = values.mandatorySerialNumber;
    category.name = values.name;
    category.store = m_store.id;
    category.availableStores = QStringList();
    category.image = values.image;
    // The same moment goes into all three times, so a new category has equal creation and update
    // times.
    category.serverTimestamp = values.now;
    category.createdOn = values.now;
    category.updatedOn = values.now;
    return category;
}

QCoro::Task<ApiResponse> CreateCategoryScreen::send(CategoryModel record)
{
    return api::postCategory(record);
}

// Calls build() only here, once m_category is set, because the starting values come from it.
EditCategoryScreen::EditCategoryScreen(StoreModel store, CategoryModel category, const ScreenContext &services,
                                       QWidget *parent)
    : CategoryFormScreen(std::move(store), true, services, parent)
    , m_category(std::move(category))
{
    setObjectName(QStringLiteral("EditCategoryScreen"));
    build(m_category.name, m_category.mandatoryStock, m_category.mandatorySerialNumber);
}

// With name "Mobile Phones" and storedName "mobile phones", an untouched field sends "mobile
// phones", while typing "Mobile Phone" sends exactly that. If storedName is empty, the shown name
// is sent.
CategoryModel EditCategoryScreen::record(const FormValues &values) const
{
    // The category as stored: what the form does not edit (its stores, creation, flags, version) goes back as
    // it is.
    CategoryModel category = m_category;
    category.mandatoryStock = values.mandatoryStock;
    category.mandatorySerialNumber = values.mandatorySerialNumber;
    // A name left as shown keeps the stored text (its own casing); the title-cased form is only how it reads.
    category.name =
        values.name == m_category.name && !m_category.storedName.isEmpty() ? m_category.storedName : values.name;
    category.image = values.image;
    // createdOn is left alone; only the server timestamp and the update time move.
    category.serverTimestamp = values.now;
    category.updatedOn = values.now;
    return category;
}

// The counterpart of the create form's post: the base awaits send() without knowing which of the
// two calls it makes.
QCoro::Task<ApiResponse> EditCategoryScreen::send(CategoryModel record)
{
    return api::putCategory(record);
}

} // namespace pos
