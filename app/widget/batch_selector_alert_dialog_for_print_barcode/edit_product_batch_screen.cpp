/*
 * Builds a form from a product batch and sends the edited batch back through the API. The
 * constructor stacks two pages, a busy notice and the scrolling form, and fills the inputs from
 * its own copies of the store, product and batch. Edits stay in the widgets and in m_expireOn,
 * m_condition, m_picked and m_taxEdited until updateProductBatch() gathers them, has them checked,
 * uploads a picked picture, sends the result and closes the screen. Picking and updating are
 * coroutines, so the screen can be destroyed while one of them waits; they watch it through a
 * QPointer and stop when it is gone.
 */
#include "widget/batch_selector_alert_dialog_for_print_barcode/edit_product_batch_screen.h"

#include "platform/platform_helpers.h"
#include "route/navigator.h"
#include "util/api/api_core.h"
#include "util/api/product_api.h"
#include "util/clock.h"
#include "util/toast.h"
#include "widget/batch_selector_alert_dialog_for_print_barcode/edit_product_batch_body.h"
#include "widget/controls/image_picking.h"
#include "widget/controls/input_widget.h"
#include "widget/controls/line_icons.h"
#include "widget/controls/page_top_bar.h"
#include "widget/controls/responsive_helper.h"
#include "widget/controls/text_field_price_prefix.h"
#include "widget/create_product_batch/expiry_date_picker.h"
#include "widget/network_image.h"
#include "widget/product_condition/product_condition_choices.h"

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
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace pos {

// Members are initialised in the order the header declares them, so m_condition and m_expireOn
// read m_batch after it has taken over the moved parameter. A batch without a condition starts as
// "New", and that value goes into the update if the user leaves it alone.
EditProductBatchScreen::EditProductBatchScreen(const ScreenContext &services, StoreModel store, ProductModel product,
                                               ProductBatchModel batch, std::optional<StaffModel> staff,
                                               QWidget *parent)
    : QWidget(parent)
    , m_services(&services)
    , m_store(std::move(store))
    , m_product(std::move(product))
    , m_batch(std::move(batch))
    , m_staff(std::move(staff))
    , m_condition(m_batch.condition.value_or(QStringLiteral("New")))
    , m_expireOn(m_batch.expireOn)
{
    setObjectName(QStringLiteral("editProductBatchScreen"));
    setAutoFillBackground(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new PageTopBar(QStringLiteral("Update Product Batch"), this));
    m_stack = new QStackedWidget(this);
    auto *busy = new QWidget(m_stack);
    auto *busyColumn = new QVBoxLayout(busy);
    auto *spinner = new QLabel(QStringLiteral("Updating..."), busy);
    spinner->setObjectName(QStringLiteral("savingIndicator"));
    busyColumn->addWidget(spinner, 0, Qt::AlignCenter);
    // The busy page must be added before the form: setSaving() picks the pages by index, 0 for
    // busy and 1 for the form. A stack opens on its first page, hence the explicit
    // setCurrentWidget() below.
    m_stack->addWidget(busy);

    auto *scroll = new QScrollArea(m_stack);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *page = new QWidget;
    // The direction follows the window (resizeEvent): the picture heads the form on a small one.
    m_body = new QBoxLayout(QBoxLayout::LeftToRight, page);
    m_pictureBox = new QVBoxLayout;
    m_pictureBox->addWidget(buildImagePicker());
    m_pictureBox->addStretch(1);
    m_body->addLayout(m_pictureBox, 1);
    // The picture is item 0 and the form item 1, the indexes resizeEvent() uses for the stretch.
    // buildForm() also creates m_conditionBox, so it has to run before rebuildConditions() is
    // called below.
    m_body->addWidget(buildForm(), 1);
    scroll->setWidget(page);
    m_stack->addWidget(scroll);
    m_stack->setCurrentWidget(scroll);
    column->addWidget(m_stack, 1);

    m_conditions = new ProductConditionChoices(m_services->queryListener, this);
    connect(m_conditions, &ProductConditionChoices::changed, this, [this] { rebuildConditions(); });
    // Fills the box from whatever the list holds already; later changes arrive through changed().
    rebuildConditions();
}

void EditProductBatchScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The top-level window is asked rather than this widget, so the choice does not depend on how
    // much of the window the screen gets.
    const bool narrow = useMobileLayout(window());
    m_body->setDirection(narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    m_body->setContentsMargins(narrow ? 8 : 0, 0, narrow ? 2 : 64, 0);
    m_pictureBox->setContentsMargins(narrow ? 32 : 128, 32, narrow ? 32 : 128, narrow ? 16 : 0);
    // Side by side, equal stretch shares the width between picture and form. In a column it would
    // act on their heights instead, so it is cleared there.
    m_body->setStretch(0, narrow ? 0 : 1);
    m_body->setStretch(1, narrow ? 0 : 1);
}

// Inputs appear in the order of the field() calls, because each call appends to the column. What
// field() returns is the line edit inside the InputWidget, kept as a member so that
// updateProductBatch() can read its text later.
QWidget *EditProductBatchScreen::buildForm()
{
    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    column->setSpacing(10);
    const auto field = [&](const QString &label, const QString &name, const QString &text, InputWidgetOptions options) {
        auto *input = new InputWidget(label, options, form);
        input->field()->setObjectName(name);
        input->field()->setText(text);
        column->addWidget(input);
        return input->field();
    };
    const auto options = [](std::optional<int> maxLength, KeyboardType keyboard, QWidget *icon, bool enabled) {
        InputWidgetOptions made;
        made.maxLength = maxLength;
        made.keyboardType = keyboard;
        made.leadingIcon = icon;
        made.enabled = enabled;
        return made;
    };
    m_name = field(QStringLiteral("Name"), QStringLiteral("nameField"), m_batch.name,
                   options(99, KeyboardType::text, nullptr, true));
    m_description = field(QStringLiteral("Description"), QStringLiteral("descriptionField"),
                          m_batch.description.value_or(QString()), options(999, KeyboardType::text, nullptr, true));
    // Disabled, so the cost price is shown but cannot be typed over; its text still goes into the
    // update form with the others.
    m_costPrice = field(QStringLiteral("Cost Price (After Taxes)"), QStringLiteral("costPriceField"),
                        plainNumberText(m_batch.costPrice),
                        options(std::nullopt, KeyboardType::number,
                                new TextFieldPricePrefix(std::optional<StoreModel>(m_store)), false));
    m_salePrice = field(QStringLiteral("Sale Price (After Taxes)"), QStringLiteral("salePriceField"),
                        plainNumberText(m_batch.price),
                        options(std::nullopt, KeyboardType::number,
                                new TextFieldPricePrefix(std::optional<StoreModel>(m_store)), true));
    column->addWidget(pickDateOfExpire());
    auto *conditionRow = new QHBoxLayout;
    conditionRow->addWidget(new QLabel(QStringLiteral("Condition"), form), 3);
    conditionRow->addWidget(conditionSelector(), 7);
    column->addLayout(conditionRow);
    // The store's tax label decides both the field's object name and its figure: a label
    // containing "GST" shows the batch's gst, any other label its vat.
    const bool gst = batchTaxLabel(m_store).contains(QStringLiteral("GST"));
    auto *percent = new QLabel(QStringLiteral("%"));
    m_tax = field(batchTaxLabel(m_store), gst ? QStringLiteral("gstField") : QStringLiteral("vatField"),
                  rateText(gst ? m_batch.gst : m_batch.vat, m_store),
                  options(std::nullopt, KeyboardType::number, percent, true));
    // textEdited fires for typing but not for setText(), so filling the field above does not count
    // as an edit. Once set, the flag stays set even if the old rate is typed back.
    connect(m_tax, &QLineEdit::textEdited, this, [this] { m_taxEdited = true; });
    m_partialQuantity = new QCheckBox(QStringLiteral("Enable Partial Quantity"), form);
    m_partialQuantity->setObjectName(QStringLiteral("partialQuantitySwitch"));
    m_partialQuantity->setChecked(m_batch.enablePartialQuantity);
    column->addWidget(m_partialQuantity);
    m_update = new QPushButton(QStringLiteral("Update Product"), form);
    m_update->setObjectName(QStringLiteral("updateProduct"));
    m_update->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border-radius:0;padding:10px;}")
                                .arg(getPrimaryColor().name()));
    // The returned task is dropped and the coroutine runs on by itself, so no caller sees an
    // exception from it; updateProductBatch() catches its own.
    connect(m_update, &QPushButton::clicked, this, [this] { updateProductBatch(); });
    column->addWidget(m_update);
    column->addStretch(1);
    return form;
}

QWidget *EditProductBatchScreen::pickDateOfExpire()
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("expiryRow"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(new QLabel(QStringLiteral("Date of Expiry"), row), 3);
    auto *open = new QToolButton(row);
    open->setObjectName(QStringLiteral("pickExpiry"));
    open->setIcon(lineIcon(LineIcon::calendar, getPrimaryColor()));
    open->setAutoRaise(true);
    m_expiryText = new QLabel(row);
    m_expiryText->setObjectName(QStringLiteral("expiryText"));
    m_clearExpiry = new QToolButton(row);
    m_clearExpiry->setObjectName(QStringLiteral("clearExpiry"));
    m_clearExpiry->setText(QStringLiteral("Clear"));
    m_clearExpiry->setToolTip(QStringLiteral("Clear"));
    m_clearExpiry->setAutoRaise(true);
    line->addWidget(open);
    line->addWidget(m_expiryText, 6);
    line->addWidget(m_clearExpiry);
    connect(open, &QToolButton::clicked, this, [this] {
        // The context may bring its own clock; without one the shared Clock gives the time. The
        // picker gets just the local calendar day of it.
        const qint64 now = m_services->nowMs ? m_services->nowMs() : Clock::nowMs();
        std::optional<QDate> current;
        if (m_expireOn)
            current = QDateTime::fromMSecsSinceEpoch(*m_expireOn).date();
        // Cancelling keeps the date; the clear button takes it away.
        openExpiryDatePicker(this, QDateTime::fromMSecsSinceEpoch(now).date(), current, [this](QDate day) {
            // The day is stored as local midnight and read back in local time, which keeps the day
            // the same. Picking the 10th in a UTC+2 zone stores 22:00 UTC on the 9th, and that
            // reads back as the 10th. Mixing in UTC on one side would shift the day.
            m_expireOn = QDateTime(day, QTime(0, 0)).toMSecsSinceEpoch();
            showExpiry();
        });
    });
    connect(m_clearExpiry, &QToolButton::clicked, this, [this] {
        // An empty m_expireOn stands for no expiry date and goes into the update form as such.
        m_expireOn.reset();
        showExpiry();
    });
    // Needs both the label and the clear button, so it runs once the row is complete.
    showExpiry();
    return row;
}

void EditProductBatchScreen::showExpiry()
{
    // An ISO date such as 2030-05-01 is ten characters long, so left(10) keeps it whole. Without a
    // date the text is empty and the clear button is hidden, as there is nothing to clear.
    m_expiryText->setText(m_expireOn ? QDateTime::fromMSecsSinceEpoch(*m_expireOn).date().toString(Qt::ISODate).left(10)
                                     : QString());
    m_clearExpiry->setVisible(m_expireOn.has_value());
}

QWidget *EditProductBatchScreen::conditionSelector()
{
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("conditionSelector"));
    box->setFixedHeight(60);
    box->setStyleSheet(QStringLiteral("#conditionSelector{border:1px solid grey;border-radius:10px;}"));
    auto *line = new QHBoxLayout(box);
    m_conditionBox = new QComboBox(box);
    m_conditionBox->setObjectName(QStringLiteral("conditionDropDown"));
    m_conditionBox->setPlaceholderText(QStringLiteral("Select Product Condition"));
    line->addWidget(m_conditionBox);
    // activated reports the user's choice and not setCurrentIndex(), so refilling the list cannot
    // overwrite m_condition. The id held as item data is kept, not the name on show.
    connect(m_conditionBox, &QComboBox::activated, this, [this](int index) {
        if (index >= 0)
            m_condition = m_conditionBox->itemData(index).toString();
    });
    return box;
}

// Clearing the box loses its selection, so the selection is restored from m_condition, which is
// left untouched by the refill. If the chosen id moves from row 0 to row 2 in the new list,
// findData() returns 2 and the same condition stays selected.
void EditProductBatchScreen::rebuildConditions()
{
    const QList<ProductConditionModel> &conditions = m_conditions->conditions();
    // With an empty list the box is hidden inside its frame, while m_condition keeps its value for
    // the update.
    m_conditionBox->setVisible(!conditions.isEmpty());
    m_conditionBox->blockSignals(true);
    m_conditionBox->clear();
    for (const ProductConditionModel &condition : conditions)
        m_conditionBox->addItem(condition.name, condition.id);
    // A stored condition that is no listed id shows the hint and is sent back unchanged.
    m_conditionBox->setCurrentIndex(m_condition ? m_conditionBox->findData(*m_condition) : -1);
    m_conditionBox->blockSignals(false);
}

QWidget *EditProductBatchScreen::buildImagePicker()
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("pictureCard"));
    card->setFrameShape(QFrame::StyledPanel);
    auto *column = new QVBoxLayout(card);
    // The card holds two pictures, the product's stored one and the picked one, which stays hidden
    // until a pick succeeds. The click handler below switches between them.
    auto *stored = new NetworkImage(card);
    stored->setObjectName(QStringLiteral("productPicture"));
    stored->setFixedHeight(250);
    stored->setFit(NetworkImage::Fit::contain);
    stored->setAddress(m_product.image);
    column->addWidget(stored);
    m_picture = new QLabel(card);
    m_picture->setObjectName(QStringLiteral("pickedPicture"));
    m_picture->setFixedHeight(250);
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->hide();
    column->addWidget(m_picture);
    auto *pick = new QPushButton(QStringLiteral("Pick Image"), card);
    pick->setObjectName(QStringLiteral("pickPicture"));
    pick->setFlat(true);
    column->addWidget(pick);
    connect(pick, &QPushButton::clicked, this, [this, stored] {
        // The coroutine lambda captures nothing and takes its values as parameters, because
        // parameters are copied into the coroutine's frame. Captures would live in the temporary
        // lambda, which is gone by the time the picker answers.
        [](QPointer<EditProductBatchScreen> self, NetworkImage *image) -> QCoro::Task<void> {
            co_await self->pickPicture();
            // The screen may have been destroyed while the picker was open. The stored picture is
            // a descendant of the screen, so this one check covers the raw image pointer too.
            if (!self)
                co_return;
            // Both levels must hold a value: the outer one is empty before the first pick, the
            // inner one after a cancelled pick. In either case the stored picture is shown.
            const bool picked = self->m_picked && *self->m_picked;
            image->setVisible(!picked);
            self->m_picture->setVisible(picked);
            if (picked)
                self->m_picture->setPixmap(pickedPicturePreview(**self->m_picked, QSize(250, 250)));
        }(this, stored);
    });
    return card;
}

QCoro::Task<void> EditProductBatchScreen::pickPicture()
{
    QPointer<EditProductBatchScreen> self(this);
    auto outcome = co_await pickImageOver(m_services, this);
    // An outcome without a value leaves m_picked, and so the earlier picture, as it was.
    if (!self || !outcome)
        co_return;
    // A cancelled pick drops the picture picked before, as the picker's outcome says.
    m_picked = *outcome;
}

// Keeps the flag and the visible page in step, so each way out of an update that leaves the screen
// open has to call it with false.
void EditProductBatchScreen::setSaving(bool saving)
{
    m_saving = saving;
    m_stack->setCurrentIndex(saving ? 0 : 1);
}

QCoro::Task<void> EditProductBatchScreen::updateProductBatch()
{
    // A second call while one update is under way does nothing, so two requests cannot overlap.
    if (m_saving)
        co_return;
    QPointer<EditProductBatchScreen> self(this);
    setSaving(true);
    // The inputs are copied before the first wait, so the request is built from what the form held
    // at the click.
    EditProductBatchForm form;
    form.name = m_name->text();
    form.description = m_description->text();
    form.costPriceText = m_costPrice->text();
    form.salePriceText = m_salePrice->text();
    form.taxText = m_tax->text();
    form.taxEdited = m_taxEdited;
    form.expireOn = m_expireOn;
    form.condition = m_condition;
    form.enablePartialQuantity = m_partialQuantity->isChecked();
    try {
        // The check yields either a text saying why the edit is refused or the figures worked out
        // from the form. After the refusal branch returns, std::get cannot miss.
        const auto checked = checkProductBatchEdit(form, m_product, m_batch, m_store);
        if (const QString *refusal = std::get_if<QString>(&checked)) {
            toast(*refusal);
            setSaving(false);
            co_return;
        }
        const EditProductBatchFigures figures = std::get<EditProductBatchFigures>(checked);
        // Starts from the product's present picture, so an update without a new pick sends the
        // same address. The upload replaces it just when both levels of m_picked hold a value.
        QString image = m_product.image;
        if (m_picked && *m_picked) {
            image = co_await uploadPickedPicture(m_services, **m_picked);
            if (!self)
                co_return;
        }
        if (const auto refusal = salePriceRefusal(figures)) {
            toast(*refusal);
            setSaving(false);
            co_return;
        }
        // The result is made from the loaded batch together with the form, so m_batch itself stays
        // as it was loaded and a failed update can be tried again.
        const ProductBatchModel batch = editedProductBatch(m_batch, form, figures, image, m_product, m_store, m_staff);
        const ApiResponse reply = co_await api::putProductBatch(batch);
        if (!self)
            co_return;
        // The form comes back before the reply is judged: after a failure the user finds the edits
        // still in place.
        setSaving(false);
        if (!reply.isSuccess()) {
            toast(api::failureText(reply));
            co_return;
        }
        toast(QStringLiteral("Product Batch Updated Successfully"), 3, true);
        Navigator::closeScreen(this, true);
    } catch (const std::exception &error) {
        // The error may arrive after the screen has gone, so the widgets are touched just if it
        // still exists, while the error is reported either way.
        if (self)
            setSaving(false);
        handleError(error);
    }
}

} // namespace pos
