/*
 * Edits a stored product: the form is filled from m_product, and saving sends a changed copy of it
 * to putProduct. m_product itself stays as the baseline, while the edits live in the widgets, in
 * m_categories (ids) and in m_picked (a new picture). m_fields finds a line edit by its key, and
 * m_prefilled keeps the text it started with, so that an untouched tax rate can be told from an
 * edited one. Chips are fetched one by one from the ids in m_categories. Slow work runs in
 * coroutines that check the screen still exists before they touch it again.
 */
#include "screen/product/edit_product_screen.h"

#include "platform/platform_helpers.h"
#include "route/navigator.h"
#include "route/pages/category_pages.h"
#include "util/api/product_api.h"
#include "util/money.h"
#include "util/string_extensions.h"
#include "util/toast.h"
#include "widget/busy_spinner.h"
#include "widget/controls/fixed_size_network_image.h"
#include "widget/controls/form_save.h"
#include "widget/controls/image_picking.h"
#include "widget/controls/input_widget.h"
#include "widget/controls/page_top_bar.h"
#include "widget/controls/responsive_helper.h"
#include "widget/network_image.h"
#include "widget/pickers/search_alert_dialogs.h"
#include "widget/tiles/flow_layout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "model/json.h"

#include <stdexcept>

namespace pos {

namespace {

const QString kProductLabel = QStringLiteral("Name");
// The height of the picture inside its card.
constexpr int kPictureSide = 250;
// Keys into m_prefilled, in the same order as the stored array in buildForm, which pairs the two
// by index; change both together.
const QString kRates[] = {QStringLiteral("vat"),  QStringLiteral("gst"),  QStringLiteral("sgst"),
                          QStringLiteral("cgst"), QStringLiteral("igst"), QStringLiteral("utgst")};

// The Ignored policy takes the text's own width out of the layout, so a long label cannot upset
// the split between label and content.
QLabel *rowLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setMinimumWidth(1);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

// A label in the left three tenths, `content` in the right seven.
QWidget *labelledRow(const QString &label, QWidget *content, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // The stretches share what the spacing leaves: a row 504 wide gives 150 to the label and 350
    // to the content, if the content can be that narrow.
    layout->addWidget(rowLabel(label, row), 3);
    // The type and category selectors are made without a parent; from here on the row owns them.
    content->setParent(row);
    layout->addWidget(content, 7);
    return row;
}

} // namespace

// The category ids are copied from the member, since the parameter has been moved from by then.
// Members initialise in declaration order, so m_product must stay declared ahead of m_categories.
EditProductScreen::EditProductScreen(StoreModel store, ProductModel product, const ScreenContext &services,
                                     QWidget *parent)
    : QWidget(parent)
    , m_store(std::move(store))
    , m_product(std::move(product))
    , m_services(&services)
    , m_categories(m_product.categories)
{
    setObjectName(QStringLiteral("EditProductScreen"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#EditProductScreen, #productBody { background: white; }"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new PageTopBar(QStringLiteral("Update Product"), this));

    auto *pages = new QWidget(this);
    m_pages = new QStackedLayout(pages);
    auto *scroll = new QScrollArea(pages);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("productBody"));
    body->setAttribute(Qt::WA_StyledBackground);
    m_bodyLayout = new QBoxLayout(QBoxLayout::LeftToRight, body);
    m_bodyLayout->setContentsMargins(16, 16, 64, 16);
    m_bodyLayout->setSpacing(24);
    // The picture must be item 0 and the form item 1, as resizeEvent sets their stretch by these
    // indexes.
    m_bodyLayout->addWidget(_buildImagePicker(), 4, Qt::AlignTop);
    m_bodyLayout->addWidget(buildForm(), 6, Qt::AlignTop);
    scroll->setWidget(body);
    // The form is page 0 and the spinner added below is page 1; setSaving switches between them by
    // number.
    m_pages->addWidget(scroll);
    auto *busy = new QWidget(pages);
    busy->setObjectName(QStringLiteral("productBusy"));
    auto *busyLayout = new QVBoxLayout(busy);
    busyLayout->addWidget(new BusySpinner(40, getPrimaryColor(), busy), 0, Qt::AlignCenter);
    m_pages->addWidget(busy);
    layout->addWidget(pages, 1);
    // Both calls come last because they fill widgets made by _buildImagePicker and buildForm.
    showPicture();
    showChips();
}

void EditProductScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // On a small window the picture heads the form; otherwise it has its own column on the left.
    const bool mobile = useMobileLayout(window());
    m_bodyLayout->setDirection(mobile ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    m_bodyLayout->setContentsMargins(16, 16, mobile ? 2 : 64, 16);
    // The stretch is cleared in the vertical arrangement, where 4 to 6 would divide the height
    // instead of the width.
    m_bodyLayout->setStretch(0, mobile ? 0 : 4);
    m_bodyLayout->setStretch(1, mobile ? 0 : 6);
}

// Ignores case, so "INR" and "inr" both count while "USD" does not. The answer decides which tax
// field is built and whether an edited rate is split in _createCategory.
bool EditProductScreen::usesGst(const StoreModel &store)
{
    return store.currencyCode.toLower().contains(QLatin1String("inr"));
}

// Besides building the rows, this fills m_fields and m_prefilled, which field, taxField, number
// and _createCategory look up by key. A key used there must match the one given here.
QWidget *EditProductScreen::buildForm()
{
    auto *form = new QWidget(this);
    form->setObjectName(QStringLiteral("productForm"));
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // Builds one text row and registers it under its key. A maxLength of 0 means no limit, as for
    // the prices. With a limit of 99, a stored name of 120 characters raises the limit to 120,
    // while a name of 20 keeps it at 99.
    const auto textRow = [&](const QString &key, const QString &label, int maxLength, const QString &value,
                             QWidget *leading, KeyboardType keyboard) {
        InputWidgetOptions options;
        // A stored text longer than the field allows is shown whole, so an update that leaves it alone sends it as
        // stored; typing stays limited.
        options.maxLength = maxLength > 0 ? std::optional<int>(qMax(maxLength, int(value.size()))) : std::nullopt;
        options.leadingIcon = leading;
        options.keyboardType = keyboard;
        auto *row = new InputWidget(label, options, form);
        row->field()->setObjectName(key);
        row->field()->setText(value);
        m_fields.insert(key, row->field());
        m_prefilled.insert(key, value);
        column->addWidget(row);
        return row;
    };
    textRow(QStringLiteral("name"), kProductLabel, 99, m_product.name, nullptr, KeyboardType::text);
    textRow(QStringLiteral("description"), QStringLiteral("Description"), 999, m_product.description, nullptr,
            KeyboardType::text);
    textRow(QStringLiteral("barcode"), QStringLiteral("Barcode (EAN or UPC)"), 999, m_product.barcode, nullptr,
            KeyboardType::text);
    // Makes a new label per call, because a widget can sit in just one row and both prices need
    // one.
    const auto currency = [&] { return new QLabel(m_store.currencyCode); };
    textRow(QStringLiteral("costPrice"), QStringLiteral("Cost Price (After Taxes)"), 0,
            toCleanString(m_product.costPrice), currency(), KeyboardType::number);
    textRow(QStringLiteral("price"), QStringLiteral("Sale Price (After Taxes)"), 0, toCleanString(m_product.price),
            currency(), KeyboardType::number);
    column->addWidget(labelledRow(QStringLiteral("Type of the Product"), _typeSelector(), form));
    column->addWidget(labelledRow(QStringLiteral("Category of the Product"), _categorySelector(), form));
    m_chips = new QWidget(form);
    m_chips->setObjectName(QStringLiteral("categoryChips"));
    m_chipLayout = new FlowLayout(m_chips);
    column->addWidget(m_chips);

    // The rates as stored, to the store's decimals; only the store's own tax has a field.
    const int decimals = qBound(0, m_store.decimal, 20);
    const double stored[] = {m_product.vat,  m_product.gst,  m_product.sgst,
                             m_product.cgst, m_product.igst, m_product.utgst};
    // All six rates get a starting text, although a single one of them is shown in a field below.
    for (int i = 0; i < 6; ++i)
        m_prefilled.insert(kRates[i], moneyText(stored[i], decimals));
    const bool gst = usesGst(m_store);
    const QString taxKey = gst ? QStringLiteral("gst") : QStringLiteral("vat");
    InputWidgetOptions taxOptions;
    taxOptions.keyboardType = KeyboardType::number;
    taxOptions.leadingIcon = new QLabel(QStringLiteral("%"));
    auto *tax =
        new InputWidget(gst ? QStringLiteral("Goods and Services Tax (GST)") : QStringLiteral("Value Added Tax (VAT)"),
                        taxOptions, form);
    tax->field()->setObjectName(taxKey);
    // The field starts with exactly the text kept in m_prefilled; _createCategory compares the two
    // to see whether the user changed the rate.
    tax->field()->setText(m_prefilled.value(taxKey));
    m_fields.insert(taxKey, tax->field());
    m_taxLabel = tax->label();
    column->addWidget(tax);

    m_partial = new QCheckBox(form);
    m_partial->setObjectName(QStringLiteral("enablePartialQuantity"));
    m_partial->setChecked(m_product.enablePartialQuantity);
    column->addWidget(labelledRow(QStringLiteral("Enable Partial Quantity"), m_partial, form));

    m_update = new QPushButton(QStringLiteral("Update Product"), form);
    m_update->setObjectName(QStringLiteral("updateProduct"));
    m_update->setMinimumHeight(44);
    m_update->setCursor(Qt::PointingHandCursor);
    m_update->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 8px;"
                                           " font-weight: bold; }")
                                .arg(getPrimaryColor().name()));
    // The returned task is dropped on purpose of the signature: a QCoro task starts at once and
    // runs on without its handle.
    connect(m_update, &QPushButton::clicked, this, [this] { _createCategory(); });
    column->addWidget(labelledRow(QStringLiteral("Update Product"), m_update, form));
    column->addStretch(1);
    return form;
}

// Each entry pairs the shown text with the value that is stored, such as "Service" with "service".
// For a type that is neither, findData gives -1, nothing is selected, and _createCategory then
// keeps the stored type unless the user picks one.
QWidget *EditProductScreen::_typeSelector()
{
    m_type = new QComboBox;
    m_type->setObjectName(QStringLiteral("productType"));
    m_type->setPlaceholderText(QStringLiteral("Select Product Type"));
    m_type->addItem(QStringLiteral("Product"), QStringLiteral("product"));
    m_type->addItem(QStringLiteral("Service"), QStringLiteral("service"));
    // A type that is neither shows the hint.
    m_type->setCurrentIndex(m_type->findData(m_product.type));
    return m_type;
}

// Offers two ways on: the wide button picks an existing category for the product, the small one
// opens the page that creates a new one. The tile has no parent until labelledRow adopts it.
QWidget *EditProductScreen::_categorySelector()
{
    auto *tile = new QFrame;
    tile->setObjectName(QStringLiteral("categoryTile"));
    tile->setStyleSheet(QStringLiteral("#categoryTile { border: 1px solid #BDBDBD; border-radius: 6px; }"));
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(8, 2, 2, 2);
    auto *select = new QPushButton(QStringLiteral("Select Category"), tile);
    select->setObjectName(QStringLiteral("selectCategory"));
    select->setFlat(true);
    select->setStyleSheet(QStringLiteral("QPushButton { color: grey; text-align: left; border: none; }"));
    select->setCursor(Qt::PointingHandCursor);
    connect(select, &QPushButton::clicked, this, [this] { pickCategory(); });
    row->addWidget(select, 1);
    m_addCategory = new QPushButton(style()->standardIcon(QStyle::SP_FileDialogNewFolder), QString(), tile);
    m_addCategory->setObjectName(QStringLiteral("addNewCategory"));
    m_addCategory->setToolTip(QStringLiteral("Add new Category"));
    m_addCategory->setFlat(true);
    // The category's create page belongs to the category module, which hands it over in the context. Its
    // result is not read: a new category is added through "Select Category".
    connect(m_addCategory, &QPushButton::clicked, this, [this] {
        // Both the entry and the function in it are tested, so the button does nothing when the
        // context offers no such page.
        if (findPage(*m_services, pages::createCategoryScreen) && *findPage(*m_services, pages::createCategoryScreen))
            Navigator::openScreen(this, (*findPage(*m_services, pages::createCategoryScreen))(m_store, nullptr));
    });
    row->addWidget(m_addCategory);
    return tile;
}

QWidget *EditProductScreen::_buildImagePicker()
{
    // A square card: tapping anywhere on it picks a picture.
    auto *card = new QPushButton(this);
    card->setObjectName(QStringLiteral("pictureCard"));
    card->setStyleSheet(QStringLiteral("#pictureCard { background: white; border: 1px solid #E0E0E0;"
                                       " border-radius: 8px; }"));
    card->setCursor(Qt::PointingHandCursor);
    // The extra 20 is the column's margin of 10 on either side, so the picture area comes to 250
    // by 250 inside a card of 270.
    card->setFixedSize(kPictureSide + 20, kPictureSide + 20);
    connect(card, &QPushButton::clicked, this, [this] { pickPicture(); });
    auto *holder = new QWidget(card);
    // Lets clicks on the picture fall through to the card; otherwise the holder would cover the
    // button and only its margin could be clicked.
    holder->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_pictureStack = new QStackedLayout(holder);
    m_currentPicture = new NetworkImage(holder);
    m_currentPicture->setObjectName(QStringLiteral("productPicture"));
    m_currentPicture->setFit(NetworkImage::Fit::contain);
    m_currentPicture->setImageSize(QSize(kPictureSide, kPictureSide));
    // A product without a picture, or one that cannot be had, shows the placeholder.
    m_currentPicture->setErrorPixmap(FixedSizeNetworkImage::placeholderPicture());
    m_pictureStack->addWidget(m_currentPicture);
    m_pickedPicture = new QLabel(holder);
    m_pickedPicture->setObjectName(QStringLiteral("pickedPicture"));
    m_pickedPicture->setAlignment(Qt::AlignCenter);
    m_pictureStack->addWidget(m_pickedPicture);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(10, 10, 10, 10);
    column->addWidget(holder);
    return card;
}

// A newly picked picture takes precedence over the stored one. The two have separate widgets in
// the stack, as one is drawn from local data and the other is loaded from its address.
void EditProductScreen::showPicture()
{
    if (m_picked) {
        m_pickedPicture->setPixmap(pickedPicturePreview(*m_picked, QSize(kPictureSide, kPictureSide)));
        m_pictureStack->setCurrentWidget(m_pickedPicture);
    } else {
        m_currentPicture->setAddress(m_product.image);
        m_pictureStack->setCurrentWidget(m_currentPicture);
    }
}

QCoro::Task<void> EditProductScreen::pickPicture()
{
    QPointer<EditProductScreen> self(this);
    // Two layers of optional: an empty outer one leaves things as they are, while an empty inner
    // one clears m_picked and so brings the stored picture back. Nothing is uploaded until the
    // product is saved.
    std::optional<std::optional<ImageFile>> outcome = co_await pickImageOver(m_services, this);
    if (!self || !outcome)
        co_return;
    // Cancelling drops a picture picked before.
    m_picked = std::move(*outcome);
    showPicture();
}

// Gives null for a key without a field, such as "vat" in a store that uses GST.
QLineEdit *EditProductScreen::field(const QString &key) const
{
    return m_fields.value(key);
}

// Must choose the key the same way as buildForm, or it would look up a field that was not built.
QLineEdit *EditProductScreen::taxField() const
{
    return m_fields.value(usesGst(m_store) ? QStringLiteral("gst") : QStringLiteral("vat"));
}

// Follows the order of m_categories and leaves out those not loaded yet: with ids a, b and c and b
// still on its way, it gives the names of a and c.
QStringList EditProductScreen::chipNames() const
{
    QStringList names;
    for (const QString &id : m_categories) {
        const auto found = m_chipCategories.constFind(id);
        if (found != m_chipCategories.constEnd())
            names.append(found->name);
    }
    return names;
}

// A category without an id is ignored too, since the id is all that the product stores of it.
void EditProductScreen::addCategory(const CategoryModel &category)
{
    // A category already on the product is not added again.
    if (category.id.isEmpty() || m_categories.contains(category.id))
        return;
    m_categories.append(category.id);
    showChips();
}

// Runs from a click on the chip's own button, and the redraw it starts replaces that very chip;
// drawChips therefore delays the deletion.
void EditProductScreen::removeCategory(const QString &categoryId)
{
    m_categories.removeOne(categoryId);
    showChips();
}

// Closing the dialog without a choice leaves the categories as they were.
QCoro::Task<void> EditProductScreen::pickCategory()
{
    QPointer<EditProductScreen> self(this);
    const std::optional<CategoryModel> chosen = co_await CategorySearchAlertDialog::pick(this, m_store);
    if (self && chosen)
        addCategory(*chosen);
}

// Starts over after a change of m_categories: the chips vanish at once and come back one by one as
// the replies arrive.
void EditProductScreen::showChips()
{
    // Each chip asks for its category again.
    m_chipCategories.clear();
    drawChips();
    // Replies to earlier rounds are now out of date. If a category is removed while round 2 is
    // loading, round 3 begins and what still arrives for round 2 is dropped by loadChip.
    const quint64 generation = ++m_chipGeneration;
    for (const QString &id : m_categories)
        loadChip(id, generation);
}

// Takes the id by value: the caller passes a reference into m_categories, which may change while
// the request is under way.
QCoro::Task<void> EditProductScreen::loadChip(QString categoryId, quint64 generation)
{
    QPointer<EditProductScreen> self(this);
    std::optional<CategoryModel> category;
    try {
        const ApiResponse reply = co_await api::getCategoryByID(categoryId);
        if (reply.isSuccess())
            category = CategoryModel::fromJson(reply.data.get());
    } catch (const std::exception &) {
        // A chip that cannot be had is not drawn; its id stays on the product.
    }
    // self comes first because m_chipGeneration is a member. category is empty after an
    // unsuccessful reply as well as after an exception, and neither is reported to the user.
    if (!self || generation != m_chipGeneration || !category)
        co_return;
    m_chipCategories.insert(categoryId, *category);
    // Redraws the whole row instead of adding one chip at the end, as replies can come in another
    // order than the list.
    drawChips();
}

void EditProductScreen::drawChips()
{
    // takeAt hands over the layout item but not its widget, so the two are disposed of separately.
    // The widget goes through deleteLater because it may hold the button whose click is being
    // handled, and it is hidden so that it does not linger on screen until then.
    while (QLayoutItem *item = m_chipLayout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // In list order, whichever came first.
    for (const QString &categoryId : m_categories) {
        const auto found = m_chipCategories.constFind(categoryId);
        if (found == m_chipCategories.constEnd())
            continue;
        auto *chip = new QFrame(m_chips);
        chip->setObjectName(QStringLiteral("categoryChip"));
        chip->setStyleSheet(QStringLiteral("#categoryChip { background: #EEEEEE; border-radius: 14px; }"));
        auto *row = new QHBoxLayout(chip);
        row->setContentsMargins(4, 2, 4, 2);
        if (!found->image.isEmpty()) {
            auto *avatar = new NetworkImage(found->image, QSize(24, 24), chip);
            avatar->setCircular(true);
            row->addWidget(avatar);
        }
        row->addWidget(new QLabel(found->name, chip));
        auto *remove = new QToolButton(chip);
        remove->setObjectName(QStringLiteral("removeChip"));
        remove->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
        remove->setAutoRaise(true);
        // The handler needs its own copy, as the loop's reference points into the list that
        // removeCategory changes.
        const QString id = categoryId;
        connect(remove, &QToolButton::clicked, this, [this, id] { removeCategory(id); });
        row->addWidget(remove);
        m_chipLayout->addWidget(chip);
        // A child made after its parent is already on screen stays hidden until it is shown.
        chip->show();
    }
    // Fires on each redraw, including the empty one at the start of showChips. Three categories
    // that all load give four signals: one with no chips, then one per reply.
    emit chipsChanged();
}

// Sets the flag that keeps _createCategory from running twice and swaps the form for the spinner,
// so both change together.
void EditProductScreen::setSaving(bool saving)
{
    m_saving = saving;
    m_pages->setCurrentIndex(saving ? 1 : 0);
}

// Reads a field, or the starting text when the key has no field, and throws with the field's name
// when it is no number; _createCategory catches that. With emptyIsZero a blank field counts as 0,
// otherwise blank is an error. Parsing uses the C locale, so "12.5" is accepted and "12,5" is
// refused.
double EditProductScreen::number(const QString &key, const QString &name, bool emptyIsZero) const
{
    const QLineEdit *edit = m_fields.value(key);
    const QString text = edit ? edit->text().trimmed() : m_prefilled.value(key);
    if (text.isEmpty() && emptyIsZero)
        return 0;
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        throw std::runtime_error(QStringLiteral("%1 is not a valid number").arg(name).toStdString());
    return value;
}

// Despite its name, this updates the product on screen. It checks name and categories, reads the
// numbers, uploads a newly picked picture, checks the price and then sends the record. The early
// exits after a toast must switch the busy page off themselves, or the user would be left with the
// spinner.
QCoro::Task<void> EditProductScreen::_createCategory()
{
    if (m_saving)
        co_return;
    // The screen can be closed while the upload or the request is under way, so self is tested
    // after the upload and in the catch before members are used.
    QPointer<EditProductScreen> self(this);
    setSaving(true);
    try {
        if (field(QStringLiteral("name"))->text().isEmpty()) {
            toast(QStringLiteral("Please provide your product name !"));
            setSaving(false);
            co_return;
        }
        if (m_categories.isEmpty()) {
            toast(QStringLiteral("Please select a category !"));
            setSaving(false);
            co_return;
        }
        // Starts from a full copy, so values without a field on this form go back as they were
        // stored.
        ProductModel record = m_product;
        // A blank price is an error here, unlike a blank tax rate, which counts as 0. The throw
        // lands in the catch below.
        const double price = number(QStringLiteral("price"), QStringLiteral("Sale Price (After Taxes)"), false);
        const double costPrice = number(QStringLiteral("costPrice"), QStringLiteral("Cost Price (After Taxes)"), false);
        // A rate the user left alone goes back as stored, not rounded to the store's decimals.
        const std::function<double(const QString &, double, const QString &)> rate =
            [&](const QString &key, double stored, const QString &name) {
                // Say 12.345 is stored and shown to two decimals: left alone, it goes back as
                // 12.345; changed to 5 it becomes 5; cleared it becomes 0. A rate without a field
                // also keeps its stored value.
                const QLineEdit *edit = m_fields.value(key);
                if (!edit || edit->text() == m_prefilled.value(key))
                    return stored;
                return number(key, name, true);
            };
        record.vat = rate(QStringLiteral("vat"), m_product.vat, QStringLiteral("Value Added Tax (VAT)"));
        record.gst = rate(QStringLiteral("gst"), m_product.gst, QStringLiteral("Goods and Services Tax (GST)"));
        // Compares with the stored rate, so halves that were stored unevenly survive a save that
        // leaves GST alone. A change to 18 sets both to 9.
        if (usesGst(m_store) && record.gst != m_product.gst) {
            // An edited GST splits evenly into its state and central halves.
            record.sgst = record.gst / 2;
            record.cgst = record.gst / 2;
        }
        QString image = m_product.image;
        // Without a new picture the stored address is sent again. If the upload throws, m_picked
        // is kept, so the next attempt uploads it again.
        if (m_picked) {
            image = co_await uploadPickedPicture(m_services, *m_picked);
            if (!self)
                co_return;
        }
        // Refuses 0 and negative prices; 0.01 passes.
        if (!(price > 0)) {
            toast(QStringLiteral("Product price needs to be greater than 0 !"));
            setSaving(false);
            co_return;
        }
        record.name = field(QStringLiteral("name"))->text();
        record.description = field(QStringLiteral("description"))->text();
        record.barcode = field(QStringLiteral("barcode"))->text();
        // Both prices are written together with their From counterparts, so a stored From value
        // that differed is replaced.
        record.costPrice = costPrice;
        record.costPriceFrom = costPrice;
        record.price = price;
        record.priceFrom = price;
        // Index -1 means no type is selected, and the stored one is then kept.
        record.type = m_type->currentIndex() >= 0 ? m_type->currentData().toString() : m_product.type;
        record.categories = m_categories;
        record.enablePartialQuantity = m_partial->isChecked();
        record.image = image;
        record.store = m_store.id;
        // These flags are set to false whatever the stored record held.
        record.deleted = false;
        record.blocked = false;
        record.synced = false;
        // Uses the context's clock when one is set, else the system's, in milliseconds since the
        // epoch.
        record.updatedOn = m_services->nowMs ? m_services->nowMs() : QDateTime::currentMSecsSinceEpoch();
        // setSaving is handed over here, and the co_return that follows skips the call at the end
        // of the method, which is left to the error path.
        co_await finishFormSave(this, api::putProduct(record), QStringLiteral("Product Updated Successfully"),
                                std::bind_front(&EditProductScreen::setSaving, this));
        co_return;
    } catch (const std::exception &error) {
        // An upload can also fail after the screen has gone, and then there is nothing left to
        // update.
        if (!self)
            co_return;
        handleError(error);
    }
    // Reached after a caught error: the form comes back with what the user entered, ready for
    // another attempt.
    setSaving(false);
}

} // namespace pos
