/*
 * A four-step wizard gathers the details of a new store, its first staff member and its terminal,
 * then passes them to OnboardSetup. The three forms are built once and moved between layouts: each
 * sits on its own page during steps 0 to 2, and all three are stacked on the check page at step 3.
 * The step number m_step drives what shows, and next() moves it on when the current step's check
 * passes. Live queries fill the type, role and business selectors, while the chosen ids are held
 * in members, not read back from the boxes. entries() collects widgets and members into one value,
 * used both for the checks and for the set-up run.
 */
#include "screen/onboard/onboard_home_screen.h"

#include "config/administration_settings.h"
#include "model/document_snapshot.h"
#include "model/staff_role.h"
#include "model/store_type.h"
#include "platform/cloud_auth.h"
#include "platform/document_database.h"
#include "platform/live_query.h"
#include "platform/platform_helpers.h"
#include "route/navigator.h"
#include "route/pages/business_pages.h"
#include "util/toast.h"
#include "widget/busy_spinner.h"
#include "widget/controls/image_picking.h"
#include "widget/controls/input_widget.h"
#include "widget/controls/line_icons.h"
#include "widget/controls/named_choice.h"
#include "widget/controls/page_top_bar.h"
#include "widget/controls/tap_frame.h"
#include "widget/network_image.h"
#include "widget/pickers/user_search.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "model/json.h"

#include "util/logging.h"
#include <algorithm>

Q_LOGGING_CATEGORY(lcOnboardWizard, "pos.onboard.wizard")

namespace pos {

namespace {

// Side in pixels of both picture areas. showImages() asks for a preview two pixels smaller each
// way, so 198 by 198 inside the 200 square.
constexpr int kImageSide = 200;

// `image` cropped to fill a circle `side` pixels wide.
QIcon circularIcon(const QImage &image, int side)
{
    // A new pixmap holds undefined pixels, so it is filled with transparency first; otherwise the
    // corners outside the circle would show whatever was in memory.
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, side, side));
    // The clip has to be set before the image is drawn, since it affects later drawing and not
    // what is already painted.
    painter.setClipPath(circle);
    // Expanding makes the shorter side match `side` and lets the longer one overhang, so the
    // circle has no empty bands. A 64 by 32 image at side 32 stays 64 by 32 and is drawn at x =
    // (32 - 64) / 2 = -16, which cuts 16 pixels from the left and 16 from the right.
    const QImage scaled = image.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    painter.drawImage(QPoint((side - scaled.width()) / 2, (side - scaled.height()) / 2), scaled);
    return QIcon(pixmap);
}

QLabel *heading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    font.setPixelSize(16);
    label->setFont(font);
    return label;
}

// Gives back an empty box; its items come later, when the matching live query reports its
// documents. The object name is how the box can be found from outside.
QComboBox *liveChoice(const QString &objectName, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(objectName);
    box->setMinimumHeight(40);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return box;
}

// Label and control share the width 3 to 7, about 150 and 350 pixels of 500. The returned layout
// has no parent yet, so the caller must add it to another layout, which then owns it; the label
// already belongs to `parent`.
QHBoxLayout *labelledRow(const QString &label, QWidget *control, QWidget *parent)
{
    auto *row = new QHBoxLayout;
    auto *name = new QLabel(label, parent);
    name->setWordWrap(true);
    row->addWidget(name, 3);
    row->addWidget(control, 7);
    return row;
}

} // namespace

// Builds the services from the context before a screen exists, so the caller can pass them to the
// constructor or replace some of them first. Upload stays at its default when the context has
// none.
OnboardSetup::Services OnboardHomeScreen::setupServices(const ScreenContext &context)
{
    OnboardSetup::Services services;
    if (context.upload)
        services.upload = *context.upload;
    CloudAuth *auth = context.cloudAuth;
    // The user is looked up at each call, not once here, so a set-up started later sees whoever is
    // signed in at that moment. The lambda keeps the bare CloudAuth pointer, which therefore has
    // to outlive the services.
    services.currentUserId = [auth] {
        const auto user = auth ? auth->currentUser() : std::nullopt;
        return user ? user->uid : QString();
    };
    services.nowMs = context.nowMs;
    services.printerAddress = config::newTerminalPrinterAddress();
    return services;
}

// The order of the steps matters. The country is set before _storeForm() shows it, the forms exist
// before the pages take them in, and showImages() and showStep() come last because they use the
// previews, holders, markers and buttons made above. The context is kept by address, so it must
// outlive the screen.
OnboardHomeScreen::OnboardHomeScreen(const ScreenContext &context, OnboardSetup::Services setup, QWidget *parent)
    : QWidget(parent)
    , m_context(&context)
{
    setObjectName(QStringLiteral("OnboardHomeScreen"));
    // A plain QWidget subclass does not paint a style sheet background without this attribute. The
    // `#` selector limits the white to this widget, so the children keep their own look.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#OnboardHomeScreen { background: white; }"));
    // The country shown until a business is chosen; from then on chooseBusiness() sets it. If the
    // table has no such entry, an empty model stands in.
    m_country = CountryTable::instance().byIsoCode(u"US").value_or(CountryModel());
    m_setup = new OnboardSetup(std::move(setup), this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = new PageTopBar(QStringLiteral("Create your store"), this, PageTopBar::Leading::close, this);
    m_back = new QPushButton(QStringLiteral("<Back"), m_bar);
    m_back->setObjectName(QStringLiteral("wizardBack"));
    m_back->setFlat(true);
    m_next = new QPushButton(QStringLiteral("Next>"), m_bar);
    m_next->setObjectName(QStringLiteral("wizardNext"));
    m_next->setFlat(true);
    m_bar->addTrailing(m_back);
    m_bar->addTrailing(m_next);
    connect(m_back, &QPushButton::clicked, this, &OnboardHomeScreen::back);
    connect(m_next, &QPushButton::clicked, this, &OnboardHomeScreen::next);
    column->addWidget(m_bar);

    m_forms[0] = _storeForm();
    m_forms[1] = _staffForm();
    m_forms[2] = _terminalForm();

    m_pages = new QStackedWidget(this);
    const QString notices[3] = {
        QStringLiteral("Facing issues ? Send a mail to ") + config::supportEmail() +
            QStringLiteral(" or WhatsApp us @\n") + config::supportTelephone(),
        QStringLiteral("Facing issues ? Send a mail to ") + config::secondSupportEmail() +
            QStringLiteral(" or WhatsApp us @\n") + config::supportTelephone(),
        QStringLiteral("About store Terminal"),
    };
    // The first three pages share one shape: a notice on the left half and a scrolling form on the
    // right. They are added in step order, because showStep() uses m_step directly as the page
    // index; the check page added afterwards gets index 3.
    for (int i = 0; i < 3; ++i) {
        auto *page = new QWidget(m_pages);
        auto *row = new QHBoxLayout(page);
        row->addWidget(notice(notices[i], page), 1);
        auto *scroll = new QScrollArea(page);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto *holder = new QWidget(scroll);
        m_formHolders[i] = new QVBoxLayout(holder);
        m_formHolders[i]->addWidget(m_forms[i]);
        // The stretch keeps a short form at the top of the scroll area. showStep() puts the form
        // back at position 0, ahead of this stretch, so the stretch is added once and never
        // rebuilt.
        m_formHolders[i]->addStretch(1);
        scroll->setWidget(holder);
        row->addWidget(scroll, 1);
        m_pages->addWidget(page);
        m_stepPages.append(page);
    }
    auto *check = new QWidget(m_pages);
    auto *checkRow = new QHBoxLayout(check);
    auto *checkScroll = new QScrollArea(check);
    checkScroll->setFrameShape(QFrame::NoFrame);
    checkScroll->setWidgetResizable(true);
    checkScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *checkHolder = new QWidget(checkScroll);
    // Left empty here. showStep() fills this column with headings and the three forms on entering
    // the check step and empties it again at the next step change.
    m_checkColumn = new QVBoxLayout(checkHolder);
    checkScroll->setWidget(checkHolder);
    checkRow->addWidget(checkScroll, 1);
    checkRow->addWidget(buildReferral(check), 1);
    m_pages->addWidget(check);
    m_stepPages.append(check);
    column->addWidget(m_pages, 1);

    // The step markers.
    auto *markers = new QFrame(this);
    markers->setObjectName(QStringLiteral("stepMarkers"));
    auto *markerRow = new QHBoxLayout(markers);
    const QList<QPair<QString, LineIcon>> steps{
        {QStringLiteral("Store Info"), LineIcon::storefront},
        {QStringLiteral("Create Staff"), LineIcon::runner},
        {QStringLiteral("Setup Terminal"), LineIcon::pointOfSale},
        {QStringLiteral("Create Store"), LineIcon::cloudUpload},
    };
    for (int i = 0; i < steps.size(); ++i) {
        if (i > 0) {
            auto *chevron = new QLabel(QStringLiteral("›"), markers);
            chevron->setStyleSheet(QStringLiteral("color: grey; font-size: 20px;"));
            markerRow->addWidget(chevron);
        }
        auto *marker = new QWidget(markers);
        marker->setObjectName(QStringLiteral("stepMarker%1").arg(i + 1));
        auto *markerLayout = new QHBoxLayout(marker);
        auto *icon = new QLabel(marker);
        // showStep() finds the icon inside its marker by this object name and colours it, without
        // testing for null, so the name has to stay the same in both places.
        icon->setObjectName(QStringLiteral("markerIcon"));
        icon->setPixmap(lineIcon(steps[i].second, Qt::white).pixmap(24, 24));
        icon->setFixedSize(36, 36);
        icon->setAlignment(Qt::AlignCenter);
        markerLayout->addWidget(icon);
        auto *texts = new QVBoxLayout;
        texts->addWidget(new QLabel(QStringLiteral("Step %1").arg(i + 1), marker));
        texts->addWidget(new QLabel(steps[i].first, marker));
        markerLayout->addLayout(texts);
        markerRow->addWidget(marker);
        m_markers.append(marker);
    }
    markerRow->addStretch(1);
    m_setupButton = new QPushButton(QStringLiteral("Setup your store"), markers);
    m_setupButton->setObjectName(QStringLiteral("setupStoreButton"));
    m_setupButton->setCursor(Qt::PointingHandCursor);
    m_setupButton->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 16px; "
                                                "padding: 10px 18px; font-weight: bold; }")
                                     .arg(getPrimaryColor().name()));
    // setUpStore() is a coroutine and its task is dropped here: QCoro starts a task at once and
    // lets it run on after the handle is gone. That is why the coroutine guards itself against the
    // screen being destroyed.
    connect(m_setupButton, &QPushButton::clicked, this, [this] { setUpStore(); });
    markerRow->addWidget(m_setupButton);
    column->addWidget(markers);

    // The panel over the centre while the set-up runs; the rest stays usable.
    m_overlay = new QFrame(this);
    m_overlay->setObjectName(QStringLiteral("setupOverlay"));
    // Clicks pass through the panel to the widgets below, so showing it does not block the wizard.
    // A second press of the set-up button is stopped in setUpStore() instead.
    m_overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_overlay->setStyleSheet(
        QStringLiteral("#setupOverlay { background: rgba(97, 97, 97, 70%); border-radius: 10px; }"));
    auto *overlayLayout = new QVBoxLayout(m_overlay);
    auto *wait = new QLabel(QStringLiteral("Please wait, Setting up store..."), m_overlay);
    wait->setObjectName(QStringLiteral("setupWaitText"));
    wait->setStyleSheet(QStringLiteral("color: white;"));
    wait->setAlignment(Qt::AlignCenter);
    overlayLayout->addWidget(wait);
    overlayLayout->addWidget(new BusySpinner(28, Qt::white, m_overlay), 0, Qt::AlignCenter);
    m_overlay->resize(320, 110);
    m_overlay->hide();
    // The panel is in no layout, so its place is worked out whenever the running state changes. On
    // a 1000 by 700 screen the 320 by 110 panel goes to (340, 295). It is raised so that pages
    // added to the screen earlier or later cannot cover it.
    connect(m_setup, &OnboardSetup::runningChanged, this, [this](bool running) {
        m_overlay->move((width() - m_overlay->width()) / 2, (height() - m_overlay->height()) / 2);
        m_overlay->setVisible(running);
        m_overlay->raise();
    });

    // Types and roles are queried alike: not deleted, sorted by name. The selectors are refilled
    // whenever a result changes, so an entry added elsewhere turns up while the wizard is open.
    DocumentQuery types(QStringLiteral("StoreType"));
    types.where(QStringLiteral("deleted"), FieldOperator::equal, Json(false)).orderedBy(QStringLiteral("name"));
    m_types = new LiveQuery(m_context->queryListener, std::move(types), this, this);
    connect(m_types, &LiveQuery::resultChanged, this, &OnboardHomeScreen::showTypes);
    DocumentQuery roles(QStringLiteral("StaffRole"));
    roles.where(QStringLiteral("deleted"), FieldOperator::equal, Json(false)).orderedBy(QStringLiteral("name"));
    m_roles = new LiveQuery(m_context->queryListener, std::move(roles), this, this);
    connect(m_roles, &LiveQuery::resultChanged, this, &OnboardHomeScreen::showRoles);
    // The administrator's own businesses only: the selector never lists another's.
    const auto user = m_context->cloudAuth ? m_context->cloudAuth->currentUser() : std::nullopt;
    // The conditions apply together, so a deleted or blocked business is left out. The user id is
    // read once, when the screen is built; unlike currentUserId in the services, this query does
    // not follow a later change of user.
    DocumentQuery businesses(QStringLiteral("Business"));
    businesses
        .where(QStringLiteral("admin"), FieldOperator::arrayContains,
               Json((user ? user->uid : QString()).toStdString()))
        .where(QStringLiteral("env"), FieldOperator::equal, Json("productionRelease"))
        .where(QStringLiteral("deleted"), FieldOperator::equal, Json(false))
        .where(QStringLiteral("blocked"), FieldOperator::equal, Json(false))
        .orderedBy(QStringLiteral("name"));
    m_businesses = new LiveQuery(m_context->queryListener, std::move(businesses), this, this);
    connect(m_businesses, &LiveQuery::resultChanged, this, &OnboardHomeScreen::showBusinesses);

    showImages();
    showStep();
}

OnboardHomeScreen::~OnboardHomeScreen() = default;

bool OnboardHomeScreen::settingUp() const
{
    return m_setup->running();
}

QWidget *OnboardHomeScreen::notice(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("supportNotice"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

// Creates an input and records it under its label, which then serves as the key for field().
// Labels must therefore be unique across all three forms, as a second one of the same text could
// not be reached. `keyboard` is a KeyboardType passed as an int.
InputWidget *OnboardHomeScreen::addField(QVBoxLayout *layout, QWidget *parent, const QString &label, int maxLength,
                                         int keyboard, bool hidden)
{
    InputWidgetOptions options;
    options.maxLength = maxLength;
    options.keyboardType = KeyboardType(keyboard);
    options.hideText = hidden;
    auto *input = new InputWidget(label, options, parent);
    layout->addWidget(input);
    m_fields.append({label, input});
    return input;
}

// Looks an input up by its exact label, so "Name" finds the terminal's name and not "First Name".
// The referral box is a bare QLineEdit that is not in m_fields, hence its own case. An unknown
// label gives null.
QLineEdit *OnboardHomeScreen::field(const QString &label) const
{
    if (label == QLatin1String("Referral Code (Optional)"))
        return m_referral;
    for (const auto &[name, input] : m_fields) {
        if (name == label)
            return input->field();
    }
    return nullptr;
}

// A tappable square whose stack holds two faces: the prompt and the preview. `which` is 0 for the
// store logo and 1 for the staff picture, and the same index selects the entry in m_images,
// m_imagePrompt and m_imagePreview.
QWidget *OnboardHomeScreen::imageArea(int which, const QString &prompt, QWidget *parent)
{
    auto *area = new TapFrame([this, which] { pickImage(which); }, parent);
    area->setObjectName(which == 0 ? QStringLiteral("storeImageArea") : QStringLiteral("staffImageArea"));
    area->setFixedSize(kImageSide, kImageSide);
    auto *stack = new QStackedWidget(area);
    auto *layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(stack);
    auto *empty = new QWidget(stack);
    empty->setObjectName(QStringLiteral("imagePrompt"));
    empty->setAttribute(Qt::WA_StyledBackground);
    empty->setStyleSheet(QStringLiteral("#imagePrompt { background: %1; }").arg(getPrimaryColor().name()));
    auto *column = new QVBoxLayout(empty);
    column->setAlignment(Qt::AlignCenter);
    auto *camera = new QLabel(empty);
    camera->setPixmap(cameraSign(48, getPrimaryColor()));
    camera->setAlignment(Qt::AlignCenter);
    column->addWidget(camera);
    auto *text = new QLabel(prompt, empty);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("color: white;"));
    column->addWidget(text);
    stack->addWidget(empty);
    // The preview must remain a direct child of the stack, because showImages() reaches the stack
    // by casting the preview's parent. A wrapper widget between the two would make that cast
    // invalid.
    auto *preview = new QLabel(stack);
    preview->setAlignment(Qt::AlignCenter);
    stack->addWidget(preview);
    m_imagePrompt[which] = empty;
    m_imagePreview[which] = preview;
    return area;
}

// The labels given here are also lookup keys: entries() asks for the same strings, spelling
// included. Changing one here without changing it there would make field() return null, which
// entries() dereferences.
QWidget *OnboardHomeScreen::_storeForm()
{
    auto *form = new QWidget(this);
    form->setObjectName(QStringLiteral("storeForm"));
    auto *layout = new QVBoxLayout(form);
    layout->addWidget(imageArea(0, QStringLiteral("Select your store logo"), form), 0, Qt::AlignHCenter);
    addField(layout, form, QStringLiteral("Store name"), 99);
    addField(layout, form, QStringLiteral("Tax Registeration Number"), 99);
    addField(layout, form, QStringLiteral("Contact Email"), 99, int(KeyboardType::email));
    addField(layout, form, QStringLiteral("Contact Number"), 99, int(KeyboardType::phone));
    addField(layout, form, QStringLiteral("Store Address"), 999);
    addField(layout, form, QStringLiteral("Barcode Prefix"), 3);
    addField(layout, form, QStringLiteral("Old Barcode Prefix"), 9);
    m_typeBox = liveChoice(QStringLiteral("storeTypeSelector"), form);
    // QComboBox emits `activated` when the user picks an item, not when code changes the index.
    // Refilling the box from the live query therefore cannot overwrite m_storeType; the member
    // holds the choice and the box displays it.
    connect(m_typeBox, &QComboBox::activated, this,
            [this](int index) { m_storeType = m_typeBox->itemData(index).toString(); });
    layout->addLayout(labelledRow(QStringLiteral("Type"), m_typeBox, form));
    auto *businessRow = new QWidget(form);
    auto *businessLine = new QHBoxLayout(businessRow);
    businessLine->setContentsMargins(0, 0, 0, 0);
    m_businessBox = liveChoice(QStringLiteral("businessSelector"), businessRow);
    // A business is more than an id: choosing one also sets the country and its label, so the pick
    // goes through chooseBusiness() instead of being stored directly.
    connect(m_businessBox, &QComboBox::activated, this,
            [this](int index) { chooseBusiness(m_businessBox->itemData(index).toString()); });
    businessLine->addWidget(m_businessBox, 1);
    auto *viewAdd = new QPushButton(QStringLiteral("View / Add"), businessRow);
    viewAdd->setObjectName(QStringLiteral("viewAddBusinesses"));
    connect(viewAdd, &QPushButton::clicked, this, &OnboardHomeScreen::viewBusinesses);
    businessLine->addWidget(viewAdd);
    layout->addLayout(labelledRow(QStringLiteral("Business"), businessRow, form));
    auto *countryRow = new QWidget(form);
    auto *countryLine = new QHBoxLayout(countryRow);
    countryLine->setContentsMargins(0, 0, 0, 0);
    m_countryFlag = new QLabel(countryRow);
    m_countryFlag->setPixmap(countryFlag(m_country, 20));
    // The country is a label, not a selector. It follows the chosen business and cannot be edited
    // on its own.
    m_countryLabel =
        new QLabel(m_country.name + QStringLiteral(" (") + m_country.currencyCode + QLatin1Char(')'), countryRow);
    m_countryLabel->setObjectName(QStringLiteral("countryLabel"));
    countryLine->addWidget(m_countryFlag);
    countryLine->addWidget(m_countryLabel, 1);
    layout->addLayout(labelledRow(QStringLiteral("Country of Operation"), countryRow, form));
    return form;
}

QWidget *OnboardHomeScreen::_staffForm()
{
    auto *form = new QWidget(this);
    form->setObjectName(QStringLiteral("staffForm"));
    auto *layout = new QVBoxLayout(form);
    layout->addWidget(imageArea(1, QStringLiteral("Select your staff image"), form), 0, Qt::AlignHCenter);
    addField(layout, form, QStringLiteral("First Name"), 99);
    addField(layout, form, QStringLiteral("Last Name"), 99);
    addField(layout, form, QStringLiteral("Phone"), 99, int(KeyboardType::phone));
    addField(layout, form, QStringLiteral("Email"), 99, int(KeyboardType::email));
    // The first staff member's PIN: four digits at most.
    for (const QString &label : {QStringLiteral("Password"), QStringLiteral("Retype Password")}) {
        InputWidget *input = addField(layout, form, label, 4, int(KeyboardType::number), true);
        // The pattern also matches empty text, so the field can be emptied again: "12" and "1234"
        // are accepted, "12a" and "12345" are refused as typed. The validator is a child of the
        // line edit and is destroyed with it.
        input->field()->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[0-9]{0,4}$")), input->field()));
    }
    m_roleBox = liveChoice(QStringLiteral("staffRoleSelector"), form);
    connect(m_roleBox, &QComboBox::activated, this,
            [this](int index) { m_staffRole = m_roleBox->itemData(index).toString(); });
    layout->addLayout(labelledRow(QStringLiteral("Type"), m_roleBox, form));
    return form;
}

QWidget *OnboardHomeScreen::_terminalForm()
{
    auto *form = new QWidget(this);
    form->setObjectName(QStringLiteral("terminalForm"));
    auto *layout = new QVBoxLayout(form);
    addField(layout, form, QStringLiteral("Name"), 99);
    // Hidden like the staff PIN but up to six characters long. The keyboard type is the number
    // one; no validator is attached here.
    addField(layout, form, QStringLiteral("PIN for Cash Drawer"), 6, int(KeyboardType::number), true);
    return form;
}

// Builds the referral box: a line edit with a hidden tag before it and a hidden result list below.
// Typing starts a search, tapping a result turns it into the tag, and the tag's cross takes it
// away again. The choice itself lives in m_referrer.
QWidget *OnboardHomeScreen::buildReferral(QWidget *parent)
{
    auto *panel = new QWidget(parent);
    auto *column = new QVBoxLayout(panel);
    column->addWidget(new QLabel(QStringLiteral("Referral Code (Optional)"), panel));
    auto *fieldRow = new QFrame(panel);
    fieldRow->setObjectName(QStringLiteral("referralBox"));
    fieldRow->setStyleSheet(QStringLiteral("#referralBox { border: 1px solid grey; border-radius: 5px; }"));
    fieldRow->setFixedHeight(44);
    auto *line = new QHBoxLayout(fieldRow);
    line->setContentsMargins(4, 2, 4, 2);
    m_tag = new QFrame(fieldRow);
    m_tag->setObjectName(QStringLiteral("referrerTag"));
    m_tag->setStyleSheet(QStringLiteral("#referrerTag { background: #E3F2FD; border-radius: 12px; }"));
    auto *tagLine = new QHBoxLayout(m_tag);
    tagLine->setContentsMargins(4, 2, 2, 2);
    m_tagImage = new NetworkImage(m_tag);
    m_tagImage->setObjectName(QStringLiteral("referrerTagImage"));
    m_tagImage->setCircular(true);
    m_tagImage->setImageSize(QSize(22, 22));
    tagLine->addWidget(m_tagImage);
    m_tagText = new QLabel(m_tag);
    m_tagText->setObjectName(QStringLiteral("referrerTagText"));
    tagLine->addWidget(m_tagText);
    auto *remove = new QToolButton(m_tag);
    remove->setObjectName(QStringLiteral("removeReferrer"));
    remove->setText(QStringLiteral("✕"));
    remove->setAutoRaise(true);
    connect(remove, &QToolButton::clicked, this, &OnboardHomeScreen::removeReferrer);
    tagLine->addWidget(remove);
    m_tag->hide();
    line->addWidget(m_tag);
    m_referral = new QLineEdit(fieldRow);
    m_referral->setObjectName(QStringLiteral("referralField"));
    m_referral->setMaxLength(15);
    m_referral->setFrame(false);
    line->addWidget(m_referral, 1);
    column->addWidget(fieldRow);
    m_results = new QWidget(panel);
    m_results->setObjectName(QStringLiteral("referralResults"));
    m_resultRows = new QVBoxLayout(m_results);
    m_resultRows->setAlignment(Qt::AlignTop);
    m_results->hide();
    column->addWidget(m_results);
    column->addStretch(1);

    m_search = new UserSearch(this);
    QPointer<OnboardHomeScreen> self(this);
    // Answers arrive later, possibly after the screen has been closed, so the callbacks hold a
    // QPointer and do nothing once it is null.
    m_search->onUsers = [self](const UsersModel &users) {
        if (self)
            self->showReferralResults(users);
    };
    // A refused or failed search shows no results.
    m_search->onRefused = [self](const QString &message) {
        posDebug(lcOnboardWizard).noquote() << "The referral search was refused:" << message;
        if (self)
            self->showReferralResults(UsersModel());
    };
    m_search->onError = m_search->onRefused;
    // `textEdited` reports typing but not clear() or setText(), so emptying the field in
    // chooseReferrer() or removeReferrer() starts no search. The call with no users is made to
    // drop the old rows; it would also show "No user found", which is why the list is hidden
    // straight after it.
    connect(m_referral, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_referralUntouched = false;
        // Nothing while the search runs.
        showReferralResults(UsersModel());
        m_results->hide();
        m_search->search(text);
    });
    return panel;
}

// Replaces the result rows. It is called with found users, with none after a failed search, and
// with none merely to clear the list, so what ends up visible depends on the state members as well
// as on the argument.
void OnboardHomeScreen::showReferralResults(const UsersModel &users)
{
    // Deleting a layout item leaves its widget alive, so both are dealt with. The widget goes
    // through deleteLater() because the row being tapped may be the one whose handler led here, by
    // way of chooseReferrer(). It is hidden first, as it would otherwise stay on screen until the
    // event loop deletes it.
    while (QLayoutItem *item = m_resultRows->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // Before any typing there is nothing to report, and once a referrer is chosen an answer still
    // on its way must not reopen the list. The old rows have already been removed by this point.
    if (m_referralUntouched || m_referrer) {
        m_results->hide();
        return;
    }
    if (users.users.isEmpty()) {
        auto *none = new QLabel(QStringLiteral("No user found"), m_results);
        none->setObjectName(QStringLiteral("noReferrerFound"));
        m_resultRows->addWidget(none);
    }
    QPointer<OnboardHomeScreen> self(this);
    for (const UserModel &user : users.users) {
        auto *row = new TapFrame(
            [self, user] {
                if (self)
                    self->chooseReferrer(user);
            },
            m_results);
        row->setObjectName(QStringLiteral("referrerRow"));
        row->setProperty("userId", user.id);
        auto *rowLine = new QHBoxLayout(row);
        auto *picture = new NetworkImage(row);
        picture->setCircular(true);
        picture->setImageSize(QSize(36, 36));
        if (user.image && !user.image->isEmpty())
            picture->setAddress(*user.image);
        rowLine->addWidget(picture);
        auto *texts = new QVBoxLayout;
        texts->addWidget(new QLabel(user.name.value_or(QString()), row));
        texts->addWidget(new QLabel(QStringLiteral("@") + user.username, row));
        rowLine->addLayout(texts, 1);
        m_resultRows->addWidget(row);
    }
    m_results->show();
}

void OnboardHomeScreen::chooseReferrer(const UserModel &user)
{
    // Set before the results are refreshed at the end: with a referrer present,
    // showReferralResults() removes the rows and hides the list. Without one it would put up "No
    // user found".
    m_referrer = user;
    m_referral->clear();
    m_referral->clearFocus();
    m_tagText->setText(QStringLiteral("@") + user.username);
    // A user without a picture: the tag shows the handle alone.
    const QString image = user.image.value_or(QString());
    m_tagImage->setAddress(image);
    m_tagImage->setVisible(!image.isEmpty());
    m_tag->show();
    showReferralResults(UsersModel());
}

// Drops the choice and leaves an empty field ready for typing. clearEntries() relies on it too,
// because the referral field is outside the m_fields list that it walks through.
void OnboardHomeScreen::removeReferrer()
{
    m_referrer.reset();
    m_referral->clear();
    m_tag->hide();
    m_referral->setFocus();
}

void OnboardHomeScreen::showTypes()
{
    // A chosen type that left the live list is no choice any more: the empty control and the checks agree.
    if (!showNamedChoice(m_typeBox, namedEntries<StoreTypeModel>(m_types->documents(), lcOnboardWizard(), "Store type"),
                         m_storeType, QStringLiteral("Select Store Type"), QStringLiteral("No Store Types Found !")))
        m_storeType.clear();
}

// Works as showTypes() does: when the box can no longer show the stored role, the member is
// emptied, so entries() does not pass on a role that is missing from the list.
void OnboardHomeScreen::showRoles()
{
    if (!showNamedChoice(m_roleBox, namedEntries<StaffRoleModel>(m_roles->documents(), lcOnboardWizard(), "Staff role"),
                         m_staffRole, QStringLiteral("Select Staff Role"), QStringLiteral("No Staff Roles Found !")))
        m_staffRole.clear();
}

// Rebuilds the list and the box from the latest result, then applies the current choice again. The
// models are kept in m_businessList because chooseBusiness() needs the whole business, not just
// the id stored in the box.
void OnboardHomeScreen::showBusinesses()
{
    m_businessList.clear();
    for (const DocumentSnapshot &document : m_businesses->documents()) {
        // One unreadable document is logged and left out, so it does not keep the other businesses
        // from being listed.
        try {
            m_businessList.append(BusinessModel::fromDocumentSnapshot(document));
        } catch (const std::exception &error) {
            posDebug(lcOnboardWizard).noquote()
                << "Business" << document.id() << "could not be read:" << errorMessage(error);
        }
    }
    // Clearing and refilling would emit index changes for states in between; they are held back
    // until the function returns.
    const QSignalBlocker blocker(m_businessBox);
    m_businessBox->clear();
    for (const BusinessModel &business : std::as_const(m_businessList)) {
        m_businessBox->addItem(business.name + QStringLiteral("    ") + business.currencyName + QStringLiteral(" (") +
                                   business.currencySymbol + QLatin1Char(')'),
                               business.id);
        if (business.image.isEmpty())
            continue;
        // The logo in a circle before the name, once it has loaded.
        QPointer<QComboBox> box(m_businessBox);
        NetworkImageCache::instance().load(business.image, m_businessBox,
                                           [box, id = business.id](const std::optional<QImage> &image) {
                                               // The row is looked up by id when the picture
                                               // arrives, not by the index it had when loading
                                               // began, since the box may have been refilled or
                                               // reordered by then. A destroyed box, a failed load
                                               // or a business that has left the list gives -1 and
                                               // changes nothing.
                                               const int index = box && image ? box->findData(id) : -1;
                                               if (index >= 0)
                                                   box->setItemIcon(index, circularIcon(*image, 32));
                                           });
    }
    m_businessBox->setPlaceholderText(m_businessList.isEmpty() ? QStringLiteral("No Business Found !")
                                                               : QStringLiteral("Select Business"));
    // The chosen business as it is now (its currency and country may have changed); one that left the list is no
    // choice any more, so the set-up never posts under it.
    if (!m_businessId.isEmpty())
        chooseBusiness(m_businessId);
}

// Makes `id` the chosen business, or clears the choice if the list lacks it. showBusinesses()
// passes m_businessId itself, so `id` may refer to the very member cleared below and must not be
// read after that.
void OnboardHomeScreen::chooseBusiness(const QString &id)
{
    const auto found = std::find_if(m_businessList.cbegin(), m_businessList.cend(),
                                    [&id](const BusinessModel &business) { return business.id == id; });
    if (found == m_businessList.cend()) {
        // The id and the model are cleared together, as entries() hands on both and they have to
        // describe the same business.
        m_businessId.clear();
        m_business.reset();
        m_businessBox->setCurrentIndex(-1);
        return;
    }
    m_businessId = id;
    m_business = *found;
    // The table's entry is preferred. For an ISO code it does not know, the country is put
    // together from the business's own fields, so the label still shows that business's country
    // name and currency.
    if (const auto country = CountryTable::instance().byIsoCode(found->isoCode)) {
        m_country = *country;
    } else {
        m_country = CountryModel{found->country,      found->isoCode,      found->iso3Code, found->phoneCode,
                                 found->currencyCode, found->currencyName, QString()};
    }
    m_countryLabel->setText(m_country.name + QStringLiteral(" (") + m_country.currencyCode + QLatin1Char(')'));
    m_countryFlag->setPixmap(countryFlag(m_country, 20));
    const QSignalBlocker blocker(m_businessBox);
    m_businessBox->setCurrentIndex(m_businessBox->findData(id));
}

// Opens the business list on a page of its own. Nothing is handed back: a business added there
// reaches the selector through the live query.
void OnboardHomeScreen::viewBusinesses()
{
    const BusinessListFactory *factory = findPage(*m_context, pages::businessListScreen);
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("onboardBusinessesPage"));
    page->setAttribute(Qt::WA_StyledBackground);
    page->setStyleSheet(QStringLiteral("#onboardBusinessesPage { background: white; }"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new PageTopBar(QStringLiteral("My Businesses"), page, PageTopBar::Leading::back, page));
    // A store chosen there does nothing here.
    if (factory && *factory) {
        if (QWidget *list = (*factory)([](StoreModel) {}, [] {}, page))
            column->addWidget(list, 1);
    }
    Navigator::openScreen(this, page);
}

QCoro::Task<void> OnboardHomeScreen::pickImage(int which)
{
    // The picker is awaited, and the screen may be closed meanwhile, so no member is touched until
    // `self` has been checked.
    QPointer<OnboardHomeScreen> self(this);
    // The outcome has two levels. An empty outer value leaves the present picture alone, while a
    // value that holds no picture replaces it and so brings the prompt back.
    auto outcome = co_await pickImageOver(m_context, this);
    if (!self || !outcome)
        co_return;
    // A cancelled or failed pick clears the picture.
    m_images[which] = std::move(*outcome);
    showImages();
}

// Brings both areas in line with m_images: a picked picture shows its preview, an empty entry
// shows the prompt. It has to be called after every change to m_images, as nothing else updates
// the areas.
void OnboardHomeScreen::showImages()
{
    for (int which = 0; which < 2; ++which) {
        auto *stack = static_cast<QStackedWidget *>(m_imagePreview[which]->parentWidget());
        if (m_images[which]) {
            m_imagePreview[which]->setPixmap(
                pickedPicturePreview(*m_images[which], QSize(kImageSide - 2, kImageSide - 2)));
            stack->setCurrentWidget(m_imagePreview[which]);
        } else {
            m_imagePreview[which]->clear();
            stack->setCurrentWidget(m_imagePrompt[which]);
        }
    }
}

// Takes a fresh snapshot of all three forms whatever the current step, which is possible because
// the forms exist from the start and are moved, not rebuilt. The selectors are represented by the
// stored ids, not by the text in the boxes.
OnboardEntries OnboardHomeScreen::entries() const
{
    auto text = [this](const char *label) { return field(QString::fromUtf8(label))->text(); };
    OnboardEntries e;
    e.storeName = text("Store name");
    e.trn = text("Tax Registeration Number");
    e.email = text("Contact Email");
    e.phone = text("Contact Number");
    e.address = text("Store Address");
    e.barcodePrefix = text("Barcode Prefix");
    e.oldBarcodePrefix = text("Old Barcode Prefix");
    e.storeImage = m_images[0];
    e.storeType = m_storeType;
    e.businessId = m_businessId;
    e.business = m_business;
    e.country = m_country;
    e.firstName = text("First Name");
    e.lastName = text("Last Name");
    e.staffPhone = text("Phone");
    e.staffEmail = text("Email");
    e.password = text("Password");
    e.retypePassword = text("Retype Password");
    e.staffImage = m_images[1];
    e.staffRole = m_staffRole;
    e.terminalName = text("Name");
    e.terminalPin = text("PIN for Cash Drawer");
    // A referrer counts once picked from the results; text merely typed into the referral field is
    // not passed on.
    if (m_referrer)
        e.referredBy = m_referrer->id;
    return e;
}

// Moves forward when checkOnboardStep() finds no fault with the current step; otherwise its
// message is shown as a toast and the step stays. The bounds here and in back() keep m_step
// between 0 and 3, which the arrays in showStep() depend on.
void OnboardHomeScreen::next()
{
    if (m_step >= 3)
        return;
    if (const auto failure = checkOnboardStep(m_step, entries())) {
        toast(*failure);
        return;
    }
    ++m_step;
    showStep();
}

void OnboardHomeScreen::back()
{
    if (m_step <= 0)
        return;
    --m_step;
    showStep();
}

// Applies m_step to the whole screen: title, buttons, place of the forms, page and markers. The
// widgets moved are the same ones each time, so typed text survives going back and forth.
void OnboardHomeScreen::showStep()
{
    static const QString titles[4] = {QStringLiteral("Create your store"), QStringLiteral("Create Staff"),
                                      QStringLiteral("Setup terminal"), QStringLiteral("Verify Details")};
    m_bar->titleLabel()->setText(titles[m_step]);
    m_back->setVisible(m_step > 0);
    m_next->setVisible(m_step < 3);
    m_setupButton->setVisible(m_step == 3);
    // The forms: in their own steps, or all three, still editable, in the check step.
    static const QString headings[3] = {QStringLiteral("Store Details"), QStringLiteral("Staff Details"),
                                        QStringLiteral("Terminal Details")};
    // Empties the check column before the forms are placed again. The headings are made anew for
    // each visit and are deleted; the forms are recognised by not bearing that name and are kept,
    // with just their layout items removed.
    while (QLayoutItem *item = m_checkColumn->takeAt(0)) {
        if (QWidget *widget = item->widget(); widget && widget->objectName() == QLatin1String("checkHeading"))
            widget->deleteLater();
        delete item;
    }
    for (int i = 0; i < 3; ++i) {
        if (m_step == 3) {
            QLabel *title = heading(headings[i], m_checkColumn->parentWidget());
            title->setObjectName(QStringLiteral("checkHeading"));
            m_checkColumn->addWidget(title);
            m_checkColumn->addWidget(m_forms[i]);
        } else {
            // Adding a widget to a layout takes it out of its former one and gives it the new
            // parent, so a form never sits in two places. Repeating this for a form already at
            // home is harmless.
            m_formHolders[i]->insertWidget(0, m_forms[i]);
        }
        // Qt hides a widget when its parent changes, so a form that has just been moved would stay
        // invisible without this.
        m_forms[i]->show();
    }
    if (m_step == 3)
        m_checkColumn->addStretch(1);
    m_pages->setCurrentIndex(m_step);
    for (int i = 0; i < m_markers.size(); ++i) {
        auto *icon = m_markers[i]->findChild<QLabel *>(QStringLiteral("markerIcon"));
        // Steps passed and the present one are coloured, later ones are grey: at m_step 2 the
        // first three icons have the primary colour and the fourth is grey. The 18 pixel radius is
        // half of the icon's 36, which makes it a circle.
        const QColor color = i <= m_step ? getPrimaryColor() : QColor(Qt::gray);
        icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 18px;").arg(color.name()));
        m_markers[i]->setProperty("reached", i <= m_step);
    }
}

// Empties what the user entered, called after a successful set-up. The images are reset before
// showImages() so that both areas go back to their prompts.
void OnboardHomeScreen::clearEntries()
{
    for (const auto &[label, input] : std::as_const(m_fields))
        input->field()->clear();
    m_images[0].reset();
    m_images[1].reset();
    m_storeType.clear();
    m_staffRole.clear();
    m_businessId.clear();
    m_business.reset();
    removeReferrer();
    showImages();
}

// Runs the set-up once at a time and closes the screen when it succeeds. If the run reports
// failure, the entries and the current step stay as they are, so the user can correct them and
// press the button again.
QCoro::Task<void> OnboardHomeScreen::setUpStore()
{
    if (m_setup->running())
        co_return;
    QPointer<OnboardHomeScreen> self(this);
    // The set-up reads the entries at each step, while the screen is still there. Named before the await: GCC 12
    // destroys a temporary made inside a co_await expression twice.
    std::function<OnboardEntries()> entries = [self]() { return self ? self->entries() : OnboardEntries(); };
    const bool done = co_await m_setup->run(entries);
    // The screen may have been destroyed during the run, so `self` is tested before any member is
    // used, and before `this` is passed to the navigator.
    if (!self || !done)
        co_return;
    clearEntries();
    Navigator::closeScreen(this);
}

} // namespace pos
