/*
 * Builds a scrolling product form out of cards, checks it, uploads the chosen picture and posts
 * the resulting product. The constructor creates the cards first, since prefilling and the
 * width-dependent layout work on widgets that the card builders store in members. Text inputs are
 * registered by key in m_checked, which links an input to its error label and rule, while values
 * carried without being shown sit in m_hidden. A create checks the sections, then uploads, then
 * posts; m_creating blocks a second run meanwhile. Upload, save and picture picking are
 * coroutines, so the screen may be destroyed while one of them is suspended.
 */
#include "screen/product/add_product_screen.h"

#include "model/number.h"
#include "platform/platform_helpers.h"
#include "route/navigator.h"
#include "screen/product/category_multi_select.h"
#include "util/api/product_api.h"
#include "util/helper.h"
#include "util/input_validators/product_input_validator.h"
#include "util/money.h"
#include "util/regx.h"
#include "util/toast.h"
#include "widget/busy_spinner.h"
#include "widget/controls/form_save.h"
#include "widget/controls/image_picking.h"
#include "widget/controls/page_top_bar.h"
#include "widget/controls/responsive_helper.h"
#include "widget/responsive_breakpoints.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include "model/json.h"

#include "util/logging.h"
#include <stdexcept>

Q_LOGGING_CATEGORY(lcAddProduct, "pos.product.add")

namespace pos {

namespace {

// Keys here must match those given to addField. Description and barcode are left out because they
// have no rule to check.
const QStringList kDetails{QStringLiteral("name")};
const QStringList kPricing{QStringLiteral("costPrice"), QStringLiteral("price"), QStringLiteral("vat")};
// Used both for the preview label's fixed height and for scaling the picture, so the two stay
// equal.
constexpr int kPreviewHeight = 300;

// Starts hidden, so an input that has not been checked yet shows no message and errorText returns
// an empty string for it.
QLabel *errorLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setStyleSheet(QStringLiteral("color: #D32F2F; font-size: 12px;"));
    label->hide();
    return label;
}

// No message means the check passed: the label is emptied and hidden, which also clears an earlier
// failure.
void showError(QLabel *label, const std::optional<QString> &message)
{
    label->setText(message.value_or(QString()));
    label->setVisible(message.has_value());
}

QFrame *card(QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("formCard"));
    // The #formCard selector keeps the border and white background on the frame itself; without it
    // the inputs inside would inherit them.
    frame->setStyleSheet(
        QStringLiteral("#formCard { background: white; border: 1px solid #E0E0E0; border-radius: 10px; }"));
    return frame;
}

} // namespace

// Only the address of the services is kept, so they must outlive this screen. The sections have to
// be built before prefill and layoutSections run, because both use widgets the builders create.
AddProductScreen::AddProductScreen(StoreModel store, std::optional<QString> barcode,
                                   std::optional<ProductModel> product, const ScreenContext &services, QWidget *parent)
    : QWidget(parent)
    , m_store(std::move(store))
    , m_services(&services)
{
    setObjectName(QStringLiteral("AddProductScreen"));
    // A plain QWidget subclass does not paint a style sheet background unless this attribute is
    // set.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#AddProductScreen, #addProductBody { background: #FAFAFA; }"));
    // The tax entries start as "0" so that creating without a source product still has numeric
    // text to convert.
    m_hidden = {{QStringLiteral("eanOrUpc"), QString()},
                {QStringLiteral("imeiOrSn"), QString()},
                {QStringLiteral("gst"), QStringLiteral("0")},
                {QStringLiteral("igst"), QStringLiteral("0")},
                {QStringLiteral("utgst"), QStringLiteral("0")}};
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new PageTopBar(QStringLiteral("Create Product"), this));

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("addProductBody"));
    auto *centre = new QHBoxLayout(body);
    centre->setContentsMargins(16, 16, 16, 16);
    m_form = new QWidget(body);
    m_form->setObjectName(QStringLiteral("addProductForm"));
    auto *column = new QVBoxLayout(m_form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    m_sections.append(
        section(QStringLiteral("Details"), QStringLiteral("Title, short description, image..."), detailsCard()));
    m_sections.append(section(QStringLiteral("Properties"), QStringLiteral("Additional functions and attributes..."),
                              propertiesCard()));
    // Kept in a member as well as in the list, because the stock switch shows and hides this whole
    // section.
    m_pricingSection = section(QStringLiteral("Pricing"), QStringLiteral("Price related inputs"), pricingCardWidget());
    m_sections.append(m_pricingSection);
    m_create = new QPushButton(QStringLiteral("Create Product"), m_form);
    m_create->setObjectName(QStringLiteral("createProduct"));
    m_create->setMinimumHeight(44);
    m_create->setCursor(Qt::PointingHandCursor);
    m_create->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 8px;"
                                           " font-weight: bold; padding: 0 24px; }")
                                .arg(getPrimaryColor().name()));
    // The returned task is dropped on purpose of the slot: a QCoro task starts running when called
    // and goes on without its handle.
    connect(m_create, &QPushButton::clicked, this, [this] { _validateAndCreateProduct(); });
    auto *createHolder = new QWidget(m_form);
    createHolder->setObjectName(QStringLiteral("createSection"));
    auto *createRow = new QBoxLayout(QBoxLayout::LeftToRight, createHolder);
    createRow->setContentsMargins(0, 0, 0, 0);
    // An empty widget with the same share as the button, which puts the button in the right half
    // of the row, under the cards.
    createRow->addWidget(new QWidget(createHolder), 1);
    createRow->addWidget(m_create, 1);
    m_sections.append(createHolder);
    for (QWidget *section : m_sections)
        column->addWidget(section);
    column->addStretch(1);
    centre->addStretch(1);
    // The form takes nearly the whole width, 100 parts of 102, until it reaches the maximum set in
    // layoutSections; beyond that the two side stretches share the rest and keep it centred.
    centre->addWidget(m_form, 100);
    centre->addStretch(1);
    scroll->setWidget(body);
    layout->addWidget(scroll, 1);

    prefill(barcode, product);
    // The switch was turned on before its signal was connected, and setting it to the same value
    // emits nothing, so the first visibility must be set here. Without this line the pricing
    // section would show beside a ticked "Track Quantity".
    m_pricingSection->setVisible(!m_trackQuantity->isChecked());
    layoutSections();
}

// Wraps a card in a row with its heading and caption, half the width each. The row is a QBoxLayout
// rather than a QHBoxLayout so that layoutSections can turn it.
QWidget *AddProductScreen::section(const QString &heading, const QString &caption, QWidget *content)
{
    auto *holder = new QWidget(m_form);
    // The name is derived from the heading: "Pricing" gives "pricingSection".
    holder->setObjectName(heading.toLower() + QStringLiteral("Section"));
    auto *row = new QBoxLayout(QBoxLayout::LeftToRight, holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    auto *tile = new QWidget(holder);
    tile->setObjectName(QStringLiteral("captionTile"));
    auto *lines = new QVBoxLayout(tile);
    lines->setContentsMargins(0, 4, 0, 0);
    auto *title = new QLabel(heading, tile);
    title->setObjectName(QStringLiteral("sectionHeading"));
    QFont font = title->font();
    font.setBold(true);
    font.setPixelSize(18);
    title->setFont(font);
    lines->addWidget(title);
    auto *text = new QLabel(caption, tile);
    text->setObjectName(QStringLiteral("sectionCaption"));
    text->setStyleSheet(QStringLiteral("color: grey;"));
    lines->addWidget(text);
    lines->addStretch(1);
    row->addWidget(tile, 1);
    // The card was created as a child of m_form; as a child of the holder it is hidden and shown
    // together with its section.
    content->setParent(holder);
    row->addWidget(content, 1);
    return holder;
}

// Runs at the end of the constructor and again on each resize, so it sets both states in full and
// does not rely on the previous one.
void AddProductScreen::layoutSections()
{
    // Up to a tablet's width the cards stand one under the other, each under its own heading; wider, each beside
    // its caption.
    const bool stacked = ResponsiveBreakpoints::of(this).smallerOrEqualTo(TABLET);
    for (QWidget *section : m_sections) {
        // The cast relies on each entry of m_sections having a QBoxLayout as its layout; a section
        // added with another kind of layout would break it.
        auto *row = static_cast<QBoxLayout *>(section->layout());
        row->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
        // The create section has no caption label, so the search may return null.
        if (auto *caption = section->findChild<QLabel *>(QStringLiteral("sectionCaption")))
            caption->setVisible(!stacked);
        // The create button's empty caption only keeps the row's shares.
        if (section->objectName() == QLatin1String("createSection"))
            row->itemAt(0)->widget()->setVisible(!stacked);
    }
    // The limit is recomputed with the width, and it is what lets the side stretches centre the
    // form on wide windows.
    m_form->setMaximumWidth(ResponsiveHelper::toPixels(ResponsiveHelper::productCreateUI(this)));
}

void AddProductScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutSections();
}

// Adds a label, an input and a hidden error line, and registers them under the key. The
// registration happens even without a rule, since field() looks inputs up in the same table.
QLineEdit *AddProductScreen::addField(QBoxLayout *layout, QWidget *parent, const QString &key, const QString &label,
                                      std::function<std::optional<QString>(const QString &)> rule, bool number)
{
    auto *title = new QLabel(label, parent);
    title->setObjectName(key + QStringLiteral("Label"));
    layout->addWidget(title);
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(key);
    edit->setPlaceholderText(label);
    edit->setMinimumHeight(36);
    // The validator restricts what the user can type only; text put in with setText, as prefill
    // does, is not filtered by it.
    if (number)
        edit->setValidator(new QRegularExpressionValidator(regx::filterPositiveWholeAndDecimalNumbers(), edit));
    layout->addWidget(edit);
    QLabel *error = errorLabel(parent);
    error->setObjectName(key + QStringLiteral("Error"));
    layout->addWidget(error);
    // The table holds plain pointers; the widgets themselves belong to their Qt parent.
    m_checked.insert(key, {edit, error, rule});
    // textEdited is emitted for user input but not for setText, so prefilling does not bring up
    // messages. The key is captured by value because the slot outlives this call.
    if (rule) {
        // Checked as soon as the user has edited it.
        connect(edit, &QLineEdit::textEdited, this, [this, key] { validate({key}); });
    }
    return edit;
}

QWidget *AddProductScreen::detailsCard()
{
    QFrame *details = card(m_form);
    auto *column = new QVBoxLayout(details);
    column->setSpacing(6);
    addField(
        column, details, QStringLiteral("name"), QStringLiteral("Product Name"),
        [](const QString &text) { return ProductInputValidator::nameValidator(text); }, false);
    addField(column, details, QStringLiteral("description"), QStringLiteral("Description"), {}, false);
    addField(column, details, QStringLiteral("barcode"), QStringLiteral("Barcode"), {}, false);
    column->addSpacing(8);
    column->addWidget(imageCard(details));
    return details;
}

QWidget *AddProductScreen::imageCard(QWidget *parent)
{
    auto *holder = new QWidget(parent);
    holder->setObjectName(QStringLiteral("imageCard"));
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    // Stored as a QWidget pointer, which is why setting the alignment needs a cast back to QLabel.
    m_placeholder = new QLabel(QStringLiteral("Upload photo"), holder);
    m_placeholder->setObjectName(QStringLiteral("imagePlaceholder"));
    static_cast<QLabel *>(m_placeholder)->setAlignment(Qt::AlignCenter);
    m_placeholder->setFixedSize(150, 150);
    column->addWidget(m_placeholder, 0, Qt::AlignHCenter);
    m_preview = new QLabel(holder);
    m_preview->setObjectName(QStringLiteral("imagePreview"));
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setFixedHeight(kPreviewHeight);
    m_preview->setContentsMargins(40, 0, 40, 0);
    m_preview->hide();
    column->addWidget(m_preview);
    auto *hint =
        new QLabel(QStringLiteral("Allowed *.jpeg, *.jpg, *.png, *.gif, *.bmp, *.webp, *.tiff, *.tif"), holder);
    hint->setObjectName(QStringLiteral("imageHint"));
    hint->setStyleSheet(QStringLiteral("color: grey;"));
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    column->addWidget(hint);
    m_pictureButton = new QPushButton(QStringLiteral("Select"), holder);
    m_pictureButton->setObjectName(QStringLiteral("selectPicture"));
    m_pictureButton->setCursor(Qt::PointingHandCursor);
    connect(m_pictureButton, &QPushButton::clicked, this, [this] { pickPicture(); });
    column->addWidget(m_pictureButton, 0, Qt::AlignHCenter);
    // Sets the first colours, visibility and button text. It must come after the placeholder,
    // preview and button exist, as it touches all three.
    showPicture();
    return holder;
}

QWidget *AddProductScreen::propertiesCard()
{
    QFrame *properties = card(m_form);
    auto *column = new QVBoxLayout(properties);
    auto *selectors = new QHBoxLayout;
    auto *typeColumn = new QVBoxLayout;
    typeColumn->addWidget(new QLabel(QStringLiteral("Product type"), properties));
    m_type = new QComboBox(properties);
    m_type->setObjectName(QStringLiteral("productType"));
    m_type->setMinimumHeight(36);
    // The item's data, not its visible text, is what gets matched in prefill, validated and stored
    // in the product.
    m_type->addItem(QStringLiteral("Product"), QStringLiteral("product"));
    m_type->addItem(QStringLiteral("Service"), QStringLiteral("service"));
    typeColumn->addWidget(m_type);
    m_typeError = errorLabel(properties);
    m_typeError->setObjectName(QStringLiteral("typeError"));
    typeColumn->addWidget(m_typeError);
    selectors->addLayout(typeColumn, 1);
    auto *categoryColumn = new QVBoxLayout;
    categoryColumn->addWidget(new QLabel(QStringLiteral("Category"), properties));
    m_categories = new CategoryMultiSelectDropDown(m_store, *m_services, properties);
    categoryColumn->addWidget(m_categories);
    m_categoryError = errorLabel(properties);
    m_categoryError->setObjectName(QStringLiteral("categoriesError"));
    categoryColumn->addWidget(m_categoryError);
    selectors->addLayout(categoryColumn, 1);
    column->addLayout(selectors);
    // Keeps m_categoryIds in step with the selector. Validation and the created product read this
    // list and never ask the selector, so a missed change would post stale categories.
    connect(m_categories, &CategoryMultiSelectDropDown::selectionChanged, this,
            [this](const QList<CategoryModel> &selection) {
                m_categoryIds.clear();
                for (const CategoryModel &category : selection)
                    m_categoryIds.append(category.id);
                posDebug(lcAddProduct).noquote() << "stream change called on init: " + m_categoryIds.join(", ");
                // Checked on each change from the first one on.
                m_categoryTouched = true;
                showError(m_categoryError, ProductInputValidator::categoryValidator(m_categoryIds));
            });

    // Sets the starting state before returning the box, so a handler connected afterwards does not
    // see that first change.
    const auto switchRow = [&](const QString &objectName, const QString &label, bool on) {
        auto *box = new QCheckBox(label, properties);
        box->setObjectName(objectName);
        box->setChecked(on);
        column->addWidget(box);
        return box;
    };
    m_trackQuantity = switchRow(QStringLiteral("trackQuantity"), QStringLiteral("Track Quantity"), true);
    m_serialNumbers = switchRow(QStringLiteral("enableSerialNumber"), QStringLiteral("Enable Serial Number"), false);
    m_partialQuantity =
        switchRow(QStringLiteral("enablePartialQuantity"), QStringLiteral("Enable Partial Quantity"), false);
    // m_pricingSection is still null at this point and is read only when the signal fires. The
    // constructor assigns it before prefill, the first place that may toggle the switch.
    connect(m_trackQuantity, &QCheckBox::toggled, this, [this](bool on) { m_pricingSection->setVisible(!on); });
    return properties;
}

QWidget *AddProductScreen::pricingCardWidget()
{
    QFrame *pricing = card(m_form);
    m_pricing = pricing;
    auto *column = new QVBoxLayout(pricing);
    column->setSpacing(6);
    // The three keys registered in this card are the ones listed in kPricing; a pricing input with
    // a rule must be in both places to be checked on create.
    addField(
        column, pricing, QStringLiteral("costPrice"), QStringLiteral("Cost Price"),
        [](const QString &text) { return ProductInputValidator::costPrice(text); }, true);
    addField(
        column, pricing, QStringLiteral("price"), QStringLiteral("Sale Price"),
        [](const QString &text) { return ProductInputValidator::salePrice(text); }, true);
    addField(
        column, pricing, QStringLiteral("vat"), QStringLiteral("Tax(%)"),
        [](const QString &text) { return ProductInputValidator::tax(text); }, true);
    return pricing;
}

// Fills the form once from a product or, failing that, a barcode; when both are given the barcode
// is ignored. The product's categories, picture, serial number and partial quantity settings are
// not taken over, so the user sets these.
void AddProductScreen::prefill(const std::optional<QString> &barcode, const std::optional<ProductModel> &product)
{
    if (m_prefilled)
        return;
    // Keeps the store's setting within 0 to 20 places: -1 becomes 0 and 25 becomes 20.
    const int decimals = qBound(0, m_store.decimal, 20);
    const auto rate = [&](double value) { return moneyText(value, decimals); };
    if (product) {
        field(QStringLiteral("name"))->setText(product->name);
        field(QStringLiteral("description"))->setText(product->description);
        field(QStringLiteral("barcode"))->setText(product->barcode);
        m_hidden[QStringLiteral("eanOrUpc")] = product->eanOrUpc;
        m_hidden[QStringLiteral("imeiOrSn")] = product->imeiOrSn;
        // The two prices go through Number, while the tax rates below are written with the store's
        // number of decimals.
        field(QStringLiteral("costPrice"))->setText(Number(product->costPrice).toString());
        field(QStringLiteral("price"))->setText(Number(product->price).toString());
        field(QStringLiteral("vat"))->setText(rate(product->vat));
        m_hidden[QStringLiteral("gst")] = rate(product->gst);
        m_hidden[QStringLiteral("igst")] = rate(product->igst);
        m_hidden[QStringLiteral("utgst")] = rate(product->utgst);
        m_condition = product->condition;
        // A type that is not in the box gives -1, which clears the selection.
        // _validatePropertyInfo then treats the type as not chosen.
        const int type = m_type->findData(product->type);
        m_type->setCurrentIndex(type);
        // Emits toggled only if the value changes: a product without stock unticks the box and so
        // shows the pricing section.
        m_trackQuantity->setChecked(product->enableStock);
    } else if (barcode) {
        field(QStringLiteral("barcode"))->setText(*barcode);
    }
    m_prefilled = true;
}

// Returns null for a key that was never registered, so callers must use the exact key.
QLineEdit *AddProductScreen::field(const QString &key) const
{
    return m_checked.value(key).field;
}

QString AddProductScreen::errorText(const QString &key) const
{
    // The two selectors are not in m_checked and have their own labels; an unknown key ends with a
    // null label and an empty result.
    const QLabel *label = key == QLatin1String("type")         ? m_typeError
                          : key == QLatin1String("categories") ? m_categoryError
                                                               : m_checked.value(key).error;
    // isHidden tells whether the label itself was hidden. isVisible would also be false while the
    // window or the surrounding section is not shown, and the message would be lost.
    return label && !label->isHidden() ? label->text() : QString();
}

// Goes through the whole list without stopping at the first failure, so that each failing input
// gets its message. Keys without a rule count as passed.
bool AddProductScreen::validate(const QStringList &keys)
{
    bool passed = true;
    for (const QString &key : keys) {
        const Checked checked = m_checked.value(key);
        if (!checked.rule)
            continue;
        const std::optional<QString> message = checked.rule(checked.field->text());
        showError(checked.error, message);
        passed = passed && !message;
    }
    return passed;
}

bool AddProductScreen::_validatePropertyInfo()
{
    // An index of -1 is passed on as no value, which keeps "nothing selected" apart from a
    // selected item's text.
    const std::optional<QString> type = ProductInputValidator::type(
        m_type->currentIndex() >= 0 ? std::optional(m_type->currentData().toString()) : std::nullopt);
    showError(m_typeError, type);
    const std::optional<QString> categories = ProductInputValidator::categoryValidator(m_categoryIds);
    showError(m_categoryError, categories);
    return !type && !categories;
}

// The flag set here stays set once a picture is picked; showPicture combines it with m_picked. A
// later cancelled pick therefore turns the placeholder red again.
bool AddProductScreen::_validateImage()
{
    if (m_picked)
        return true;
    setImageMissing(true);
    return false;
}

void AddProductScreen::setImageMissing(bool missing)
{
    m_imageMissing = missing;
    showPicture();
}

void AddProductScreen::showPicture()
{
    // There is nothing to update before imageCard has created the placeholder.
    if (!m_placeholder)
        return;
    // Stays null if there is no picture or its bytes cannot be decoded. In the second case the
    // preview is shown empty and the picture still counts as picked, since visibility and
    // validation look at m_picked.
    QPixmap pixmap;
    if (m_picked)
        pixmap.loadFromData(m_picked->bytes);
    // The width follows the picture's proportions: 1200 by 600 becomes 600 by 300.
    m_preview->setPixmap(pixmap.isNull() ? QPixmap() : pixmap.scaledToHeight(kPreviewHeight, Qt::SmoothTransformation));
    m_preview->setVisible(m_picked.has_value());
    m_placeholder->setVisible(!m_picked);
    // Light red while a create found no picture.
    const QString background = m_imageMissing && !m_picked ? QStringLiteral("#FFCDD2") : QStringLiteral("#EEEEEE");
    // The radius is half of the placeholder's fixed 150 pixels, which makes it a circle; change
    // the two together.
    m_placeholder->setStyleSheet(
        QStringLiteral("#imagePlaceholder { background: %1; border-radius: 75px; color: #616161; }").arg(background));
    m_pictureButton->setText(m_picked ? QStringLiteral("Change") : QStringLiteral("Select"));
}

QCoro::Task<void> AddProductScreen::pickPicture()
{
    // The screen can be closed while the picker is open. The guarded pointer turns null then, and
    // must be tested before any member is touched.
    QPointer<AddProductScreen> self(this);
    // Two levels of optional: an empty outer one means there is no outcome to apply and the
    // current picture stays, while an empty inner one replaces it with none.
    std::optional<std::optional<ImageFile>> outcome = co_await pickImageOver(m_services, this);
    if (!self || !outcome)
        co_return;
    // A cancelled pick leaves no picture.
    m_picked = std::move(*outcome);
    showPicture();
}

// Changes the flag, the button text and the signal together so they cannot disagree. The button is
// not disabled here; repeated clicks are stopped by the test of m_creating.
void AddProductScreen::setCreating(bool creating)
{
    m_creating = creating;
    m_create->setText(creating ? QStringLiteral("Creating...") : QStringLiteral("Create Product"));
    emit creatingChanged(creating);
}

QCoro::Task<void> AddProductScreen::_validateAndCreateProduct()
{
    // A click during a running create ends here, before it can change messages or start a second
    // upload.
    if (m_creating)
        co_return;
    // Every section is checked, so each shows its messages, before anything is decided.
    const bool details = validate(kDetails);
    // With stock tracking on, the pricing inputs are hidden and pass unchecked, since the user
    // could not see a message there.
    const bool pricing = m_trackQuantity->isChecked() || validate(kPricing);
    const bool properties = _validatePropertyInfo();
    const bool image = _validateImage();
    if (details && pricing && properties && image)
        co_await _createProduct();
}

// Expects a picked picture and passed checks, because it dereferences m_picked without testing it.
// A failure in the upload or the save that arrives as an exception ends in the catch block, which
// makes the form usable again.
QCoro::Task<void> AddProductScreen::_createProduct()
{
    QPointer<AddProductScreen> self(this);
    // Set before the first suspension, so that a click arriving during the upload already finds
    // m_creating true.
    setCreating(true);
    try {
        // Thrown rather than returned so that a missing uploader takes the same path as a failed
        // upload: reported, then the button reset.
        if (!m_services->upload)
            throw std::runtime_error("Pictures cannot be uploaded here");
        // The upload comes first because the product stores its result; if it throws, nothing is
        // posted.
        const QString image = co_await uploadImage(*m_picked, *m_services->upload);
        // The form's widgets are read below, so the coroutine must stop here if the screen went
        // away during the upload.
        if (!self)
            co_return;
        // Read once, so the three timestamps of the new product are identical. The services may
        // supply their own clock; otherwise the system's is used.
        const qint64 now = m_services->nowMs ? m_services->nowMs() : QDateTime::currentMSecsSinceEpoch();
        ProductModel product;
        product.name = field(QStringLiteral("name"))->text();
        product.description = field(QStringLiteral("description"))->text();
        product.barcode = field(QStringLiteral("barcode"))->text();
        product.eanOrUpc = m_hidden.value(QStringLiteral("eanOrUpc"));
        product.imeiOrSn = m_hidden.value(QStringLiteral("imeiOrSn"));
        product.condition = m_condition;
        product.type = m_type->currentData().toString();
        product.store = m_store.id;
        product.categories = m_categoryIds;
        // Pricing is read even when stock tracking hides its section, so values filled in from a
        // source product are carried along.
        product.costPrice = convertToDouble(field(QStringLiteral("costPrice"))->text());
        product.price = convertToDouble(field(QStringLiteral("price"))->text());
        product.vat = convertToDouble(field(QStringLiteral("vat"))->text());
        product.gst = convertToDouble(m_hidden.value(QStringLiteral("gst")));
        // Both halves are derived from gst and not prefilled separately: a gst of 18 gives 9 and
        // 9.
        product.sgst = product.gst / 2;
        product.cgst = product.gst / 2;
        product.igst = convertToDouble(m_hidden.value(QStringLiteral("igst")));
        product.utgst = convertToDouble(m_hidden.value(QStringLiteral("utgst")));
        product.image = image;
        product.enableStock = m_trackQuantity->isChecked();
        product.enableSerialNumber = m_serialNumbers->isChecked();
        product.enablePartialQuantity = m_partialQuantity->isChecked();
        product.serverTimestamp = now;
        product.createdOn = now;
        product.updatedOn = now;
        // The helper is given setCreating as a callback, and the co_return after it skips the
        // reset at the end of this function.
        co_await finishFormSave(this, api::postProduct(product), QStringLiteral("Product Created Successfully"),
                                std::bind_front(&AddProductScreen::setCreating, this));
        co_return;
    } catch (const std::exception &error) {
        // The exception may arrive after the screen was destroyed; neither the report nor the
        // reset below may run then.
        if (!self)
            co_return;
        handleError(error);
    }
    // Reached only after a caught exception, as the other paths return earlier. It restores the
    // button text and lets the user try again with the form as it stands.
    setCreating(false);
}

} // namespace pos
