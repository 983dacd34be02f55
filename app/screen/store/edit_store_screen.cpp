/*
 * Shows one store's settings as a form beside its picture and saves the edits back. The
 * constructor builds the widgets, copies the given store into them and follows the live list of
 * store types. Text editors are found by string keys in m_fields and m_terms, so building, filling
 * and saving must use the same keys. A save checks the required fields, uploads a newly picked
 * picture, reads the stored record again, lays the form's values over it and sends the result.
 * Picking and saving are coroutines that may outlive the screen, so they check a QPointer after
 * waiting before they touch a member.
 */
#include "screen/store/edit_store_screen.h"

#include "model/document_snapshot.h"
#include "model/store_type.h"
#include "platform/country_table.h"
#include "platform/document_database.h"
#include "platform/live_query.h"
#include "platform/platform_helpers.h"
#include "provider/authentication.h"
#include "route/loading_widget.h"
#include "util/api/business_api.h"
#include "util/clock.h"
#include "util/helper.h"
#include "util/input_formatters.h"
#include "util/regx.h"
#include "util/toast.h"
#include "widget/controls/image_picking.h"
#include "widget/controls/input_widget.h"
#include "widget/controls/named_choice.h"
#include "widget/controls/responsive_helper.h"
#include "widget/formatted_line_edit.h"
#include "widget/network_image.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "model/json.h"

#include "util/logging.h"
#include <cmath>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcStoreSettings, "pos.storesettings")

namespace pos {

namespace {

// Used as height and as width: the picture area is at least a square of this side, and both kinds
// of picture are fitted into it.
constexpr int kImageHeight = 250;

// The inactivity field takes whole seconds only: a stored real (20.0) shows as its whole part, so the field holds
// what its filter lets the user type and the store can be saved; a negative or unreadable value leaves it empty.
QString inactivityText(const Number &seconds)
{
    // An empty text does not reach the store: the field is in kRequired, so a save stops until the
    // user types a duration.
    if (!seconds.fitsInteger() || seconds.toInteger() < 0)
        return {};
    return QString::number(seconds.toInteger());
}

// A switch's text that wraps on a narrow window; a click on it toggles the switch as a click on the box does.
class SwitchText : public QLabel
{
public:
    SwitchText(const QString &text, QCheckBox *toggle, QWidget *parent)
        : QLabel(text, parent)
        , m_toggle(toggle)
    {
        setWordWrap(true);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QLabel::mouseReleaseEvent(event);
        // toggle() would change a disabled check box too, so the enabled state is tested here.
        if (m_toggle && m_toggle->isEnabled())
            m_toggle->toggle();
    }

private:
    // Becomes null when the check box is destroyed, so a late click on the text does nothing.
    QPointer<QCheckBox> m_toggle;
};

// One long text of the form: the key under which its editor is kept in m_terms, which is also the
// editor's object name, and the heading above it.
struct TermsField
{
    const char *key;
    const char *heading;
};

// The order here is the order on the form. fillFromStore and _updateStore name the same keys as
// literals, so a key has to be spelled alike in all three places.
const TermsField kTerms[] = {
    {"salesTermsAndConditions", "Terms And Conditions (Sales Print)"},
    {"salesReserveTermsAndConditions", "Terms And Conditions (Sales Reserve Print)"},
    {"purchaseFromCustomerTermsAndConditions", "Terms And Conditions (Purchase from Customer Print)"},
    {"serviceTermsAndCondtions", "Terms And Conditions (Service Print)"},
    {"buyBackTermsAndConditions", "Terms And Conditions (BuyBack Print)"},
};

} // namespace

// Named outside the unnamed namespace: a coroutine's frame holds one (util/logging.h says why).
// The fields that must hold at least one character, in the order they are checked.
struct EditStoreRequiredField
{
    // Key of the field in m_fields, and the message shown when that field is empty.
    const char *key;
    const char *message;
};

namespace {

// A save stops at the first empty field and shows its message alone. Fields not listed, such as
// the tax number or the thanks note, may be saved empty.
const EditStoreRequiredField kRequired[] = {
    {"name", "Please provide your store name !"},
    {"email", "Please provide your store contact email address !"},
    {"phone", "Please provide your store contact phone number !"},
    {"address", "Please provide your store address !"},
    {"terminalSessionShowInActivityDialogDuration", "Please provide your terminal inactivity timeout duration !"},
};

// Takes a keystroke only when the whole text still follows the field's rule (or is empty); anything else is refused
// and the text stays as it was, rather than being emptied.
class WholeTextFilter : public TextInputFormatter
{
public:
    // match() finds a pattern anywhere in the text, so the pattern itself must be anchored at both
    // ends for the whole text to be judged.
    explicit WholeTextFilter(QRegularExpression pattern)
        : m_pattern(std::move(pattern))
    {
    }

    TextEditingValue formatEditUpdate(const TextEditingValue &oldValue, const TextEditingValue &newValue) const override
    {
        // The empty text passes whatever the pattern says, or the user could not clear the field
        // to type another value.
        if (newValue.text.isEmpty() || m_pattern.match(newValue.text).hasMatch())
            return newValue;
        return oldValue;
    }

private:
    QRegularExpression m_pattern;
};

// Gives the country's name followed by its currency code in brackets. The table's entry for the
// ISO code wins over the names kept in the store.
QString countryText(const StoreModel &store)
{
    if (const auto country = CountryTable::instance().byIsoCode(store.isoCode))
        return country->name + QStringLiteral(" (") + country->currencyCode + QLatin1Char(')');
    // A code the table does not know: what the store itself says.
    return store.country + QStringLiteral(" (") + store.currencyCode + QLatin1Char(')');
}

} // namespace

// The context is kept as a pointer, not copied, so it must outlive the screen. The order of the
// steps matters: buildForm creates the editors that fillFromStore writes to, and placeImage needs
// the form's layout, the image column and the picture area.
EditStoreScreen::EditStoreScreen(StoreModel store, const ScreenContext &context, QWidget *parent)
    : QWidget(parent)
    , m_store(std::move(store))
    , m_context(&context)
{
    setObjectName(QStringLiteral("EditStoreScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *title = new QLabel(QStringLiteral("Store Settings"), this);
    title->setObjectName(QStringLiteral("storeSettingsTitle"));
    title->setAttribute(Qt::WA_StyledBackground);
    title->setStyleSheet(
        QStringLiteral("background: %1; color: white; font-size: 20px; font-weight: bold; padding: 14px 16px;")
            .arg(getPrimaryColor().name()));
    outer->addWidget(title);

    m_pages = new QStackedWidget(this);
    outer->addWidget(m_pages, 1);
    auto *editing = new QWidget(m_pages);
    m_row = new QHBoxLayout(editing);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_imageColumn = new QWidget(editing);
    auto *imageColumnLayout = new QVBoxLayout(m_imageColumn);
    imageColumnLayout->setContentsMargins(16, 16, 16, 16);
    // This stretch and the one added further down centre the picture vertically; placeImage
    // inserts the picture between them at index 1, so both must be there.
    imageColumnLayout->addStretch();

    // Belongs to no layout yet: placeImage puts it into the image column or into the form,
    // depending on the width.
    m_imageArea = new QPushButton(editing);
    m_imageArea->setObjectName(QStringLiteral("storeImageArea"));
    m_imageArea->setFixedHeight(kImageHeight);
    m_imageArea->setMinimumWidth(kImageHeight);
    m_imageArea->setCursor(Qt::PointingHandCursor);
    m_imageArea->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid #E0E0E0; background: white; }"));
    auto *imageLayout = new QVBoxLayout(m_imageArea);
    imageLayout->setContentsMargins(0, 0, 0, 0);
    m_storeImage = new NetworkImage(m_imageArea);
    m_storeImage->setObjectName(QStringLiteral("storeCurrentImage"));
    m_storeImage->setFit(NetworkImage::Fit::contain);
    m_storeImage->setImageSize(QSize(kImageHeight, kImageHeight));
    // The picture covers the button, so it lets mouse events through; otherwise a click on it
    // would not reach the button and open the picker. The preview below needs the same.
    m_storeImage->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_pickedPreview = new QLabel(m_imageArea);
    m_pickedPreview->setObjectName(QStringLiteral("storePickedImage"));
    m_pickedPreview->setAlignment(Qt::AlignCenter);
    m_pickedPreview->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The two pictures share one layout and showImage shows one of them at a time; the store's own
    // is the first.
    m_pickedPreview->hide();
    imageLayout->addWidget(m_storeImage);
    imageLayout->addWidget(m_pickedPreview);
    connect(m_imageArea, &QPushButton::clicked, this, [this] { pickImage(); });

    imageColumnLayout->addStretch();
    m_row->addWidget(m_imageColumn, 1);
    m_row->addWidget(buildForm(), 2);
    // Page 0 is the form and the next one, page 1, the loading view. setSaving switches by these
    // indexes.
    m_pages->addWidget(editing);
    m_pages->addWidget(new LoadingWidget(m_pages));

    // Store types that are not deleted, by name, followed while the screen is shown.
    DocumentQuery types(QStringLiteral("StoreType"));
    types.where(QStringLiteral("deleted"), FieldOperator::equal, Json(false)).orderedBy(QStringLiteral("name"));
    m_types = new LiveQuery(m_context->queryListener, std::move(types), this, this);
    connect(m_types, &LiveQuery::resultChanged, this, &EditStoreScreen::showTypes);

    fillFromStore();
    showImage();
    // The width may not be final yet, so showEvent and resizeEvent place the picture again.
    placeImage();
}

EditStoreScreen::~EditStoreScreen() = default;

QString EditStoreScreen::numberText(double value)
{
    if (std::isfinite(value) && value == std::trunc(value) && std::abs(value) < 1e15)
        return QString::number(value, 'f', 1);
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// Creates the editors and registers them by key, but leaves their values to fillFromStore. The
// scroll area is returned without a parent; the row layout in the constructor takes it over.
QWidget *EditStoreScreen::buildForm()
{
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("storeSettingsForm"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The form follows the window's width (its labels, headings and switch texts wrap): it never scrolls sideways.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_formColumn = new QWidget(scroll);
    m_formLayout = new QVBoxLayout(m_formColumn);
    m_formLayout->setContentsMargins(8, 16, 64, 16);
    m_formLayout->setSpacing(8);
    QVBoxLayout *form = m_formLayout;

    // The key given here is the one that fillFromStore and _updateStore look the field up by. The
    // last argument is the longest text allowed, 0 setting no limit.
    addField(form, QStringLiteral("name"), QStringLiteral("Store name"), 99);
    addField(form, QStringLiteral("email"), QStringLiteral("Contact Email"), 99);
    addField(form, QStringLiteral("phone"), QStringLiteral("Contact Number"), 99);
    addField(form, QStringLiteral("address"), QStringLiteral("Store Address"), 999);
    addField(form, QStringLiteral("trn"), QStringLiteral("Tax Registeration Number (Optional)"), 99);
    m_disableCustomDiscount =
        addSwitch(form, QStringLiteral("disableCustomDiscountAndFee"), QStringLiteral("Disable Custom Discount & Fee"));
    auto *note = new QLabel(QStringLiteral("If enabled, staff cannot add manual discounts or fees."), m_formColumn);
    note->setStyleSheet(QStringLiteral("color: grey;"));
    form->addWidget(note);

    addHeading(form, QStringLiteral("Terminal Configuration"));
    QLineEdit *inactivity = addField(form, QStringLiteral("terminalSessionShowInActivityDialogDuration"),
                                     QStringLiteral("Inactivity Timeout Duration (in seconds)"), 0);
    // The filter judges the form of the number, not its size, which is why the save still checks
    // that the value fits 64 bits.
    installFormatter(inactivity, std::make_shared<WholeTextFilter>(regx::filterPositiveWholeNumber()));

    addHeading(form, QStringLiteral("BuyBack Configuration"));
    const std::pair<const char *, const char *> rates[] = {
        {"buyBackCommissionRate", "BuyBack Commission Rate(%)"},
        {"buyBackDuration", "BuyBack Duration(in days)"},
        {"extensionCommissionRate", "Extension Commission Rate(%)"},
        {"extensionDuration", "Extension Duration(in days)"},
    };
    for (const auto &[key, label] : rates) {
        QLineEdit *rate = addField(form, QString::fromLatin1(key), QString::fromLatin1(label), 0);
        // These fields are filled by numberText with texts such as "5.0", so their filter has to
        // accept a decimal point, which the inactivity field does not need.
        installFormatter(rate, std::make_shared<WholeTextFilter>(regx::filterPositiveWholeAndDecimalNumbers()));
    }

    addHeading(form, QStringLiteral("Transaction Configuration"));
    m_enableVatReceipt = addSwitch(form, QStringLiteral("enableVATReceipt"), QStringLiteral("Enable VAT Reciept"));
    m_forceOriginalPayment = addSwitch(form, QStringLiteral("forceReturnWithOriginalPaymentMethodOnly"),
                                       QStringLiteral("Force Return With Original Payment Method Only"));
    QLineEdit *oldSuffix = addField(form, QStringLiteral("oldBarcodeSuffix"), QStringLiteral("Old Barcode Sufix"), 7);
    QLineEdit *suffix =
        addField(form, QStringLiteral("barcodeSuffix"), QStringLiteral("Barcode Sufix (Purchase SKU)"), 4);
    // Both suffixes are for display: they cannot be typed into, and _updateStore does not copy
    // them to the record, which keeps the stored ones.
    for (QLineEdit *readOnly : {oldSuffix, suffix}) {
        readOnly->setReadOnly(true);
        installFormatter(readOnly, std::make_shared<UpperCaseTextFormatter>());
    }
    addField(form, QStringLiteral("urlForQRCode"), QStringLiteral("URL Link for QR Code"), 99);
    addField(form, QStringLiteral("thanksNote"), QStringLiteral("Thanks Note"), 99);

    for (const TermsField &terms : kTerms) {
        addHeading(form, QString::fromLatin1(terms.heading));
        auto *edit = new QPlainTextEdit(m_formColumn);
        edit->setObjectName(QString::fromLatin1(terms.key));
        // Room for three lines of the current font and 16 pixels around them: a line spacing of 18
        // gives 3 * 18 + 16 = 70.
        edit->setMinimumHeight(edit->fontMetrics().lineSpacing() * 3 + 16);
        m_terms.insert(QString::fromLatin1(terms.key), edit);
        form->addWidget(edit);
    }

    auto *typeRow = new QHBoxLayout;
    auto *typeLabel = new QLabel(QStringLiteral("Type"), m_formColumn);
    typeRow->addWidget(typeLabel, 3);
    m_typeSelector = new QComboBox(m_formColumn);
    m_typeSelector->setObjectName(QStringLiteral("storeTypeSelector"));
    m_typeSelector->setMinimumHeight(40);
    typeRow->addWidget(m_typeSelector, 7);
    form->addLayout(typeRow);
    // activated is sent for the user's choice and not when code changes the selection, so
    // refilling the list in showTypes cannot overwrite m_type. An entry without an id, such as a
    // placeholder, leaves the earlier choice in place.
    connect(m_typeSelector, &QComboBox::activated, this, [this](int index) {
        const QString id = m_typeSelector->itemData(index).toString();
        if (!id.isEmpty())
            m_type = id;
    });

    auto *countryRow = new QHBoxLayout;
    countryRow->addWidget(new QLabel(QStringLiteral("Country of Operation"), m_formColumn), 3);
    auto *flag = new QLabel(m_formColumn);
    flag->setObjectName(QStringLiteral("countryFlag"));
    // Taken once from the store the screen was opened with, as the country cannot be edited here.
    // A code the table does not know leaves the flag empty, while countryText still gives a text.
    if (const auto country = CountryTable::instance().byIsoCode(m_store.isoCode))
        flag->setPixmap(countryFlag(*country, 24));
    countryRow->addWidget(flag);
    m_country = new QLabel(m_formColumn);
    m_country->setObjectName(QStringLiteral("countryOfOperation"));
    countryRow->addWidget(m_country, 7);
    form->addLayout(countryRow);

    m_updateButton = new QPushButton(QStringLiteral("Update Store"), m_formColumn);
    m_updateButton->setObjectName(QStringLiteral("updateStoreButton"));
    m_updateButton->setMinimumHeight(44);
    m_updateButton->setCursor(Qt::PointingHandCursor);
    m_updateButton->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; "
                                                 "font-weight: bold; }")
                                      .arg(getPrimaryColor().name()));
    connect(m_updateButton, &QPushButton::clicked, this, [this] { _updateStore(); });
    form->addWidget(m_updateButton);
    form->addStretch();
    // The form's layout must be set before the widget is handed to the scroll area, or QScrollArea
    // would not show it.
    scroll->setWidget(m_formColumn);
    return scroll;
}

// Adds a labelled line edit and registers it under its key, which must be unique, since a second
// field with the same key would replace the first in m_fields. The key also picks the keyboard:
// "buyBackDuration" and "buyBackCommissionRate" contain "Duration" and "Rate" and so get the
// numeric one. That test is case-sensitive.
QLineEdit *EditStoreScreen::addField(QVBoxLayout *form, const QString &key, const QString &label, int maxLength)
{
    InputWidgetOptions options;
    if (maxLength > 0)
        options.maxLength = maxLength;
    if (key == QLatin1String("email"))
        options.keyboardType = KeyboardType::email;
    else if (key == QLatin1String("phone"))
        options.keyboardType = KeyboardType::phone;
    else if (key.contains(QLatin1String("Duration")) || key.contains(QLatin1String("Rate")))
        options.keyboardType = KeyboardType::number;
    auto *input = new InputWidget(label, options, m_formColumn);
    // The wrapper gets a name of its own, so that a search by the plain key finds the line edit
    // inside it.
    input->setObjectName(key + QStringLiteral("Input"));
    input->field()->setObjectName(key);
    m_fields.insert(key, input->field());
    form->addWidget(input);
    return input->field();
}

// Builds the switch from a box without text and a separate label, because a QCheckBox does not
// wrap its own text. The returned box holds the state.
QCheckBox *EditStoreScreen::addSwitch(QVBoxLayout *form, const QString &name, const QString &label)
{
    auto *row = new QWidget(m_formColumn);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto *toggle = new QCheckBox(row);
    toggle->setObjectName(name);
    // The box has no text of its own, so assistive tools would otherwise find it unnamed.
    toggle->setAccessibleName(label);
    auto *text = new SwitchText(label, toggle, row);
    text->setObjectName(name + QStringLiteral("Text"));
    // Keeps QLabel from guessing that a label is rich text and reading markup in it.
    text->setTextFormat(Qt::PlainText);
    // Keeps the box beside the first line when the text wraps to several.
    line->addWidget(toggle, 0, Qt::AlignTop);
    line->addWidget(text, 1);
    form->addWidget(row);
    return toggle;
}

void EditStoreScreen::addHeading(QVBoxLayout *form, const QString &text)
{
    auto *heading = new QLabel(text, m_formColumn);
    QFont font = heading->font();
    font.setBold(true);
    font.setPixelSize(16);
    heading->setFont(font);
    heading->setContentsMargins(0, 12, 0, 0);
    heading->setWordWrap(true);
    form->addWidget(heading);
}

// Copies m_store into the editors, the switches and m_type. It relies on buildForm having run, and
// it overwrites whatever the user has typed.
void EditStoreScreen::fillFromStore()
{
    const StoreModel &s = m_store;
    const std::pair<const char *, QString> texts[] = {
        {"name", s.name},
        {"email", s.email},
        {"phone", s.phone},
        {"address", s.address},
        {"trn", s.trn},
        {"urlForQRCode", s.urlForQRCode},
        {"thanksNote", s.thanksNote},
        {"barcodeSuffix", s.barcodeSuffix},
        {"oldBarcodeSuffix", s.oldBarcodeSuffix.value_or(QString())},
        {"terminalSessionShowInActivityDialogDuration", inactivityText(s.terminalSessionShowInActivityDialogDuration)},
        {"buyBackCommissionRate", numberText(s.buyBackCommissionRate)},
        {"buyBackDuration", numberText(s.buyBackDuration)},
        {"extensionCommissionRate", numberText(s.extensionCommissionRate)},
        {"extensionDuration", numberText(s.extensionDuration)},
    };
    // value() returns null for a key that was never registered, and that null would be used at
    // once, so each key listed above needs its addField call in buildForm.
    for (const auto &[key, value] : texts)
        m_fields.value(QString::fromLatin1(key))->setText(value);
    m_terms.value(QStringLiteral("salesTermsAndConditions"))->setPlainText(s.salesTermsAndConditions);
    m_terms.value(QStringLiteral("salesReserveTermsAndConditions"))->setPlainText(s.salesReserveTermsAndConditions);
    m_terms.value(QStringLiteral("purchaseFromCustomerTermsAndConditions"))
        ->setPlainText(s.purchaseFromCustomerTermsAndConditions);
    m_terms.value(QStringLiteral("serviceTermsAndCondtions"))->setPlainText(s.serviceTermsAndCondtions);
    m_terms.value(QStringLiteral("buyBackTermsAndConditions"))->setPlainText(s.buyBackTermsAndConditions);
    m_disableCustomDiscount->setChecked(s.disableCustomDiscountAndFee);
    m_enableVatReceipt->setChecked(s.enableVATReceipt);
    m_forceOriginalPayment->setChecked(s.forceReturnWithOriginalPaymentMethodOnly);
    // Starting from the store's own type lets a save go through without the selector being
    // touched.
    m_type = s.type;
    m_country->setText(countryText(s));
}

// Runs whenever the live query's result changes and fills the selector again from its documents.
// m_type is only read here, so a save still sends a type that has left the list.
void EditStoreScreen::showTypes()
{
    // The chosen type shows only while it is among the live ones; the choice itself stays.
    showNamedChoice(m_typeSelector, namedEntries<StoreTypeModel>(m_types->documents(), lcStoreSettings(), "Store type"),
                    m_type, QStringLiteral("Select Store Type"), QStringLiteral("No Store Types Found !"));
}

// A picture picked but not yet saved wins over the store's own; without one the stored address is
// shown.
void EditStoreScreen::showImage()
{
    if (m_pickedImage) {
        QPixmap picture;
        picture.loadFromData(m_pickedImage->bytes);
        // Two pixels less each way leave room for the button's one-pixel border. A picture of 1000
        // by 500 is fitted into 248 by 248 and becomes 248 by 124.
        m_pickedPreview->setPixmap(picture.scaled(QSize(kImageHeight, kImageHeight) - QSize(2, 2), Qt::KeepAspectRatio,
                                                  Qt::SmoothTransformation));
        m_pickedPreview->show();
        m_storeImage->hide();
        return;
    }
    m_pickedPreview->hide();
    m_storeImage->show();
    m_storeImage->setAddress(m_store.image);
}

// Moves the one picture area between the side column and the top of the form as the window gets
// wide or narrow. Nothing is created twice, so the picked picture and the click handler survive
// the move.
void EditStoreScreen::placeImage()
{
    const bool narrow = useMobileLayout(this);
    // This runs on each resize, so it stops when the layout kind has not changed. m_imagePlaced
    // lets the first call through, when the picture is in neither layout yet.
    if (m_imagePlaced && narrow == m_imageInForm)
        return;
    m_imagePlaced = true;
    m_imageInForm = narrow;
    // The picture is in one of the two layouts at most; removing it from the other does nothing,
    // so no test is needed.
    m_formLayout->removeWidget(m_imageArea);
    m_imageColumn->layout()->removeWidget(m_imageArea);
    if (narrow) {
        m_formLayout->insertWidget(0, m_imageArea);
        m_imageColumn->hide();
    } else {
        // With the picture removed, the column holds just its two stretches, and index 1 is the
        // place between them. The cast holds because the constructor gives the column a
        // QVBoxLayout.
        static_cast<QVBoxLayout *>(m_imageColumn->layout())->insertWidget(1, m_imageArea);
        m_imageColumn->show();
    }
    // A right margin of 64, 8 on a narrow window.
    const QMargins margins = m_formLayout->contentsMargins();
    m_formLayout->setContentsMargins(margins.left(), margins.top(), narrow ? 8 : 64, margins.bottom());
}

void EditStoreScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeImage();
}

void EditStoreScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    placeImage();
}

// Waits for the picker and takes its answer, which is an optional within an optional. An empty
// outer one changes nothing; an empty inner one means no picture and clears the earlier pick.
QCoro::Task<void> EditStoreScreen::pickImage()
{
    QPointer<EditStoreScreen> self(this);
    auto outcome = co_await pickImageOver(m_context, this);
    if (!self || !outcome)
        co_return;
    // A cancelled or failed pick drops an earlier one: the store's own picture shows again.
    m_pickedImage = std::move(*outcome);
    // The address belongs to the picture picked before. If it stayed, the next save would send
    // that one instead of uploading the new picture.
    m_uploadedImage.reset();
    showImage();
}

// Sets the flag that keeps a second save from starting and swaps the form for the loading page.
// The form's widgets stay alive behind it, so the save can read them.
void EditStoreScreen::setSaving(bool saving)
{
    m_saving = saving;
    m_pages->setCurrentIndex(saving ? 1 : 0);
}

// Saves the form in steps that wait for the upload, the database and the server. A stop before
// sending leaves the stored record unchanged and the edits on the form. The early exits call
// setSaving(false) themselves; the other ways out reach the common end of the method, and when the
// screen is gone there is nothing to restore.
QCoro::Task<void> EditStoreScreen::_updateStore()
{
    // The flag is set before the first wait, so a second click cannot start a save that overlaps
    // this one.
    if (m_saving)
        co_return;
    QPointer<EditStoreScreen> self(this);
    setSaving(true);
    for (const EditStoreRequiredField &required : kRequired) {
        if (field(QString::fromLatin1(required.key))->text().isEmpty()) {
            toast(QString::fromLatin1(required.message));
            setSaving(false);
            co_return;
        }
    }
    // Copied to a local because it is used after the server's answer, when this object and its
    // m_context may be gone.
    AuthenticationProvider *session = m_context->session;
    try {
        // Stays empty when no picture was picked, and the record then keeps its stored image.
        std::optional<QString> image;
        if (m_pickedImage && m_uploadedImage) {
            // Sent by a save that stopped later: the same picture is not uploaded twice.
            image = *m_uploadedImage;
        } else if (m_pickedImage) {
            if (!m_context->upload)
                throw std::runtime_error("Pictures cannot be uploaded here");
            // A copy in the coroutine's frame: it outlives the screen during the upload, and
            // afterwards it shows whether the picked picture is still the same.
            const ImageFile picked = *m_pickedImage;
            const QString address = co_await uploadImage(picked, *m_context->upload);
            if (!self)
                co_return;
            image = address;
            // Only while the same picture is still the picked one.
            if (m_pickedImage && m_pickedImage->bytes == picked.bytes && m_pickedImage->name == picked.name)
                m_uploadedImage = address;
        }
        // An upload made just before is not lost when this stops the save: m_uploadedImage holds
        // the address for the next try.
        if (m_type.isEmpty()) {
            toast(QStringLiteral("Please select your store type !"));
            setSaving(false);
            co_return;
        }
        // The store as stored now: what the form does not show (its administrators and staff, the session
        // timeout, the referral and reward settings, the creation and state fields) goes back as it is.
        if (!m_context->database)
            throw std::runtime_error("The store cannot be read");
        // The id becomes the last part of the document's path. A slash in it would lead to another
        // path, and an empty id would name no document.
        if (m_store.id.isEmpty() || m_store.id.contains(QLatin1Char('/')))
            throw std::runtime_error("The store has no valid id");
        const DocumentSnapshot stored =
            co_await m_context->database->getDocument(QStringLiteral("Store/") + m_store.id);
        if (!self)
            co_return;
        // The save changes an existing store; a missing one ends in an error rather than being
        // created from the form.
        if (!stored.exists())
            throw std::runtime_error("The store was not found");
        StoreModel record = StoreModel::fromDocumentSnapshot(stored);
        // The id used for the read is also the one sent and later compared with the session's
        // store.
        record.id = m_store.id;
        // The record's time stamp is that of this write; the creation fields stay as stored.
        record.serverTimestamp = m_context->nowMs ? m_context->nowMs() : Clock::nowMs();
        // From here only what the form edits is copied over the stored record. The country and
        // both barcode suffixes are shown on the form but not copied.
        record.name = field(QStringLiteral("name"))->text();
        record.email = field(QStringLiteral("email"))->text();
        record.phone = field(QStringLiteral("phone"))->text();
        record.address = field(QStringLiteral("address"))->text();
        record.trn = field(QStringLiteral("trn"))->text();
        if (image)
            record.image = *image;
        record.type = m_type;
        record.enableVATReceipt = m_enableVatReceipt->isChecked();
        record.forceReturnWithOriginalPaymentMethodOnly = m_forceOriginalPayment->isChecked();
        record.disableCustomDiscountAndFee = m_disableCustomDiscount->isChecked();
        record.urlForQRCode = field(QStringLiteral("urlForQRCode"))->text();
        record.thanksNote = field(QStringLiteral("thanksNote"))->text();
        record.salesTermsAndConditions = termsField(QStringLiteral("salesTermsAndConditions"))->toPlainText();
        record.salesReserveTermsAndConditions =
            termsField(QStringLiteral("salesReserveTermsAndConditions"))->toPlainText();
        record.purchaseFromCustomerTermsAndConditions =
            termsField(QStringLiteral("purchaseFromCustomerTermsAndConditions"))->toPlainText();
        record.serviceTermsAndCondtions = termsField(QStringLiteral("serviceTermsAndCondtions"))->toPlainText();
        record.buyBackTermsAndConditions = termsField(QStringLiteral("buyBackTermsAndConditions"))->toPlainText();
        const QString inactivity = field(QStringLiteral("terminalSessionShowInActivityDialogDuration"))->text();
        bool whole = false;
        // The required check has ruled out the empty text and the filter admits whole numbers, so
        // what fails here is a number above 9223372036854775807.
        const qint64 seconds = inactivity.toLongLong(&whole);
        if (!whole)
            throw std::runtime_error("The inactivity timeout duration is too large");
        record.terminalSessionShowInActivityDialogDuration = Number(seconds);
        record.buyBackCommissionRate = convertToDouble(field(QStringLiteral("buyBackCommissionRate"))->text());
        record.buyBackDuration = convertToDouble(field(QStringLiteral("buyBackDuration"))->text());
        record.extensionCommissionRate = convertToDouble(field(QStringLiteral("extensionCommissionRate"))->text());
        record.extensionDuration = convertToDouble(field(QStringLiteral("extensionDuration"))->text());

        // The screen may close during this wait, but the store may be saved all the same. The
        // answer is therefore handled without the screen, from locals alone, and members are
        // touched only where self is tested.
        const ApiResponse reply = co_await api::putStore(record);
        if (reply.isSuccess()) {
            // A picture sent once is not uploaded again by a later save.
            if (self && image) {
                m_pickedImage.reset();
                m_uploadedImage.reset();
                // showImage at the end of the method reads this address, so the new picture
                // appears without the store being loaded again.
                m_store.image = *image;
            }
            toast(QStringLiteral("Store Updated Successfully"), 3, true);
            // The session's own store takes the saved record at once; the session outlives this screen.
            if (session && session->store() && session->store()->id == record.id) {
                // The store is already saved at this point, so an unreadable reply is only logged.
                // The outer handler would report the save as failed.
                try {
                    session->updateStore(StoreModel::fromJson(reply.data.get()));
                } catch (const std::exception &error) {
                    posDebug(lcStoreSettings).noquote()
                        << "The saved store could not be read for the session:" << errorMessage(error);
                }
            }
        } else {
            // The server refused the record: its message is shown, and the edits and the picked
            // picture stay for another try.
            toast(reply.message);
        }
    } catch (const std::exception &error) {
        if (self)
            handleError(error);
    }
    // Success, refusal and error all end here and bring the form back. The picture is the stored
    // one after a success and the picked one, if any, after a failure.
    if (self) {
        setSaving(false);
        showImage();
    }
}

} // namespace pos
