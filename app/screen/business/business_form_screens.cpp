/*
 * Builds the business form once, in the constructor, for both modes, and sends its contents
 * through the business API. Typed text lives in the input widgets, while the type, country,
 * decimals and picked logo live in members that the show functions draw from. save() takes the
 * create or the update path; each checks the entries, uploads a picked logo, fills a record and
 * waits for the reply. Those waits can outlast the form, so the code after them first tests a
 * QPointer to it. While m_busy is set, a further save returns at once and a spinner covers the
 * fields.
 */
#include "screen/business/business_form_screens.h"

#include "model/document_snapshot.h"
#include "model/store_type.h"
#include "platform/document_database.h"
#include "platform/live_query.h"
#include "platform/platform_helpers.h"
#include "route/loading_widget.h"
#include "route/navigator.h"
#include "util/api/business_api.h"
#include "util/clock.h"
#include "util/toast.h"
#include "widget/controls/image_picking.h"
#include "widget/controls/input_widget.h"
#include "widget/controls/named_choice.h"
#include "widget/controls/page_top_bar.h"
#include "widget/controls/responsive_helper.h"
#include "widget/controls/tap_frame.h"
#include "widget/network_image.h"
#include "widget/pickers/country_picker_dialog.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

#include "model/json.h"

#include <stdexcept>

Q_LOGGING_CATEGORY(lcBusinessForm, "pos.business.form")

namespace pos {

namespace {

// Side of the square logo area in pixels; the edit form's current logo and the preview of a picked
// one are sized from it too.
constexpr int kLogoSide = 320;

// The business's country fields from a record of the country table.
void takeCountry(BusinessModel &record, const CountryModel &country)
{
    // Both saves copy these six fields together, so name, codes and currency come from one table
    // row. The decimals are left out: the create path sets them from m_decimals, the update path
    // keeps those of the business.
    record.country = country.name;
    record.isoCode = country.isoCode;
    record.iso3Code = country.iso3Code;
    record.phoneCode = country.phoneCode;
    record.currencyCode = country.currencyCode;
    record.currencyName = country.currencyName;
}

} // namespace

BusinessFormScreen::BusinessFormScreen(Mode mode, std::optional<BusinessModel> business, BusinessServices services,
                                       QWidget *parent)
    : QWidget(parent)
    , m_mode(mode)
    , m_services(std::move(services))
    , m_business(std::move(business))
{
    const bool create = m_mode == Mode::create;
    setObjectName(create ? QStringLiteral("CreateBusinessScreen") : QStringLiteral("EditBusinessScreen"));
    setAttribute(Qt::WA_StyledBackground);
    // The selector names this object only, so the white background is not inherited by the child
    // widgets. A plain QWidget subclass paints a style sheet background only with
    // WA_StyledBackground, set above.
    setStyleSheet(QStringLiteral("#%1 { background: white; }").arg(objectName()));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (create)
        layout->addWidget(new PageTopBar(QStringLiteral("Create Business"), this, PageTopBar::Leading::close, this));
    m_pages = new QStackedWidget(this);
    layout->addWidget(m_pages, 1);

    auto *scroll = new QScrollArea(m_pages);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_form = new QWidget(scroll);
    m_form->setObjectName(QStringLiteral("businessForm"));
    auto *row = new QHBoxLayout(m_form);
    row->setContentsMargins(16, 16, 64, 16);
    row->setSpacing(24);
    m_logoColumn = new QWidget(m_form);
    auto *logoColumnLayout = new QVBoxLayout(m_logoColumn);
    logoColumnLayout->setContentsMargins(0, 0, 0, 0);
    // The logo is later inserted at index 0, before this stretch, which keeps it at the top of a
    // column as tall as the fields.
    logoColumnLayout->addStretch(1);
    row->addWidget(m_logoColumn, 2);
    m_fieldsColumn = new QWidget(m_form);
    auto *fields = new QVBoxLayout(m_fieldsColumn);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(10);
    row->addWidget(m_fieldsColumn, 3);
    scroll->setWidget(m_form);
    // The order of these two pages matters: setBusy() switches by index, 0 for the form and 1 for
    // the spinner.
    m_pages->addWidget(scroll);
    m_pages->addWidget(new LoadingWidget(m_pages));

    // The logo area belongs to no layout yet; placeLogo() at the end of the constructor puts it in
    // one of the two columns.
    m_logoArea = _buildImagePicker();

    struct FieldSpec
    {
        const char *key;
        QString createLabel;
        QString editLabel;
        int limit;
        KeyboardType keyboard;
    };
    // List order is the order on screen. The keys are what field() looks up, and its callers in
    // the fill, check and save functions use the result without a null test, so a changed key must
    // change there as well. Each key also names two widgets: "name" gives "nameInput" and
    // "nameField".
    const QList<FieldSpec> specs{
        {"name", QStringLiteral("Business name"), QStringLiteral("Name"), 99, KeyboardType::text},
        {"email", QStringLiteral("Contact Email"), QStringLiteral("Contact Email"), 99, KeyboardType::email},
        {"phone", QStringLiteral("Contact Number"), QStringLiteral("Contact Number"), 99, KeyboardType::phone},
        {"address", QStringLiteral("Business Address"), QStringLiteral("Address"), 999, KeyboardType::text},
        {"trn", QStringLiteral("Tax Registeration Number"), QStringLiteral("Tax Registeration Number (Optional)"), 99,
         KeyboardType::text},
    };
    for (const FieldSpec &entry : specs) {
        InputWidgetOptions options;
        options.maxLength = entry.limit;
        options.keyboardType = entry.keyboard;
        auto *input = new InputWidget(create ? entry.createLabel : entry.editLabel, options, m_fieldsColumn);
        const QString key = QString::fromLatin1(entry.key);
        input->setObjectName(key + QStringLiteral("Input"));
        input->field()->setObjectName(key + QStringLiteral("Field"));
        fields->addWidget(input);
        m_fields.append({key, input});
    }

    auto *typeRow = new QHBoxLayout;
    auto *typeLabel = new QLabel(QStringLiteral("Type"), m_fieldsColumn);
    typeRow->addWidget(typeLabel, 3);
    typeRow->addWidget(_buildTypeSelector(), 7);
    fields->addLayout(typeRow);

    auto *countryRow = new QHBoxLayout;
    countryRow->addWidget(new QLabel(QStringLiteral("Country of Operation"), m_fieldsColumn), 3);
    // The row is built as a tap target in both modes, but the handler acts only when creating; the
    // edit form shows a plain arrow cursor to match.
    auto *countryArea = new TapFrame(
        [this] {
            if (m_mode == Mode::create)
                _changeCountry();
        },
        m_fieldsColumn);
    countryArea->setObjectName(QStringLiteral("countryRow"));
    if (!create)
        countryArea->setCursor(Qt::ArrowCursor);
    auto *countryLine = new QHBoxLayout(countryArea);
    countryLine->setContentsMargins(0, 6, 0, 6);
    m_countryFlag = new QLabel(countryArea);
    m_countryFlag->setObjectName(QStringLiteral("countryFlag"));
    m_countryLabel = new QLabel(countryArea);
    m_countryLabel->setObjectName(QStringLiteral("countryLabel"));
    m_countryLabel->setWordWrap(true);
    if (create) {
        countryLine->addWidget(m_countryFlag);
        countryLine->addWidget(m_countryLabel, 1);
        auto *change = new QLabel(QStringLiteral("Tap to Change"), countryArea);
        change->setObjectName(QStringLiteral("changeCountry"));
        change->setStyleSheet(QStringLiteral("color: #2196F3; font-weight: bold;"));
        countryLine->addWidget(change);
    } else {
        countryLine->addWidget(m_countryLabel, 1);
        countryLine->addWidget(m_countryFlag);
    }
    countryRow->addWidget(countryArea, 7);
    fields->addLayout(countryRow);

    m_save =
        new QPushButton(create ? QStringLiteral("Create Business") : QStringLiteral("Update Business"), m_fieldsColumn);
    m_save->setObjectName(QStringLiteral("saveBusinessButton"));
    m_save->setCursor(Qt::PointingHandCursor);
    m_save->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 0; "
                                         "padding: 12px; font-weight: bold; }")
                              .arg(getPrimaryColor().name()));
    // The returned task is dropped here. A QCoro coroutine starts at once and keeps running
    // without its task object, so the save goes on after this click handler returns.
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    fields->addWidget(m_save);
    fields->addStretch(1);

    // This must come after the inputs, type selector and country labels exist, because filling and
    // showing write straight into them. A new business starts with the US record and 2 decimals
    // until another country is chosen.
    if (create) {
        m_country = CountryTable::instance().byIsoCode(u"US");
        m_decimals = 2;
    } else {
        fillFromBusiness();
    }
    showCountry();
    showLogo();
    placeLogo();
}

BusinessFormScreen::~BusinessFormScreen() = default;

// Searches the short list in order and gives null for a key that is not in it.
QLineEdit *BusinessFormScreen::field(const QString &key) const
{
    for (const auto &[name, input] : m_fields) {
        if (name == key)
            return input->field();
    }
    return nullptr;
}

void BusinessFormScreen::setBusiness(BusinessModel business)
{
    // What was typed stays; the fields the form does not show follow the latest business.
    m_business = std::move(business);
    // The constructor already fills the form when it is given a business, so later calls normally
    // reach the second branch. There only the logo follows the new business, and only while no
    // picked picture is waiting to be saved; text and chosen type are left alone.
    if (!m_initialised)
        fillFromBusiness();
    else if (!m_pickedLogo)
        showLogo();
}

void BusinessFormScreen::fillFromBusiness()
{
    // Filling happens at most once. Without the m_initialised test, each newer business would
    // overwrite what the user is typing.
    if (!m_business || m_initialised)
        return;
    m_initialised = true;
    const BusinessModel &b = *m_business;
    field(QStringLiteral("name"))->setText(b.name);
    field(QStringLiteral("email"))->setText(b.email);
    field(QStringLiteral("phone"))->setText(b.phone);
    field(QStringLiteral("address"))->setText(b.address);
    field(QStringLiteral("trn"))->setText(b.trn);
    m_type = b.type;
    m_decimals = b.decimal;
    // In the edit form this record is only for display: the update looks the country up again from
    // the business itself.
    m_country = CountryTable::instance().byIsoCode(b.isoCode);
    if (!m_country) {
        // A code the table does not know: the business's own texts.
        CountryModel own;
        own.name = b.country;
        own.isoCode = b.isoCode;
        own.iso3Code = b.iso3Code;
        own.phoneCode = b.phoneCode;
        own.currencyCode = b.currencyCode;
        own.currencyName = b.currencyName;
        m_country = own;
    }
    // Selects the business's type if the list of types has already arrived; otherwise this does
    // nothing, and the list's first result makes the selection.
    showTypes();
}

QWidget *BusinessFormScreen::_buildImagePicker()
{
    auto *area = new TapFrame([this] { pickLogo(); }, this);
    area->setObjectName(QStringLiteral("logoArea"));
    // The fixed size keeps the area the same whichever page of the stack is shown and whichever
    // column holds it.
    area->setFixedSize(kLogoSide, kLogoSide);
    auto *stack = new QStackedWidget(area);
    auto *areaLayout = new QVBoxLayout(area);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    areaLayout->addWidget(stack);
    // Only one of m_logoPrompt and m_currentLogo is created, by mode; the other stays null.
    // showLogo() branches on the same mode, so it never touches the missing one.
    if (m_mode == Mode::create) {
        area->setStyleSheet(QStringLiteral("#logoArea { background: white; border: 1px solid #E0E0E0; "
                                           "border-radius: 4px; }"));
        auto *prompt = new QWidget(stack);
        prompt->setObjectName(QStringLiteral("logoPrompt"));
        prompt->setAttribute(Qt::WA_StyledBackground);
        prompt->setStyleSheet(QStringLiteral("#logoPrompt { background: %1; }").arg(getPrimaryColor().name()));
        auto *column = new QVBoxLayout(prompt);
        column->setAlignment(Qt::AlignCenter);
        auto *camera = new QLabel(prompt);
        camera->setPixmap(cameraSign(75, getPrimaryColor()));
        camera->setAlignment(Qt::AlignCenter);
        column->addWidget(camera);
        auto *text = new QLabel(QStringLiteral("Select your business logo"), prompt);
        text->setObjectName(QStringLiteral("logoPromptText"));
        text->setAlignment(Qt::AlignCenter);
        text->setStyleSheet(QStringLiteral("color: white;"));
        column->addWidget(text);
        stack->addWidget(prompt);
        m_logoPrompt = prompt;
    } else {
        m_currentLogo = new NetworkImage(stack);
        m_currentLogo->setObjectName(QStringLiteral("currentLogo"));
        m_currentLogo->setImageSize(QSize(kLogoSide, kLogoSide));
        m_currentLogo->setFit(NetworkImage::Fit::contain);
        stack->addWidget(m_currentLogo);
    }
    // The preview page exists in both modes and covers the prompt or the current logo once a
    // picture is picked.
    m_logoPreview = new QLabel(stack);
    m_logoPreview->setObjectName(QStringLiteral("pickedLogo"));
    m_logoPreview->setAlignment(Qt::AlignCenter);
    stack->addWidget(m_logoPreview);
    return area;
}

QWidget *BusinessFormScreen::_buildTypeSelector()
{
    auto *box = new QFrame(m_fieldsColumn);
    box->setObjectName(QStringLiteral("typeBox"));
    box->setFixedHeight(60);
    box->setStyleSheet(QStringLiteral("#typeBox { border: 1px solid grey; border-radius: 10px; }"));
    auto *boxLayout = new QHBoxLayout(box);
    boxLayout->setContentsMargins(8, 4, 8, 4);
    m_typeSelector = new QComboBox(box);
    m_typeSelector->setObjectName(QStringLiteral("typeSelector"));
    m_typeSelector->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_typeSelector->setStyleSheet(QStringLiteral("QComboBox { border: none; }"));
    boxLayout->addWidget(m_typeSelector);
    // The activated signal comes only from a user's choice, not from code changing the list.
    // Refilling the selector in showTypes() therefore cannot overwrite m_type, which stays the one
    // record of the choice.
    connect(m_typeSelector, &QComboBox::activated, this,
            [this](int index) { m_type = m_typeSelector->itemData(index).toString(); });
    // Follows the store types not marked deleted, sorted by name. Each change of the result runs
    // showTypes(), so types added or removed while the form is open show up in the selector.
    DocumentQuery query(QStringLiteral("StoreType"));
    query.where(QStringLiteral("deleted"), FieldOperator::equal, Json(false)).orderedBy(QStringLiteral("name"));
    m_types = new LiveQuery(m_services.context->queryListener, std::move(query), this, this);
    connect(m_types, &LiveQuery::resultChanged, this, &BusinessFormScreen::showTypes);
    return box;
}

void BusinessFormScreen::showTypes()
{
    // fillFromBusiness() can call this before the first result has come; the selector then waits
    // for the resultChanged signal.
    if (!m_types || !m_types->hasResult())
        return;
    // The business's type stays chosen even while it is not among the live ones (an update sends it back).
    showNamedChoice(m_typeSelector, namedEntries<StoreTypeModel>(m_types->documents(), lcBusinessForm(), "Store type"),
                    m_type, QStringLiteral("Select Store Type"), QStringLiteral("No Store Types Found !"));
}

QString BusinessFormScreen::_buildCurrencyDropdownItem(const CountryModel &country)
{
    return CountryPickerDialog::_buildCurrencyDropdownItem(country);
}

void BusinessFormScreen::_changeCountry()
{
    // open() returns at once, so the choice arrives through the accepted signal. Closing deletes
    // the dialog by a deferred delete, which leaves its chosen record readable inside the handler.
    // Leaving the dialog without accepting keeps the current country.
    auto *dialog = new CountryPickerDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<BusinessFormScreen> self(this);
    connect(dialog, &QDialog::accepted, this, [self, dialog] {
        if (self && dialog->chosenRecord())
            self->chooseCountry(*dialog->chosenRecord());
    });
    dialog->open();
}

void BusinessFormScreen::chooseCountry(const CountryModel &country)
{
    m_country = country;
    // The decimals are derived from the currency, so they must change together with the country;
    // _createBusiness() sends both. Going from a dollar to a dinar country moves m_decimals from 2
    // to 3.
    m_decimals = decimalsForCurrency(country.currencyName);
    showCountry();
}

void BusinessFormScreen::showCountry()
{
    // The table may have no match for a code, which leaves m_country empty; the row is then blank.
    if (!m_country) {
        m_countryLabel->clear();
        m_countryFlag->clear();
        return;
    }
    // A country named Qatar with currency code QAR reads "Qatar (QAR)".
    m_countryLabel->setText(m_country->name + QStringLiteral(" (") + m_country->currencyCode + QLatin1Char(')'));
    m_countryFlag->setPixmap(countryFlag(*m_country, 20));
}

QCoro::Task<void> BusinessFormScreen::pickLogo()
{
    // The form can be destroyed while the picker is open. After the wait, self is tested before
    // any member is used, and an outcome without a value leaves the logo as it was.
    QPointer<BusinessFormScreen> self(this);
    auto outcome = co_await pickImageOver(m_services.context, this);
    if (!self || !outcome)
        co_return;
    // A cancelled or failed pick drops an earlier one.
    m_pickedLogo = std::move(*outcome);
    // The stored address belongs to the earlier picture. If it were kept, uploadedLogo() would
    // return it for the new one and skip the upload.
    m_uploadedLogo.reset();
    showLogo();
}

void BusinessFormScreen::showLogo()
{
    // Adding a widget to a QStackedWidget makes the stack its parent, so the preview leads back to
    // the stack built in _buildImagePicker().
    auto *stack = static_cast<QStackedWidget *>(m_logoPreview->parentWidget());
    // A picked picture goes before everything else in both modes. Its preview is fitted to 318 by
    // 318, that is 320 less one pixel on each side, the width of the create card's border.
    if (m_pickedLogo) {
        m_logoPreview->setPixmap(pickedPicturePreview(*m_pickedLogo, QSize(kLogoSide - 2, kLogoSide - 2)));
        stack->setCurrentWidget(m_logoPreview);
        return;
    }
    m_logoPreview->clear();
    if (m_mode == Mode::create) {
        stack->setCurrentWidget(m_logoPrompt);
        return;
    }
    // This runs for each newer business, so the address is set only when it differs from the one
    // shown.
    if (m_business && m_currentLogo->address() != m_business->image)
        m_currentLogo->setAddress(m_business->image);
    stack->setCurrentWidget(m_currentLogo);
}

void BusinessFormScreen::placeLogo()
{
    // m_logoNarrow starts at -1, which equals neither 0 nor 1, so the first call always places the
    // logo. After that, work is done only when the layout switches between wide and narrow.
    const int narrow = useMobileLayout(this) ? 1 : 0;
    if (narrow == m_logoNarrow)
        return;
    m_logoNarrow = narrow;
    auto *fields = static_cast<QVBoxLayout *>(m_fieldsColumn->layout());
    auto *logoColumn = static_cast<QVBoxLayout *>(m_logoColumn->layout());
    // The logo is taken out of both layouts, since it may be in either or, on the first call, in
    // neither; removing a widget that a layout does not hold has no effect.
    fields->removeWidget(m_logoArea);
    logoColumn->removeWidget(m_logoArea);
    if (narrow) {
        // One column: the logo over the fields.
        fields->insertWidget(0, m_logoArea, 0, Qt::AlignHCenter);
        m_logoColumn->hide();
    } else {
        logoColumn->insertWidget(0, m_logoArea, 0, Qt::AlignHCenter);
        m_logoColumn->show();
    }
    // Moving a widget to another parent hides it, so it is shown again here. In the narrow case it
    // has already left the logo column, and hiding that column does not hide it.
    m_logoArea->show();
    const QMargins margins = m_form->layout()->contentsMargins();
    // Only the right margin changes: 64 pixels in the wide layout, 8 in the narrow one.
    m_form->layout()->setContentsMargins(margins.left(), margins.top(), narrow ? 8 : 64, margins.bottom());
}

void BusinessFormScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Runs on every resize, but returns early unless the wide or narrow choice has changed.
    placeLogo();
}

void BusinessFormScreen::setBusy(bool busy)
{
    m_busy = busy;
    m_pages->setCurrentIndex(busy ? 1 : 0);
}

QString BusinessFormScreen::firstFailure(bool checkLogoAndType) const
{
    // The flag is true only for the create form. An update may go without a new picture, because
    // the business's present image is sent again, and its type is not checked.
    if (checkLogoAndType && !m_pickedLogo)
        return QStringLiteral("Please provide your business logo !");
    // Not empty: at least one character; blanks count.
    if (field(QStringLiteral("name"))->text().isEmpty())
        return QStringLiteral("Please provide your business name !");
    if (field(QStringLiteral("email"))->text().isEmpty())
        return QStringLiteral("Please provide your business contact email address !");
    if (field(QStringLiteral("phone"))->text().isEmpty())
        return QStringLiteral("Please provide your business contact phone number !");
    if (field(QStringLiteral("address"))->text().isEmpty())
        return QStringLiteral("Please provide your business address !");
    if (checkLogoAndType && m_type.isEmpty())
        return QStringLiteral("Please select your business type !");
    return {};
}

QCoro::Task<QString> BusinessFormScreen::uploadedLogo()
{
    // Saves a second upload. If the picture was uploaded but the server then refused the business,
    // the next press of the button finds the address here and goes straight to the post.
    if (m_uploadedLogo)
        co_return QString(*m_uploadedLogo);
    QPointer<BusinessFormScreen> self(this);
    // A picture must have been picked: the create path makes sure through firstFailure(true), the
    // update path by testing m_pickedLogo. The copy is needed because the member may change or
    // vanish with the form during the upload, and it is compared afterwards.
    const ImageFile picked = *m_pickedLogo;
    const QString address = co_await uploadPickedPicture(m_services.context, picked);
    // A save that stops later sends the same address next time, while the same picture is picked.
    if (self && m_pickedLogo && m_pickedLogo->bytes == picked.bytes && m_pickedLogo->name == picked.name)
        m_uploadedLogo = address;
    co_return address;
}

QCoro::Task<void> BusinessFormScreen::save()
{
    // Both paths set m_busy before their first wait, so a second click during a running save ends
    // here and nothing is posted twice.
    if (m_busy)
        co_return;
    if (m_mode == Mode::create)
        co_await _createBusiness();
    else
        co_await _createStore();
}

QCoro::Task<void> BusinessFormScreen::_createBusiness()
{
    // Every way out that still has the form clears the busy state; the ways out after the form is
    // gone touch no member.
    QPointer<BusinessFormScreen> self(this);
    setBusy(true);
    // The checks come before any upload, so a missing entry costs no network call. Only the first
    // failing check is reported.
    if (const QString failure = firstFailure(true); !failure.isEmpty()) {
        toast(failure);
        setBusy(false);
        co_return;
    }
    try {
        const QString image = co_await uploadedLogo();
        if (!self)
            co_return;
        // The context may supply its own clock; otherwise the shared one is used. One reading
        // serves both time stamps below, so a new business has equal creation and server times.
        const qint64 now = m_services.context->nowMs ? m_services.context->nowMs() : Clock::nowMs();
        BusinessModel record;
        record.name = field(QStringLiteral("name"))->text();
        record.email = field(QStringLiteral("email"))->text();
        record.phone = field(QStringLiteral("phone"))->text();
        record.address = field(QStringLiteral("address"))->text();
        record.trn = field(QStringLiteral("trn"))->text();
        record.image = image;
        record.type = m_type;
        if (m_country)
            takeCountry(record, *m_country);
        record.decimal = m_decimals;
        // From here on the record gets fixed starting values that the form does not show. Later
        // edits carry them along, because the update begins from a copy of the whole business.
        record.deleted = false;
        record.blocked = false;
        record.synced = false;
        record.serverId = QString();
        record.referral = QString();
        record.serverTimestamp = now;
        record.createdOn = now;
        record.createdBy = m_services.currentUserId();
        record.reverseTax = true;
        record.barcodeSuffix = QStringLiteral("SKU");
        record.oldBarcodeSuffix = QString();
        record.buyBackCommissionRate = 35;
        record.buyBackDuration = 28;
        record.extensionCommissionRate = 35;
        record.extensionDuration = 28;
        const ApiResponse reply = co_await api::postBusiness(record);
        if (!self)
            co_return;
        if (reply.isSuccess()) {
            toast(QStringLiteral("Business Created Successfully"), 3, true);
            // The busy state is cleared before the page closes, and the return right after closing
            // keeps this coroutine from using the form again.
            setBusy(false);
            Navigator::closeScreen(this);
            co_return;
        }
        toast(reply.message);
    } catch (const std::exception &error) {
        // An error can also arrive after the form is gone; the setBusy() call below would then use
        // a destroyed object.
        if (!self)
            co_return;
        handleError(error);
    }
    // Reached after a refused reply or an error. The typed text, type, country and picked logo are
    // all still in place for another try.
    setBusy(false);
}

QCoro::Task<void> BusinessFormScreen::_createStore()
{
    QPointer<BusinessFormScreen> self(this);
    setBusy(true);
    // With no business to update, the save stops without a message, since none of the entries is
    // at fault.
    if (const QString failure = firstFailure(false); !failure.isEmpty() || !m_business) {
        if (!failure.isEmpty())
            toast(failure);
        setBusy(false);
        co_return;
    }
    try {
        // Without a new pick the present image address goes back unchanged.
        QString image = m_business->image;
        if (m_pickedLogo) {
            const QString uploaded = co_await uploadedLogo();
            if (!self)
                co_return;
            image = uploaded;
        }
        // The business as last read: what the form does not show (its lists, state, referral, creation fields,
        // barcode suffixes, rates and decimals) goes back as it is; the record's time stamp is that of this write.
        BusinessModel record = *m_business;
        record.serverTimestamp = m_services.context->nowMs ? m_services.context->nowMs() : Clock::nowMs();
        record.name = field(QStringLiteral("name"))->text();
        record.email = field(QStringLiteral("email"))->text();
        record.phone = field(QStringLiteral("phone"))->text();
        record.address = field(QStringLiteral("address"))->text();
        record.trn = field(QStringLiteral("trn"))->text();
        record.image = image;
        record.type = m_type;
        // The country is looked up by the business's own code, which refreshes its six country
        // fields from the table. For a code the table does not know, the texts copied from the
        // business stay as they are.
        if (const auto country = CountryTable::instance().byIsoCode(m_business->isoCode))
            takeCountry(record, *country);
        const ApiResponse reply = co_await api::putBusiness(record);
        if (!self)
            co_return;
        if (reply.isSuccess()) {
            // The new address is stored at once, without waiting for the next business to arrive.
            // The pick must be dropped before showLogo(), which would otherwise keep showing the
            // preview instead of the saved image.
            m_business->image = image;
            m_pickedLogo.reset();
            m_uploadedLogo.reset();
            showLogo();
            toast(QStringLiteral("Business Updated Successfully"), 3, true);
        } else {
            // After a refusal the picked logo and its uploaded address are kept, so the next save
            // does not upload the picture again.
            toast(reply.message);
        }
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        handleError(error);
    }
    setBusy(false);
}

// Passes no business, so the form starts with empty fields and the constructor's default country.
CreateBusinessScreen::CreateBusinessScreen(BusinessServices services, QWidget *parent)
    : BusinessFormScreen(Mode::create, std::nullopt, std::move(services), parent)
{
}

// Always passes a business, so the constructor fills the fields at once and later calls of
// setBusiness() leave typed text alone.
EditBusinessScreen::EditBusinessScreen(BusinessModel business, BusinessServices services, QWidget *parent)
    : BusinessFormScreen(Mode::edit, std::move(business), std::move(services), parent)
{
}

} // namespace pos
