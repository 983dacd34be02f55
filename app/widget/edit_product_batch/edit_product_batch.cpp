/*
 * Edits one cart line in a bottom sheet. The constructor fills the form from the line, its batch
 * and its product; conditionsArrived later matches the stored condition to the loaded list.
 * _saveChanges validates the input, asks the cart whether the new line would fit, sends the batch
 * when the line has one, and then swaps old line for new through replaceLine. The serial fields
 * live in a map keyed 0 to n-1, from which their rows are rebuilt after each change. While the
 * request is awaited the editor or the cart may go away, so both are checked afterwards.
 */
#include "widget/edit_product_batch/edit_product_batch.h"

#include "bloc/cart_bloc.h"
#include "bloc/cart_bloc_checkout.h"
#include "model/json.h"
#include "model/product_batch_model.h"
#include "platform/platform_helpers.h"
#include "util/api/product_api.h"
#include "util/helper.h"
#include "util/input_formatters.h"
#include "util/money.h"
#include "util/toast.h"
#include "widget/app_theme.h"
#include "widget/busy_spinner.h"
#include "widget/controls/audio_feedback.h"
#include "widget/controls/bottom_sheet.h"
#include "widget/controls/drop_down_widget.h"
#include "widget/formatted_line_edit.h"
#include "widget/product_condition/product_condition_choices.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSet>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace pos {

namespace {

QLabel *editBatchHeading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    font = scaledFont(font, 1.1);
    label->setFont(font);
    return label;
}

// Text for a form field. Strings are taken bare, since dump() would add quotes: "red" shows as
// red. Null gives an empty text, and other values their JSON form, such as 12 or true.
QString jsonText(const Json &value)
{
    if (value.is_null())
        return QString();
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump());
}

// The counters and lists of lost stock are the backend's to keep: an edited batch sends them as null.
const QStringList kLostKeys = {
    QStringLiteral("serialNumberLost"),        QStringLiteral("serialNumberLostReserve"),
    QStringLiteral("serialNumberLostBuyBack"), QStringLiteral("serialNumberLostTransferring"),
    QStringLiteral("serialNumberLostTotal"),
};

// The old line goes and the new one is filed under the same key; should the engine refuse the new one after all,
// the old line goes back as it was.
bool replaceLine(CartBloc *cartBloc, const CartItemModel &old, const CartItemModel &line, CartType cartType)
{
    // Asked before anything is removed, so a refusal at this point leaves the cart untouched. A
    // missing cart counts as a failure too.
    if (cartBloc == nullptr || cartBloc->addToCartRefusal(line, cartType, true))
        return false;
    // The zero quantity goes on a copy; `old` must keep its own quantity in case it has to be put
    // back below.
    CartItemModel removal = old;
    removal.quantity = Number(0);
    cartBloc->removeFromCart(removal, cartType, true);
    if (!cartBloc->addToCart(line, cartType)) {
        cartBloc->addToCart(old, cartType);
        return false;
    }
    return true;
}

} // namespace

// The context is kept by address, not copied, so it must outlive the editor.
EditProductBatch::EditProductBatch(CartItemModel cartItem, CartType cartType, StoreModel store,
                                   const ScreenContext &context, QWidget *parent)
    : QWidget(parent)
    , m_cartItem(std::move(cartItem))
    , m_cartType(cartType)
    , m_store(std::move(store))
    , m_context(&context)
{
    setObjectName(QStringLiteral("editProductBatch"));
    build();
}

EditProductBatch::~EditProductBatch() = default;

QCoro::Task<void> EditProductBatch::show(QWidget *context, CartItemModel cartItem, CartType cartType, StoreModel store,
                                         const ScreenContext *screenContext, std::function<void()> onClose)
{
    // screenContext is dereferenced here and must not be null. The editor builds its whole form in
    // the constructor, so the close button looked up below already exists.
    auto *sheet =
        new BottomSheet(context, new EditProductBatch(std::move(cartItem), cartType, std::move(store), *screenContext));
    auto *editor = static_cast<EditProductBatch *>(sheet->content());
    // Becomes null when the sheet is destroyed, so a late signal does not reach a dead sheet.
    QPointer<BottomSheet> guard(sheet);
    connect(editor, &EditProductBatch::saved, sheet, [guard] {
        if (guard)
            guard->closeSheet();
    });
    connect(editor->findChild<QToolButton *>(QStringLiteral("closeSheetButton")), &QToolButton::clicked, sheet,
            [guard] {
                if (guard)
                    guard->closeSheet();
            });
    co_await sheet->exec();
    // Runs once exec() has finished, whether the line was saved or the sheet was just closed.
    if (onClose)
        onClose();
}

void EditProductBatch::build()
{
    // A negative setting counts as no decimals.
    const int decimals = std::max(0, m_store.decimal);
    const std::optional<ProductBatchModel> &batch = m_cartItem.productBatch;
    // A line without a product is edited against a default-constructed one, so the code below
    // needs no null checks.
    const ProductModel product = m_cartItem.product.value_or(ProductModel());
    _costPriceController = new QLineEdit(this);
    _priceController = new QLineEdit(this);
    // The batch's own prices win; the product's are shown when the line has no batch.
    _costPriceController->setText(moneyText(batch ? batch->costPrice : product.costPrice, decimals));
    _priceController->setText(moneyText(batch ? batch->price : product.price, decimals));
    _notesController = new QPlainTextEdit(this);
    _notesController->setPlainText(m_cartItem.notes);
    // The batch's condition comes first, then the product's. The text may be an id at this stage;
    // conditionsArrived swaps it for the name once the list is there.
    if (batch && batch->condition && !batch->condition->isEmpty())
        m_conditionName = *batch->condition;
    else if (!product.condition.isEmpty())
        m_conditionName = product.condition;
    const Json &batchFields = batch ? batch->customFields.get() : Json::object();
    // The product decides which fields are offered. Keys the batch holds beyond these are not
    // shown, but _saveChanges starts from the batch's own object, so they are kept.
    for (const QString &name : product.customFields) {
        auto *field = new QLineEdit(this);
        field->setObjectName(QStringLiteral("customField:") + name);
        const auto found = batchFields.is_object() ? batchFields.find(name.toStdString()) : batchFields.end();
        // A field the batch has no value for stays empty.
        if (batchFields.is_object() && found != batchFields.end())
            field->setText(jsonText(*found));
        m_customFields.insert(name, field);
    }
    if (product.enableSerialNumber) {
        // Keys run from 0 without gaps. _addSerialNumber and _removeSerialNumber keep it so, and
        // the row badges count on it.
        for (qsizetype i = 0; i < m_cartItem.sn.size(); ++i) {
            auto *field = new QLineEdit(m_cartItem.sn.at(i), this);
            m_serialFields.insert(int(i), field);
        }
    }

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 0, 16, 16);
    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    auto *title = editBatchHeading(QStringLiteral("Edit Item"), this);
    title->setObjectName(QStringLiteral("sheetTitle"));
    titles->addWidget(title);
    auto *name = new QLabel(this);
    name->setObjectName(QStringLiteral("productName"));
    name->setStyleSheet(QStringLiteral("color: grey;"));
    // Cut to 600 pixels so that a long name does not widen the sheet; the tooltip has it in full.
    name->setText(name->fontMetrics().elidedText(product.name, Qt::ElideRight, 600));
    name->setToolTip(product.name);
    titles->addWidget(name);
    header->addLayout(titles, 1);
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("closeSheetButton"));
    close->setText(QStringLiteral("✕"));
    close->setToolTip(QStringLiteral("Close"));
    header->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(header);

    m_stack = new QStackedWidget(this);
    auto *scroll = new QScrollArea(m_stack);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *form = new QWidget(scroll);
    form->setObjectName(QStringLiteral("editForm"));
    form->setAttribute(Qt::WA_StyledBackground);
    form->setStyleSheet(QStringLiteral("QWidget#editForm { background: white; }"));
    auto *rows = new QVBoxLayout(form);
    rows->setContentsMargins(0, 8, 0, 0);
    rows->setSpacing(10);

    auto *card = new QFrame(form);
    card->setObjectName(QStringLiteral("itemCard"));
    card->setStyleSheet(QStringLiteral("QFrame#itemCard { background: #F1F4FB; border-radius: 8px; }"));
    auto *cardRow = new QVBoxLayout(card);
    auto *cardTitle = new QHBoxLayout;
    auto *inventory = new QLabel(card);
    inventory->setPixmap(style()->standardIcon(QStyle::SP_DriveHDIcon).pixmap(20, 20));
    cardTitle->addWidget(inventory);
    cardTitle->addWidget(new QLabel(product.name, card), 1);
    cardRow->addLayout(cardTitle);
    // Must exist before conditionsArrived runs and before a condition can be picked, as both write
    // to it.
    m_conditionCard = new QLabel(QStringLiteral("Condition: ") + m_conditionName, card);
    m_conditionCard->setObjectName(QStringLiteral("conditionCardText"));
    cardRow->addWidget(m_conditionCard);
    rows->addWidget(card);

    rows->addWidget(editBatchHeading(QStringLiteral("Condition"), form));
    rows->addWidget(_buildConditionSelector());

    rows->addWidget(editBatchHeading(QStringLiteral("Pricing"), form));
    auto *prices = new QHBoxLayout;
    // The returned box has no parent; it comes under the form when the price row is added to the
    // form's layout.
    prices->addWidget(
        _buildPriceField(_costPriceController, QStringLiteral("costPriceField"), QStringLiteral("Cost Price")), 1);
    prices->addWidget(
        _buildPriceField(_priceController, QStringLiteral("sellPriceField"), QStringLiteral("Sell Price")), 1);
    rows->addLayout(prices);

    if (product.enableSerialNumber) {
        auto *serialHeader = new QHBoxLayout;
        serialHeader->addWidget(editBatchHeading(QStringLiteral("Serial Numbers / IMEI"), form), 1);
        auto *add = new QToolButton(form);
        add->setObjectName(QStringLiteral("addSerialButton"));
        add->setText(QStringLiteral("+"));
        add->setToolTip(QStringLiteral("Add Serial Number"));
        connect(add, &QToolButton::clicked, this, [this] { _addSerialNumber(); });
        serialHeader->addWidget(add);
        rows->addLayout(serialHeader);
        auto *serials = new QWidget(form);
        serials->setObjectName(QStringLiteral("serialRows"));
        m_serialLayout = new QVBoxLayout(serials);
        m_serialLayout->setContentsMargins(0, 0, 0, 0);
        rows->addWidget(serials);
        rebuildSerialRows();
    }

    rows->addWidget(editBatchHeading(QStringLiteral("Notes"), form));
    _notesController->setParent(form);
    _notesController->setObjectName(QStringLiteral("notesField"));
    _notesController->setPlaceholderText(QStringLiteral("Add any additional notes..."));
    // Room for three lines of text and 16 pixels more: with a line spacing of 17 that is 67.
    _notesController->setFixedHeight(_notesController->fontMetrics().lineSpacing() * 3 + 16);
    rows->addWidget(_notesController);

    if (!m_customFields.isEmpty()) {
        rows->addWidget(editBatchHeading(QStringLiteral("Custom Fields"), form));
        for (auto it = m_customFields.cbegin(); it != m_customFields.cend(); ++it) {
            rows->addWidget(new QLabel(it.key(), form));
            it.value()->setParent(form);
            rows->addWidget(it.value());
        }
    }

    // The task _saveChanges returns is dropped here, so no caller hears of a failure; it has to
    // show its errors itself.
    auto *save = new AudioFeedBackElevatedButton([this] { _saveChanges(); }, QStringLiteral("✔  Save Changes"), form);
    save->setObjectName(QStringLiteral("saveChangesButton"));
    save->setFixedHeight(56);
    rows->addWidget(save);
    rows->addStretch(1);
    scroll->setWidget(form);
    // The order of the two pages matters: setSaving switches by index, 0 for the form and 1 for
    // the spinner.
    m_stack->addWidget(scroll);
    auto *busy = new QWidget(m_stack);
    auto *busyColumn = new QVBoxLayout(busy);
    busyColumn->addWidget(new BusySpinner(40, getPrimaryColor(), busy), 0, Qt::AlignCenter);
    m_stack->addWidget(busy);
    column->addWidget(m_stack, 1);

    // Made after the widgets above because conditionsArrived uses the card, the holder and the
    // drop-down.
    m_conditions = new ProductConditionChoices(m_context->queryListener, this);
    connect(m_conditions, &ProductConditionChoices::changed, this, [this] { conditionsArrived(); });
    // Called once directly in case the list is there already, with no change to announce. With an
    // empty list it just keeps the drop-down hidden.
    conditionsArrived();
}

// Takes a field made earlier and moves it into a new box with its label and currency prefix. The
// field stays reachable through the member that _saveChanges reads.
QWidget *EditProductBatch::_buildPriceField(QLineEdit *field, const QString &objectName, const QString &label)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new QLabel(label, box));
    auto *row = new QHBoxLayout;
    auto *prefix = new QLabel(m_store.currencySymbol + QLatin1Char(' '), box);
    prefix->setObjectName(objectName + QStringLiteral("Prefix"));
    row->addWidget(prefix);
    field->setParent(box);
    field->setObjectName(objectName);
    field->setAccessibleName(label);
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // The pattern takes digits, an optional point and up to two decimals: of "12.345" it matches
    // "12.34", and a text starting with a minus sign has no match at its start.
    installFormatter(field,
                     std::make_shared<LeadingMatchFormatter>(QRegularExpression(QStringLiteral("\\d+\\.?\\d{0,2}"))));
    row->addWidget(field, 1);
    column->addLayout(row);
    return box;
}

QWidget *EditProductBatch::_buildConditionSelector()
{
    m_conditionBox = new QComboBox;
    m_conditionBox->setObjectName(QStringLiteral("conditionDropDown"));
    m_conditionBox->setPlaceholderText(QStringLiteral("Select Product Condition"));
    // `activated` comes from a choice by the user, not from setCurrentIndex, so refilling the list
    // does not run this handler.
    connect(m_conditionBox, &QComboBox::activated, this, [this](int index) {
        const QString id = m_conditionBox->itemData(index).toString();
        const QList<ProductConditionModel> &conditions = m_conditions->conditions();
        // Leaves before constFirst() below, which needs at least one element.
        if (conditions.isEmpty())
            return;
        m_selectedConditionId = id;
        const std::optional<ProductConditionModel> chosen = m_conditions->byId(id);
        m_conditionName = chosen ? chosen->name : conditions.constFirst().name;
        m_conditionCard->setText(QStringLiteral("Condition: ") + m_conditionName);
    });
    m_conditionHolder = new DropDownWidget(m_conditionBox, QStringLiteral("Condition"));
    m_conditionHolder->hide();
    return m_conditionHolder;
}

// Runs at the end of build() and again whenever the list changes. The stored condition is matched
// once, on the first list that is not empty; the drop-down is refilled each time.
void EditProductBatch::conditionsArrived()
{
    const QList<ProductConditionModel> &conditions = m_conditions->conditions();
    m_conditionHolder->setVisible(!conditions.isEmpty());
    if (conditions.isEmpty())
        return;
    // Matching a second time could overwrite what the user has picked since.
    if (!m_matched) {
        // A batch made here holds the condition's id; an older one its name, in any case.
        for (const ProductConditionModel &condition : conditions) {
            // With "7" stored and a condition of id 7 named "Used", the form shows "Used", and
            // m_conditionHeldId makes the save write an id again rather than a name.
            if (condition.id == m_conditionName) {
                m_selectedConditionId = condition.id;
                m_conditionName = condition.name;
                m_conditionHeldId = true;
                break;
            }
        }
        // Names are tried when no id fits, so an id match has priority: "used" finds "Used" here.
        if (!m_selectedConditionId) {
            for (const ProductConditionModel &condition : conditions) {
                if (condition.name.compare(m_conditionName, Qt::CaseInsensitive) == 0) {
                    m_selectedConditionId = condition.id;
                    break;
                }
            }
        }
        // Set even when nothing matched. The card then keeps the stored text and the drop-down
        // shows its placeholder.
        m_matched = true;
        m_conditionCard->setText(QStringLiteral("Condition: ") + m_conditionName);
    }
    // Clearing and filling moves the current index; the block hides these passing values from
    // listeners.
    m_conditionBox->blockSignals(true);
    m_conditionBox->clear();
    for (const ProductConditionModel &condition : conditions)
        m_conditionBox->addItem(condition.name, condition.id);
    // Index -1 shows the placeholder. findData also gives -1 when the chosen id is no longer in
    // the list.
    m_conditionBox->setCurrentIndex(m_selectedConditionId ? m_conditionBox->findData(*m_selectedConditionId) : -1);
    m_conditionBox->blockSignals(false);
}

// Wraps an existing field in a row. The index is used for names and for the badge, which counts
// from 1: index 0 shows "1".
QWidget *EditProductBatch::_buildSerialNumberField(int index, QLineEdit *field)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("serialRow:%1").arg(index));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto *badge = new QLabel(QString::number(index + 1), row);
    badge->setObjectName(QStringLiteral("serialBadge"));
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedSize(28, 28);
    badge->setStyleSheet(
        QStringLiteral("background: %1; color: white; border-radius: 14px;").arg(getPrimaryColor().name()));
    line->addWidget(badge);
    field->setParent(row);
    field->setObjectName(QStringLiteral("serialField:%1").arg(index));
    field->setPlaceholderText(QStringLiteral("Enter serial number"));
    line->addWidget(field, 1);
    auto *remove = new QToolButton(row);
    remove->setObjectName(QStringLiteral("removeSerialButton"));
    remove->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    remove->setToolTip(QStringLiteral("Remove"));
    remove->setStyleSheet(QStringLiteral("color: #C62828;"));
    // The button holds on to its field, not to the index, and looks up the field's present key
    // when pressed.
    connect(remove, &QToolButton::clicked, this, [this, field] {
        for (auto it = m_serialFields.cbegin(); it != m_serialFields.cend(); ++it) {
            if (it.value() == field) {
                // This call replaces the map being walked, so the loop has to end right after it.
                _removeSerialNumber(it.key());
                return;
            }
        }
    });
    line->addWidget(remove);
    return row;
}

void EditProductBatch::rebuildSerialRows()
{
    // The layout exists just for products with serial numbers; for others there are no rows to
    // build.
    if (!m_serialLayout)
        return;
    // The fields outlive their rows; the rows (one may hold the button being pressed) go once control is back.
    auto *holder = m_serialLayout->parentWidget();
    // Moving the fields out of their rows comes first: a row deleted later takes its children with
    // it, and the typed texts would be lost.
    for (QLineEdit *field : std::as_const(m_serialFields))
        field->setParent(holder);
    // takeAt hands over the layout item but does not delete its widget, so each is dealt with
    // separately. The row is hidden at once because deleteLater leaves it in place until the event
    // loop runs.
    while (QLayoutItem *item = m_serialLayout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // An empty list shows a notice in place of rows; _saveChanges refuses to save in that state.
    if (m_serialFields.isEmpty()) {
        auto *row = new QWidget(holder);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto *icon = new QLabel(row);
        icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(18, 18));
        line->addWidget(icon);
        auto *notice = new QLabel(QStringLiteral("Add at least one serial number"), row);
        notice->setObjectName(QStringLiteral("noSerialNotice"));
        line->addWidget(notice, 1);
        m_serialLayout->addWidget(row);
        return;
    }
    for (auto it = m_serialFields.cbegin(); it != m_serialFields.cend(); ++it) {
        QWidget *row = _buildSerialNumberField(it.key(), it.value());
        row->setParent(holder);
        m_serialLayout->addWidget(row);
        // Qt hides a widget when its parent changes, so the field must be shown again.
        it.value()->show();
    }
}

void EditProductBatch::_addSerialNumber()
{
    // The count is the next free key because keys have no gaps: with 0, 1 and 2 in use the new one
    // is 3. With a gap, this could replace a field still in use.
    m_serialFields.insert(int(m_serialFields.size()), new QLineEdit(this));
    rebuildSerialRows();
}

void EditProductBatch::_removeSerialNumber(int index)
{
    // take() gives null for a key that is not there, and then nothing changes.
    QLineEdit *gone = m_serialFields.take(index);
    if (gone == nullptr)
        return;
    gone->hide();
    gone->deleteLater();
    // Closes the gap in key order, so the fields keep their order: removing 1 from 0, 1, 2 leaves
    // 0 and 2, which become 0 and 1.
    QMap<int, QLineEdit *> renumbered;
    for (QLineEdit *field : std::as_const(m_serialFields))
        renumbered.insert(int(renumbered.size()), field);
    m_serialFields = renumbered;
    rebuildSerialRows();
}

// Sets the flag that blocks a second save and shows the matching page. Once _saveChanges has
// switched it on, each way out with the editor still alive must switch it off, or the spinner
// stays.
void EditProductBatch::setSaving(bool saving)
{
    m_saving = saving;
    m_stack->setCurrentIndex(saving ? 1 : 0);
}

QCoro::Task<void> EditProductBatch::_saveChanges()
{
    // A second press during a running save is dropped, so the batch is not sent twice.
    if (m_saving)
        co_return;
    // Taken before the wait below, to tell afterwards whether the editor still exists.
    QPointer<EditProductBatch> self(this);
    setSaving(true);
    // Uses the editor, so after the wait it may be called only while `self` is still set.
    const std::function<void(const QString &)> stop = [this](const QString &message) {
        toast(message);
        setSaving(false);
    };
    try {
        const std::optional<double> cost = tryParseDouble(_costPriceController->text());
        const std::optional<double> price = tryParseDouble(_priceController->text());
        if (!cost || !price) {
            stop(QStringLiteral("Please enter valid prices"));
            co_return;
        }
        // A cost of zero is accepted. A price of zero or NaN passes this test but fails the next,
        // which is written as "not greater than zero" because comparisons with NaN are false.
        if (*cost < 0 || *price < 0) {
            stop(QStringLiteral("Prices cannot be negative"));
            co_return;
        }
        // As at creation: a line is never sold at nothing.
        if (!(*price > 0)) {
            stop(QStringLiteral("Product price needs to be greater than zero"));
            co_return;
        }
        const ProductModel product = m_cartItem.product.value_or(ProductModel());
        QStringList serials;
        if (product.enableSerialNumber) {
            QSet<QString> distinct;
            for (QLineEdit *field : std::as_const(m_serialFields)) {
                // Trimmed before comparing, so "A1" and "A1 " count as the same number.
                const QString serial = field->text().trimmed();
                if (serial.isEmpty()) {
                    stop(QStringLiteral("Serial numbers cannot be empty"));
                    co_return;
                }
                serials.append(serial);
                distinct.insert(serial);
            }
            if (serials.isEmpty()) {
                stop(QStringLiteral("Please add at least one serial number"));
                co_return;
            }
            // A set drops repeats: "A1", "A1", "B2" gives three serials but two distinct ones, and
            // the save stops.
            if (distinct.size() < serials.size()) {
                stop(QStringLiteral("IMEI number must be unique!"));
                co_return;
            }
        }

        // Starts from an empty line and takes over the fields named here; others keep their
        // defaults.
        CartItemModel line;
        line.id = m_cartItem.id;
        line.productUnitType = m_cartItem.productUnitType;
        line.createdOn = m_cartItem.createdOn;
        line.product = m_cartItem.product;
        line.selectedIndexes = m_cartItem.selectedIndexes;
        // With serial numbers the quantity is their count, so three numbers make 3 whatever the
        // line held before. Other products keep their quantity.
        line.quantity = product.enableSerialNumber ? Number(qint64(serials.size())) : m_cartItem.quantity;
        line.productBatch = m_cartItem.productBatch;
        line.notes = _notesController->toPlainText().trimmed();
        line.lineType = CartItemType::sale;
        line.sn = serials;
        CartBloc *cartBloc = m_context->cartBloc;
        // The new line must fit the rest of the cart before anything changes; the old line stays otherwise.
        const std::function<std::optional<QString>()> refusal = [&]() -> std::optional<QString> {
            // No value means the line fits, a text is the reason to show, and an empty text is a
            // refusal without a message, as with a missing cart. `line` and `cartBloc` are
            // captured by reference, so the second call below sees the batch from the backend and
            // a cart pointer that may have been cleared.
            return cartBloc ? cartBloc->addToCartRefusal(line, m_cartType, true) : std::optional<QString>(QString());
        };
        if (const std::optional<QString> refused = refusal()) {
            if (!refused->isEmpty())
                toast(*refused);
            setSaving(false);
            co_return;
        }

        if (m_cartItem.productBatch) {
            ProductBatchModel batch = *m_cartItem.productBatch;
            // A batch that held an id gets the chosen id; otherwise the name is stored, then the
            // batch's earlier condition, then "New". So a batch that held "7" gets "9" when that
            // id is picked, while one that held "used" gets a name.
            const QString name = m_conditionName.trimmed();
            if (m_conditionHeldId && m_selectedConditionId && !m_selectedConditionId->isEmpty())
                batch.condition = *m_selectedConditionId;
            else
                batch.condition = !name.isEmpty()                                  ? name
                                  : batch.condition && !batch.condition->isEmpty() ? *batch.condition
                                                                                   : QStringLiteral("New");
            // Starts from the batch's existing fields, so keys without a form field survive.
            // Edited values are written as trimmed strings.
            Json fields = batch.customFields.get().is_object() ? batch.customFields.get() : Json::object();
            for (auto it = m_customFields.cbegin(); it != m_customFields.cend(); ++it)
                fields[it.key().toStdString()] = it.value()->text().trimmed().toStdString();
            batch.customFields = fields;
            batch.costPrice = *cost;
            batch.price = *price;
            batch.lostStock.reset();
            batch.lostReserve.reset();
            batch.lostBuyBack.reset();
            batch.lostTransferring.reset();
            batch.lostTotal.reset();
            // What the replacement needs is taken now: a batch updated on the backend is filed in its line even
            // when the sheet is closed meanwhile.
            // The cart's owner may go meanwhile too (log-out): then nothing is filed.
            const CartItemModel old = m_cartItem;
            const CartType cartType = m_cartType;
            // cartBloc is a raw pointer and cannot show that its owner has gone; this weak handle
            // can, and is asked after the wait. The pointer is not null here, since a missing cart
            // was refused above.
            const std::weak_ptr<const void> cartBlocAlive = cartBlocLifetime(cartBloc);
            // The event loop runs during this wait, so the sheet may close and the cart may
            // change. Locals live on in the coroutine, but members may be used afterwards only
            // once `self` has been checked.
            const ApiResponse reply = co_await api::putProductBatch(batch, m_selectedConditionId, kLostKeys);
            // Nothing in the cart has been touched yet, so a failed request leaves the old line
            // standing. The message needs the editor and is left out when it is gone.
            if (!reply.isSuccess()) {
                if (self)
                    stop(QStringLiteral("Error updating product batch: ") + reply.message);
                co_return;
            }
            // The line takes the batch as the backend returned it, not the one that was sent.
            line.productBatch = ProductBatchModel::fromJson(reply.data.get());
            toast(QStringLiteral("Product batch updated successfully"), 3, true);
            // With the pointer cleared, both replaceLine and refusal() turn the line down without
            // touching the cart.
            if (cartBlocAlive.expired())
                cartBloc = nullptr;
            // The editor's members are gone here, so the copies made before the wait are used.
            // replaceLine makes its own check, and its result has nobody left to be shown to.
            if (!self) {
                replaceLine(cartBloc, old, line, cartType);
                co_return;
            }
            // The cart may have changed while the batch was sent.
            if (const std::optional<QString> refused = refusal()) {
                // By now the backend holds the new batch; the cart keeps the old line and the form
                // opens again.
                if (!refused->isEmpty())
                    toast(*refused);
                setSaving(false);
                co_return;
            }
        }

        // Lines without a batch come here directly, with no request and no wait.
        if (!replaceLine(cartBloc, m_cartItem, line, m_cartType)) {
            setSaving(false);
            co_return;
        }
        toast(QStringLiteral("Cart item updated successfully"), 3, true);
        // Done before the signal: `saved` closes the sheet that holds this editor, and no member
        // is touched after it.
        setSaving(false);
        emit saved();
    } catch (const std::exception &error) {
        // The exception may come from after the wait, and stop() would then use an editor that no
        // longer exists.
        if (!self)
            co_return;
        stop(QStringLiteral("Error updating cart item: ") + QString::fromUtf8(error.what()));
    }
}

} // namespace pos
