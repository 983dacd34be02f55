/*
 * Stacks three faces in one widget, a text box, a pick button and a chip, and shows one by the
 * chosen key and by whether a query is held. Typing, a finished pick, a delete and a change of key
 * store their values first, swap the face where that is needed, and then call the listener, which
 * so reads settled state. The key's drop-down is built here too but stays outside the stack, for
 * another layout to place. Picks come back from dialogs through a coroutine, so the widget or its
 * key may have changed by the time one arrives.
 */
#include "widget/controls/invoice_search_control.h"

#include "platform/platform_helpers.h"
#include "util/person_name.h"
#include "util/toast.h"
#include "widget/controls/drop_down_widget.h"
#include "widget/controls/line_icons.h"
#include "widget/network_image.h"
#include "widget/pickers/search_alert_dialogs.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>

namespace pos {

namespace {

// The fields searched by a typed number (the invoice's or the return's); the others by a picked record.
bool isTypedField(const QString &field)
{
    // Any other key counts as picked and gets the button or the chip, so a new typed key has to be
    // added here.
    return field == QLatin1String("number") || field == QLatin1String("returnNumber");
}

} // namespace

InvoiceSearchControl::InvoiceSearchControl(QList<QPair<QString, QString>> fields, StoreModel store, QWidget *parent)
    : InvoiceSearchControl(std::move(fields), std::move(store), InvoiceSearchTexts(), parent)
{
}

InvoiceSearchControl::InvoiceSearchControl(QList<QPair<QString, QString>> fields, StoreModel store,
                                           const InvoiceSearchTexts &texts, QWidget *parent)
    : QWidget(parent)
    , m_store(std::move(store))
{
    setObjectName(QStringLiteral("invoiceSearchControl"));
    m_stack = new QStackedLayout(this);
    m_numberField = new QLineEdit(this);
    m_numberField->setObjectName(QStringLiteral("searchText"));
    m_numberField->setPlaceholderText(texts.numberPlaceholder);
    m_numberField->setFixedHeight(40);
    m_numberField->addAction(lineIcon(LineIcon::search, QColor(0x61, 0x61, 0x61)), QLineEdit::TrailingPosition);
    m_numberField->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid #9e9e9e; border-radius: 0; }"));
    m_stack->addWidget(m_numberField);
    m_pickButton = new QPushButton(this);
    m_pickButton->setObjectName(QStringLiteral("pickParty"));
    m_pickButton->setFlat(true);
    m_pickButton->setStyleSheet(QStringLiteral("QPushButton { border-radius: 0; color: %1; font-weight: bold; }")
                                    .arg(getPrimaryColor().name()));
    m_stack->addWidget(m_pickButton);
    m_chip = new QFrame(this);
    m_chip->setObjectName(QStringLiteral("pickedChip"));
    m_chip->setStyleSheet(QStringLiteral("#pickedChip { background: #e0e0e0; border-radius: 16px; }"));
    auto *chipRow = new QHBoxLayout(m_chip);
    chipRow->setContentsMargins(4, 4, 4, 4);
    m_chipAvatar = new NetworkImage(m_chip);
    m_chipAvatar->setObjectName(QStringLiteral("pickedAvatar"));
    m_chipAvatar->setImageSize(QSize(24, 24));
    m_chipAvatar->setCircular(true);
    m_chipAvatar->hide();
    chipRow->addWidget(m_chipAvatar);
    m_chipLabel = new QLabel(m_chip);
    m_chipLabel->setObjectName(QStringLiteral("pickedName"));
    chipRow->addWidget(m_chipLabel);
    m_chipDelete = new QPushButton(QStringLiteral("×"), m_chip);
    m_chipDelete->setObjectName(QStringLiteral("deletePicked"));
    m_chipDelete->setFlat(true);
    m_chipDelete->setFixedSize(24, 24);
    chipRow->addWidget(m_chipDelete);
    m_stack->addWidget(m_chip);
    // textChanged also fires for text set from code, hence the test of the key: under a picked key
    // such text would replace the record's id in m_query.
    connect(m_numberField, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (!isTypedField(m_field))
            return;
        m_query = text;
        changed();
    });
    // A QCoro task starts at once and runs on after its returned object is dropped, so nothing has
    // to hold it here.
    connect(m_pickButton, &QPushButton::clicked, this, [this] { openPicker(); });
    connect(m_chipDelete, &QPushButton::clicked, this, [this] { clearPick(); });

    m_fieldBox = new QComboBox;
    m_fieldBox->setObjectName(QStringLiteral("searchFieldBox"));
    for (const auto &[label, key] : fields)
        m_fieldBox->addItem(label, key);
    // With no fields the key falls back to "number", and the text box shows although the drop-down
    // has no entry.
    m_field = fields.isEmpty() ? QStringLiteral("number") : fields.first().second;
    // activated fires for the user's choice, not for setCurrentIndex, so chooseSearchField can set
    // the index without calling itself again.
    connect(m_fieldBox, &QComboBox::activated, this,
            [this](int index) { chooseSearchField(m_fieldBox->itemData(index).toString()); });
    m_fieldDropDown = new DropDownWidget(m_fieldBox, texts.fieldLabel);
    m_fieldDropDown->setParent(this);
    showSearchControl();
}

void InvoiceSearchControl::changed()
{
    if (m_onChanged)
        m_onChanged();
}

QWidget *InvoiceSearchControl::shownControl() const
{
    return m_stack->currentWidget();
}

// The width follows the window but is worked out when this control itself is resized. A window of
// 1000 pixels gives 200; one of 500 gives 100, which is raised to 120.
void InvoiceSearchControl::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The number box is a fifth of the window wide.
    m_numberField->setFixedWidth(qMax(120, window()->width() / 5));
}

// The key is replaced before anything is shown or told, and the listener is called once, at the
// end, even when the same key is chosen again.
void InvoiceSearchControl::chooseSearchField(const QString &field)
{
    m_field = field;
    m_query.clear();
    m_pickedName.clear();
    m_pickedImage.clear();
    {
        // Without the blocker, going from "number" with 1042 typed to "returnNumber" would run the
        // textChanged slot, and the listener would be called twice for one choice.
        const QSignalBlocker blocker(m_numberField);
        m_numberField->clear();
    }
    // findData gives -1 for a key that is not in the list; the drop-down then shows no selection
    // while m_field still holds the key.
    m_fieldBox->setCurrentIndex(m_fieldBox->findData(field));
    showSearchControl();
    changed();
}

// Works from m_field, m_query and the picked name and image, and changes none of them, so callers
// set those first.
void InvoiceSearchControl::showSearchControl()
{
    if (isTypedField(m_field)) {
        m_stack->setCurrentWidget(m_numberField);
        return;
    }
    // Under a picked key a non-empty query is what marks a pick; a record with an empty id would
    // leave the button showing.
    if (!m_query.isEmpty()) {
        m_chipLabel->setText(m_pickedName);
        // Without an image the avatar is hidden and keeps its former address, so its visibility
        // has to be set at every pick.
        m_chipAvatar->setVisible(!m_pickedImage.isEmpty());
        if (!m_pickedImage.isEmpty())
            m_chipAvatar->setAddress(m_pickedImage);
        m_stack->setCurrentWidget(m_chip);
        return;
    }
    // The last label also serves any key not named here.
    const QString label = m_field == QLatin1String("customer")   ? QStringLiteral("Select Customer")
                          : m_field == QLatin1String("supplier") ? QStringLiteral("Select Supplier")
                          : m_field == QLatin1String("staff")    ? QStringLiteral("Select Staff")
                                                                 : QStringLiteral("Select Terminal");
    m_pickButton->setText(label);
    m_stack->setCurrentWidget(m_pickButton);
}

// The shared end of the four pick methods: the id becomes the query, while the name and image
// serve the chip alone.
void InvoiceSearchControl::picked(const QString &id, const QString &name, const QString &image)
{
    m_query = id;
    m_pickedName = name;
    m_pickedImage = image;
    showSearchControl();
    changed();
}

void InvoiceSearchControl::pickCustomer(const CustomerModel &customer)
{
    picked(customer.id, personName(customer.name, customer.firstName, customer.lastName),
           customer.image.value_or(QString()));
}

void InvoiceSearchControl::pickSupplier(const SupplierModel &supplier)
{
    picked(supplier.id, supplier.name, supplier.image.value_or(QString()));
}

void InvoiceSearchControl::pickStaff(const StaffModel &staff)
{
    picked(staff.id, personName(staff.name, staff.firstName, staff.lastName), staff.image.value_or(QString()));
}

void InvoiceSearchControl::pickTerminal(const TerminalModel &terminal)
{
    // A terminal chip has its name only.
    picked(terminal.id, terminal.name, QString());
}

// The key stays as it is, so the button for the same kind of record comes back.
void InvoiceSearchControl::clearPick()
{
    m_pickedName.clear();
    m_pickedImage.clear();
    m_query.clear();
    showSearchControl();
    changed();
}

QCoro::Task<void> InvoiceSearchControl::openPicker()
{
    // The widget can be destroyed while a dialog is awaited; after each wait this pointer is
    // tested before any member is touched.
    QPointer<InvoiceSearchControl> self(this);
    // A copy to compare with m_field after the wait. If the key went from "customer" to "supplier"
    // meanwhile, the customer's id would otherwise be stored as a supplier's.
    const QString field = m_field;
    // Kept in the coroutine's frame, so the argument stays valid even if the widget goes during
    // the wait.
    const StoreModel store = m_store;
    try {
        if (field == QLatin1String("customer")) {
            const std::optional<CustomerModel> customer = co_await CustomerSearchAlertDialog::pick(this, store);
            // The order matters: self guards the read of m_field. An empty result leaves the
            // former pick and does not call the listener.
            if (self && customer && m_field == field)
                pickCustomer(*customer);
        } else if (field == QLatin1String("supplier")) {
            const std::optional<SupplierModel> supplier = co_await SupplierSearchAlertDialog::pick(this, store);
            if (self && supplier && m_field == field)
                pickSupplier(*supplier);
        } else if (field == QLatin1String("staff")) {
            const std::optional<StaffModel> staff = co_await StaffSearchAlertDialog::pick(this, store);
            if (self && staff && m_field == field)
                pickStaff(*staff);
        } else if (field == QLatin1String("terminal")) {
            const std::optional<TerminalModel> terminal = co_await TerminalSearchAlertDialog::pick(this, store);
            if (self && terminal && m_field == field)
                pickTerminal(*terminal);
        }
    } catch (const std::exception &error) {
        // The click handler drops the task, so an error is shown from here or nobody would see it.
        if (self)
            toast(errorMessage(error));
    }
}

} // namespace pos
