/*
 * Builds the shared pieces of an add or edit form for a party: captioned text fields with rules,
 * an address search, a bank details card, a photo card, a save button and a page that places the
 * cards in one or two columns. `PartyFormScreen` ties them together and finds its text fields by
 * object name, so a field has to be added before code asks for it by that name. Values enter
 * through `fillFields` or a chosen address and leave through `readFields`, while `runSave` wraps
 * the form's `submit` in the busy state. Code that waits for a reply holds a `QPointer` to its
 * widget, which may be gone by the time the reply comes.
 */
#include "widget/party_form/party_form.h"

#include "model/json.h"
#include "platform/platform_helpers.h"
#include "util/api/customer_api.h"
#include "util/clock.h"
#include "util/input_validators/bank_details_input_validator.h"
#include "util/toast.h"
#include "widget/busy_spinner.h"
#include "widget/controls/image_picking.h"
#include "widget/controls/page_top_bar.h"
#include "widget/controls/responsive_helper.h"
#include "widget/controls/suggestion_field.h"
#include "widget/formatted_line_edit.h"
#include "widget/network_image.h"
#include "widget/responsive_breakpoints.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QDebug>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QStackedLayout>

#include <algorithm>

namespace pos {

// The style is bound to the object name, so the white background and the rounded corners stay on
// this frame and don't spread to the widgets inside it. Renaming the frame later would lose the
// style. The frame takes ownership of the shadow, and a widget holds one graphics effect at a
// time.
void applyElevation(QFrame *frame, const QString &objectName)
{
    frame->setObjectName(objectName);
    frame->setStyleSheet(QStringLiteral("#%1 { background: white; border-radius: 10px; }").arg(objectName));
    auto *shadow = new QGraphicsDropShadowEffect(frame);
    shadow->setBlurRadius(16);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor(0, 0, 0, 45));
    frame->setGraphicsEffect(shadow);
}

QFrame *elevatedContainer(QWidget *parent, const QString &objectName)
{
    auto *frame = new QFrame(parent);
    applyElevation(frame, objectName);
    return frame;
}

// The layout order matters: caption at 0, line edit at 1, message row at 2. `setLimit` reaches the
// message row by that index to put the counter in it. The line edit gets the field's name with
// "Edit" added, so "phone" holds "phoneEdit".
FormTextField::FormTextField(const QString &objectName, const QString &label, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(objectName);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto *caption = new QLabel(label, this);
    caption->setObjectName(QStringLiteral("caption"));
    caption->setStyleSheet(QStringLiteral("color: #616161; font-size: 12px;"));
    column->addWidget(caption);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(objectName + QStringLiteral("Edit"));
    m_edit->setPlaceholderText(label);
    m_edit->setMinimumHeight(36);
    m_edit->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid #9E9E9E; border-radius: 6px; padding: 0 8px; }"
                                         " QLineEdit:disabled { background: #F5F5F5; color: #9E9E9E; }"));
    column->addWidget(m_edit);
    auto *under = new QHBoxLayout;
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("message"));
    m_message->setStyleSheet(QStringLiteral("color: #D32F2F; font-size: 12px;"));
    m_message->setWordWrap(true);
    m_message->hide();
    under->addWidget(m_message, 1);
    column->addLayout(under);
    connectEdits();
}

// Slots run in the order they were connected, so dropping the connection and making it again moves
// this handler to the end. On the first call there is nothing to drop, which Qt accepts.
void FormTextField::connectEdits()
{
    // After the formatters, so that the rule sees the text they leave.
    disconnect(m_editConnection);
    // `textEdited` comes from the user's edits, not from `QLineEdit::setText`. Filling a field
    // from code therefore neither runs its rule nor emits `edited`.
    m_editConnection = connect(m_edit, &QLineEdit::textEdited, this, [this] {
        validate();
        emit edited(m_edit->text());
    });
}

QString FormTextField::text() const
{
    return m_edit->text();
}

// Puts in the text without checking it: a message already shown stays until the next `validate`.
void FormTextField::setText(const QString &text)
{
    // Room for the whole text before it is set: the line edit would cut it to its length otherwise.
    if (m_limit > 0)
        m_edit->setMaxLength(std::max(m_limit, int(text.size())));
    m_edit->setText(text);
}

void FormTextField::setLimit(int length, bool counter)
{
    // The limit holds for typing only: a longer text already there (a stored record's) is kept whole, so its
    // rule can say what is wrong, and shrinks towards the limit as the user deletes.
    m_limit = length;
    // With a limit of 10 and a stored text of 14 characters the length is first 14, so nothing
    // more can be typed. Deleting one character makes it 13, and so on down to 10, where it stays.
    const auto limitTyping = [this](const QString &text) {
        // Setting the length sets the text anew (cursor to the end, undo history gone): only when it changes, and
        // the cursor is put back.
        const int wanted = std::max(m_limit, int(text.size()));
        if (m_edit->maxLength() == wanted)
            return;
        const int cursor = m_edit->cursorPosition();
        m_edit->setMaxLength(wanted);
        m_edit->setCursorPosition(cursor);
    };
    limitTyping(m_edit->text());
    // One connection is enough however often the limit is set, because the lambda reads `m_limit`
    // anew at each change.
    if (!m_limitConnection)
        m_limitConnection = connect(m_edit, &QLineEdit::textChanged, this, limitTyping);
    if (!counter || m_counter)
        return;
    m_counter = new QLabel(this);
    m_counter->setObjectName(QStringLiteral("counter"));
    m_counter->setStyleSheet(QStringLiteral("color: grey; font-size: 12px;"));
    // Item 2 is the message row from the constructor. The cast relies on it being a `QHBoxLayout`,
    // so a widget inserted above it would break this line.
    static_cast<QHBoxLayout *>(layout()->itemAt(2)->layout())->addWidget(m_counter, 0, Qt::AlignRight | Qt::AlignTop);
    const auto count = [this, length](const QString &text) {
        m_counter->setText(QStringLiteral("%1/%2").arg(text.size()).arg(length));
    };
    connect(m_edit, &QLineEdit::textChanged, this, count);
    count(m_edit->text());
}

void FormTextField::setFormatters(TextInputFormatterList formatters)
{
    installFormatters(m_edit, std::move(formatters));
    // Puts the edit handler behind the formatters again, now that they have been replaced.
    connectEdits();
}

// A field passes when it has no rule, when its `m_applies` condition says no, or when the rule
// returns no problem. Passing also clears and hides an earlier message, so calling this again is
// how a message is brought up to date.
bool FormTextField::validate()
{
    std::optional<QString> problem;
    if (m_rule && (!m_applies || m_applies()))
        problem = m_rule(m_edit->text());
    m_message->setText(problem.value_or(QString()));
    m_message->setVisible(problem.has_value());
    return !problem;
}

AddressLookupField::AddressLookupField(StoreModel store, QWidget *parent)
    : QWidget(parent)
    , m_store(std::move(store))
{
    setObjectName(QStringLiteral("addressLookup"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto *caption = new QLabel(QStringLiteral("Search address/post code"), this);
    caption->setStyleSheet(QStringLiteral("color: #616161; font-size: 12px;"));
    column->addWidget(caption);
    QPointer<AddressLookupField> self(this);
    m_field = new SuggestionField(
        [self](QString text) -> QCoro::Task<QStringList> {
            // The callback holds a guarded pointer, so a call made after this widget is gone
            // yields an empty list.
            if (!self)
                co_return QStringList();
            co_return co_await self->_getAutocompleteProduct(std::move(text));
        },
        this);
    m_field->setObjectName(QStringLiteral("addressSearch"));
    m_field->setPlaceholderText(QStringLiteral("Search address/post code"));
    m_field->setMinimumHeight(36);
    m_field->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid #9E9E9E; border-radius: 6px; padding: 0 8px; }"
                                          " QLineEdit:disabled { background: #F5F5F5; color: #9E9E9E; }"));
    column->addWidget(m_field);
    // The row is passed on and the text ignored, since two suggestions may read the same.
    connect(m_field, &SuggestionField::chosenAt, this, [this](int row, const QString &) { choose(row); });
}

// Returns the texts to show and keeps the matching models in `m_suggestions`. Both have the same
// order, so the row the user picks is also the index that `choose` uses.
QCoro::Task<QStringList> AddressLookupField::_getAutocompleteProduct(QString text)
{
    if (text.isEmpty())
        co_return QStringList();
    QPointer<AddressLookupField> self(this);
    // The copy lives with the coroutine, so the request's store stays valid even if the widget
    // goes away during the wait.
    const StoreModel store = m_store;
    // The field shows the newest request's suggestions only, so only those are kept for choosing.
    const quint64 asked = ++m_asked;
    QStringList addresses;
    try {
        const ApiResponse reply = co_await api::getPostalCodeAddressAutocomplete(text, store);
        // `self` is tested first, because after the wait no member may be touched unless the
        // widget still exists.
        if (!self || !reply.isSuccess())
            co_return QStringList();
        const PostalCodeAutoCompleteSuggestionsModel model =
            PostalCodeAutoCompleteSuggestionsModel::fromJson(reply.data.get());
        for (const PostalCodeAutoCompleteSuggestionModel &suggestion : model.suggestions)
            addresses.append(suggestion.address);
        // If request 1 is answered after request 2 was started, `asked` is 1 and `m_asked` is 2,
        // so the late answer doesn't replace the newer suggestions.
        if (asked == m_asked)
            m_suggestions = model.suggestions;
    } catch (const std::exception &error) {
        // A failed search is logged without a toast, as searches run while the user types.
        // `choose` does report its failures.
        qDebug().noquote() << error.what();
        co_return QStringList();
    }
    co_return addresses;
}

AddressLookupField::Fill AddressLookupField::fillOf(const PostalCodeAddressModel &address)
{
    Fill fill;
    // Trimming removes the joining space when one part is empty: "1 High Street" and "" give "1
    // High Street", while "Flat 2" and "10 High Street" give "Flat 2 10 High Street".
    fill.addressLine1 = (address.line_1 + QLatin1Char(' ') + address.line_2).trimmed();
    fill.addressLine2 = address.line_3;
    fill.townOrCity = address.town_or_city;
    fill.postCode = address.postcode;
    return fill;
}

// Fetches the full address of the chosen suggestion and hands it out through `addressFound`. Each
// choice takes a new number, and a reply or an error belonging to an earlier choice is dropped, so
// a slow first answer can't overwrite the second.
QCoro::Task<void> AddressLookupField::choose(int row)
{
    // The row is checked against the list as it is now, which another search may have replaced
    // with a shorter one.
    if (row < 0 || row >= m_suggestions.size())
        co_return;
    // Suggestions of the same text (the flats of one building) differ only by id.
    const QString id = m_suggestions.at(row).id;
    const quint64 choice = ++m_chosen;
    QPointer<AddressLookupField> self(this);
    try {
        const ApiResponse reply = co_await api::getPostalCodeAddressById(id, m_store);
        if (!self || choice != m_chosen)
            co_return;
        if (!reply.isSuccess()) {
            toast(reply.message);
            co_return;
        }
        const PostalCodeLookUpModel lookUp = PostalCodeLookUpModel::fromJson(reply.data.get());
        emit addressFound(fillOf(lookUp.data));
    } catch (const std::exception &error) {
        if (self && choice == m_chosen)
            handleError(error);
    }
}

// Keeps `m_on` as the real state and the checkbox as its display. `stored` is called when the user
// turns the switch on, not here, so it may depend on data that arrives later. It may also be
// empty.
BankDetailsCard::BankDetailsCard(std::function<std::optional<BankAccountModel>()> stored, QWidget *parent)
    : QFrame(parent)
    , m_stored(std::move(stored))
{
    applyElevation(this, QStringLiteral("bankCard"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 24, 24);
    column->setSpacing(10);
    auto *header = new QHBoxLayout;
    header->addStretch(1);
    auto *title = new QLabel(QStringLiteral("Bank Account Details"), this);
    title->setStyleSheet(QStringLiteral("color: grey; font-weight: bold;"));
    header->addWidget(title);
    m_switch = new QCheckBox(this);
    m_switch->setObjectName(QStringLiteral("bankSwitch"));
    header->addWidget(m_switch);
    column->addLayout(header);

    m_nameOnCard = new FormTextField(QStringLiteral("nameOnCard"), QStringLiteral("Name On Card"), this);
    m_nameOnCard->setRule(BankDetailsInputValidator::nameOnCardValidator);
    m_accountNumber = new FormTextField(QStringLiteral("accountNumber"), QStringLiteral("Account Number"), this);
    m_accountNumber->setRule(BankDetailsInputValidator::accountNumberValidator);
    m_sortCode = new FormTextField(QStringLiteral("sortCode"), QStringLiteral("Sort Code"), this);
    m_sortCode->setRule(BankDetailsInputValidator::sortCodeValidator);
    // Digits only, at most six, shown in pairs.
    m_sortCode->setFormatters({std::make_shared<AllowFilterFormatter>(QRegularExpression(QStringLiteral("[0-9]"))),
                               std::make_shared<LengthLimitingFormatter>(6), std::make_shared<SortCodeFormatter>()});
    for (FormTextField *field : {m_nameOnCard, m_accountNumber, m_sortCode}) {
        // The rules apply while the card is editable and switched on; otherwise the three fields
        // pass whatever they hold.
        field->setApplies([this] { return m_editable && m_on; });
        column->addWidget(field);
        connect(field, &FormTextField::edited, this, [this, field](const QString &text) { followFields(field, text); });
    }
    // `clicked` comes from the user's press and not from `setChecked`, so `showSwitch` can update
    // the box without ending up here again.
    connect(m_switch, &QCheckBox::clicked, this, [this](bool on) {
        if (!m_editable)
            return;
        // Switching on brings back the stored account, if there is one, and otherwise leaves the
        // fields as they are. Switching off empties them.
        if (on) {
            if (const std::optional<BankAccountModel> account = m_stored ? m_stored() : std::nullopt) {
                fill(account->nameOnCard.value_or(QString()), account->accountNumber.value_or(QString()),
                     account->sortCode);
            }
        } else {
            fill({}, {}, {});
        }
        // Comes after the fill, because `setOn` checks fields with a visible message again and has
        // to see their new text.
        setOn(on);
    });
    showSwitch();
}

// Sets the texts alone. No `edited` signal follows, so `followFields` doesn't run and the switch
// keeps its position.
void BankDetailsCard::fill(const QString &nameOnCard, const QString &accountNumber, const QString &sortCode)
{
    m_nameOnCard->setText(nameOnCard);
    m_accountNumber->setText(accountNumber);
    m_sortCode->setText(sortCode);
}

// Lets typing move the switch. The first character in any of the three fields turns it on, and
// deleting the last remaining character, with the other two empty, turns it off. Clearing one
// field while another still has text changes nothing.
void BankDetailsCard::followFields(FormTextField *edited, const QString &text)
{
    if (!text.isEmpty() && !m_on) {
        setOn(true);
        // The field checked itself while the switch was still off: its rule applies from this keystroke.
        edited->validate();
    } else if (m_nameOnCard->text().isEmpty() && m_accountNumber->text().isEmpty() && m_sortCode->text().isEmpty())
        setOn(false);
}

void BankDetailsCard::setOn(bool on)
{
    m_on = on;
    showSwitch();
    // The rules follow the switch at once.
    for (FormTextField *field : {m_nameOnCard, m_accountNumber, m_sortCode}) {
        // Fields already showing a message are checked again, so switching off clears it and
        // switching on doesn't fill untouched fields with errors. `isHidden` reports the label's
        // own state, even while the form itself isn't on screen.
        if (!field->message()->isHidden())
            field->validate();
    }
}

// Locking the card shows the switch as off but leaves `m_on` alone, so unlocking brings the
// earlier position back.
void BankDetailsCard::setEditable(bool editable)
{
    m_editable = editable;
    for (FormTextField *field : {m_nameOnCard, m_accountNumber, m_sortCode})
        field->edit()->setEnabled(editable);
    showSwitch();
}

void BankDetailsCard::showSwitch()
{
    m_switch->setEnabled(m_editable);
    m_switch->setChecked(m_editable && m_on);
}

bool BankDetailsCard::validate()
{
    bool passed = true;
    // The field is checked before `passed` is looked at. In the other order `&&` would skip the
    // remaining fields after the first failure, and their messages wouldn't appear.
    for (FormTextField *field : {m_nameOnCard, m_accountNumber, m_sortCode})
        passed = field->validate() && passed;
    return passed;
}

PhotoCard::PhotoCard(bool editing, QWidget *parent)
    : QFrame(parent)
    , m_editing(editing)
{
    applyElevation(this, QStringLiteral("photoCard"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(20, 30, 20, 20);
    m_column->setSpacing(14);
    auto *pictures = new QWidget(this);
    // Holds three pages of which one is seen at a time: the placeholder, the picked file and the
    // stored picture. `show` chooses between them.
    m_stack = new QStackedLayout(pictures);

    m_placeholder = new QWidget(pictures);
    auto *placeholderColumn = new QVBoxLayout(m_placeholder);
    m_placeholderCircle = new QLabel(QStringLiteral("+\nUpload photo ID"), m_placeholder);
    m_placeholderCircle->setObjectName(QStringLiteral("uploadPhotoId"));
    m_placeholderCircle->setAlignment(Qt::AlignCenter);
    m_placeholderCircle->setFixedSize(150, 150);
    placeholderColumn->addWidget(m_placeholderCircle, 0, Qt::AlignCenter);
    m_stack->addWidget(m_placeholder);

    m_picked = new QLabel(pictures);
    m_picked->setObjectName(QStringLiteral("pickedPhoto"));
    m_picked->setFixedHeight(300);
    m_picked->setAlignment(Qt::AlignCenter);
    m_stack->addWidget(m_picked);

    m_stored = new NetworkImage(pictures);
    m_stored->setObjectName(QStringLiteral("storedPhoto"));
    m_stored->setFixedHeight(300);
    m_stored->setFit(NetworkImage::Fit::cover);
    m_stack->addWidget(m_stored);
    m_column->addWidget(pictures);

    auto *allowed =
        new QLabel(QStringLiteral("Allowed *.jpeg, *.jpg, *.png, *.gif, *.bmp, *.webp, *.tiff, *.tif"), this);
    allowed->setObjectName(QStringLiteral("allowedTypes"));
    allowed->setStyleSheet(QStringLiteral("color: grey;"));
    allowed->setAlignment(Qt::AlignCenter);
    allowed->setWordWrap(true);
    m_column->addWidget(allowed);
    m_pick = new QPushButton(this);
    m_pick->setObjectName(QStringLiteral("pickPhoto"));
    m_pick->setCursor(Qt::PointingHandCursor);
    m_pick->setMinimumHeight(36);
    m_pick->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 6px;"
                                         " padding: 0 24px; }")
                              .arg(getPrimaryColor().name()));
    connect(m_pick, &QPushButton::clicked, this, &PhotoCard::pickRequested);
    m_column->addWidget(m_pick, 0, Qt::AlignCenter);
    // Has to come last, since `show` uses the labels and the button created above.
    show();
}

void PhotoCard::setStoredAddress(const QString &address)
{
    m_storedAddress = address;
    show();
}

// An empty value drops the picked file, and the card falls back to the stored picture or the
// placeholder.
void PhotoCard::setPicked(const std::optional<ImageFile> &file)
{
    m_file = file;
    show();
}

// Turns the placeholder circle red. This is seen while creating with no file picked, as the other
// pages cover the circle.
void PhotoCard::setMissing(bool missing)
{
    m_missing = missing;
    show();
}

// Brings the card in line with its state; it has the name of `QWidget::show` but doesn't make the
// widget visible. A picked file wins over the stored picture, and the placeholder is left for a
// new record without a file.
void PhotoCard::show()
{
    if (m_file) {
        // The label may still be narrow before its first layout, so the preview is made for a
        // width of at least 300.
        m_picked->setPixmap(pickedPicturePreview(*m_file, QSize(qMax(m_picked->width(), 300), 300)));
        m_stack->setCurrentWidget(m_picked);
    } else if (m_editing) {
        // An empty frame when there is no stored picture.
        m_stored->setAddress(m_storedAddress);
        m_stack->setCurrentWidget(m_stored);
    } else {
        m_stack->setCurrentWidget(m_placeholder);
    }
    m_placeholderCircle->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 75px; color: #616161; }")
                                           .arg(m_missing ? QStringLiteral("#FFCDD2") : QStringLiteral("#E0E0E0")));
    // Reads as "editing or a file is picked", so an edit form says "Change" even when the record
    // has no picture.
    m_pick->setText(m_editing || m_file ? QStringLiteral("Change") : QStringLiteral("Select"));
}

FormSaveButton::FormSaveButton(const QString &objectName, QString label, QString busyLabel, QWidget *parent)
    : QPushButton(parent)
    , m_label(std::move(label))
    , m_busyLabel(std::move(busyLabel))
{
    setObjectName(objectName);
    setMinimumHeight(44);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 8px; font-weight: bold;"
                                 " padding: 0 16px; }")
                      .arg(getPrimaryColor().name()));
    // The layout holds the spinner at the right edge, while the button draws its own text
    // independently of it.
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 16, 0);
    row->addStretch(1);
    m_spinner = new BusySpinner(18, Qt::white, this);
    row->addWidget(m_spinner);
    setBusy(false);
}

// Changes the label and the spinner. The enabled state isn't touched, so a press while busy still
// emits `clicked`.
void FormSaveButton::setBusy(bool busy)
{
    m_busy = busy;
    setText(busy ? m_busyLabel : m_label);
    m_spinner->setVisible(busy);
}

// Takes the cards ready-made, and `arrange` moves them into the columns, which then become their
// parents. `wideOnly` may be null.
PartyFormPage::PartyFormPage(QWidget *photo, QWidget *bank, QWidget *basic, QWidget *wideOnly, QWidget *parent)
    : QWidget(parent)
    , m_photo(photo)
    , m_bank(bank)
    , m_basic(basic)
    , m_wideOnly(wideOnly)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("formScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("formBody"));
    body->setStyleSheet(QStringLiteral("#formBody { background: #F5F5F5; }"));
    auto *bodyRow = new QHBoxLayout(body);
    bodyRow->setContentsMargins(20, 20, 20, 20);
    m_content = new QWidget(body);
    m_columns = new QBoxLayout(QBoxLayout::LeftToRight, m_content);
    m_columns->setContentsMargins(0, 0, 0, 0);
    m_columns->setSpacing(20);
    auto *left = new QWidget(m_content);
    m_left = new QVBoxLayout(left);
    m_left->setContentsMargins(0, 0, 0, 0);
    m_left->setSpacing(20);
    auto *right = new QWidget(m_content);
    m_right = new QVBoxLayout(right);
    m_right->setContentsMargins(0, 0, 0, 0);
    m_right->setSpacing(20);
    // The widths follow the stretch factors: a content width of 1170 less the gap of 20 leaves
    // 1150, split into about 450 and 700.
    m_columns->addWidget(left, 45, Qt::AlignTop);
    m_columns->addWidget(right, 70, Qt::AlignTop);
    bodyRow->addWidget(m_content, 1, Qt::AlignTop);
    scroll->setWidget(body);
    layout->addWidget(scroll);
    arrange();
}

void PartyFormPage::setWideOnly(QWidget *wideOnly)
{
    m_wideOnly = wideOnly;
    // Without this reset `arrange` would return early while the breakpoint is unchanged, and the
    // new part wouldn't be placed.
    m_arranged = false;
    arrange();
}

void PartyFormPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange();
}

// Measures the window, not the page, so the layout follows the same breakpoints wherever the page
// sits. The maximum width is renewed on every call, but the cards are moved when the layout
// switches between narrow and wide or after a reset of `m_arranged`.
void PartyFormPage::arrange()
{
    const double width = ResponsiveHelper::productCreateUI(window());
    m_content->setMaximumWidth(ResponsiveHelper::isUnbounded(width) ? QWIDGETSIZE_MAX
                                                                    : ResponsiveHelper::toPixels(width));
    const bool narrow = ResponsiveBreakpoints::of(window()).smallerOrEqualTo(QStringLiteral("TABLET"));
    if (m_arranged && narrow == m_narrow)
        return;
    m_arranged = true;
    m_narrow = narrow;
    // Takes the cards out of both columns, because which one holds them depends on the previous
    // layout. Removing a widget from a layout neither deletes nor hides it, and it does nothing if
    // the widget isn't there.
    for (QWidget *card : {m_photo, m_bank, m_basic, m_wideOnly}) {
        if (card) {
            m_left->removeWidget(card);
            m_right->removeWidget(card);
        }
    }
    if (narrow) {
        // One column: photo, bank, basic; the wide-only part is left out.
        m_left->addWidget(m_photo);
        m_left->addWidget(m_bank);
        m_left->addWidget(m_basic);
        m_right->parentWidget()->hide();
        if (m_wideOnly) {
            m_wideOnly->hide();
            // Stays in the hidden right column, so it keeps a parent and a place until the window
            // grows.
            m_right->addWidget(m_wideOnly);
        }
        // The left column takes the full width; the wide branch restores 45 to 70.
        m_columns->setStretch(0, 1);
        m_columns->setStretch(1, 0);
    } else {
        m_left->addWidget(m_photo);
        m_left->addWidget(m_bank);
        m_right->addWidget(m_basic);
        if (m_wideOnly) {
            m_right->addWidget(m_wideOnly);
            m_wideOnly->show();
        }
        m_right->parentWidget()->show();
        m_columns->setStretch(0, 45);
        m_columns->setStretch(1, 70);
    }
}

// Creates the top bar, the photo card and the bank card. The form still has to add its fields and
// save button and then call `placeCards`. The address of `services` is kept, so it must outlive
// the screen.
PartyFormScreen::PartyFormScreen(StoreModel store, const ScreenContext &services, bool editing, const QString &title,
                                 QWidget *parent)
    : QWidget(parent)
    , m_store(std::move(store))
    , m_services(&services)
    , m_editing(editing)
{
    // A subclass of `QWidget` doesn't paint a style sheet background without this attribute. The
    // selector writes the namespace's `::` as `--`.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("pos--PartyFormScreen { background: #F5F5F5; }"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new PageTopBar(title, this));
    m_photoCard = new PhotoCard(m_editing, this);
    connect(m_photoCard, &PhotoCard::pickRequested, this, [this] { pickPhoto(); });
    m_bank = new BankDetailsCard([this] { return storedBankAccount(); }, this);
}

// Returns null for an unknown name. The callers in this file use the result unchecked, so the
// names they ask for must have been added with `addField`.
FormTextField *PartyFormScreen::field(const QString &name) const
{
    for (FormTextField *field : m_fields) {
        if (field->objectName() == name)
            return field;
    }
    return nullptr;
}

// Returns the card and hands its layout back through `column`, whose earlier value is overwritten.
QFrame *PartyFormScreen::basicCard(QVBoxLayout *&column)
{
    QFrame *card = elevatedContainer(this, QStringLiteral("basicInfoCard"));
    column = new QVBoxLayout(card);
    column->setContentsMargins(24, 20, 24, 24);
    column->setSpacing(10);
    return card;
}

// Registers the field for `field` and `validateFields` but doesn't place it: the caller adds it to
// a layout.
FormTextField *PartyFormScreen::addField(const char *name, const QString &label, FormTextField::Rule rule,
                                         QWidget *card)
{
    auto *field = new FormTextField(QString::fromLatin1(name), label, card);
    field->setRule(std::move(rule));
    m_fields.append(field);
    return field;
}

void PartyFormScreen::addPair(QVBoxLayout *column, QWidget *left, QWidget *right)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    // Aligned to the top, so that a message under one field doesn't shift its neighbour.
    row->addWidget(left, 1, Qt::AlignTop);
    row->addWidget(right, 1, Qt::AlignTop);
    column->addLayout(row);
}

void PartyFormScreen::addAddressLookup(QVBoxLayout *column, QWidget *card)
{
    m_lookup = new AddressLookupField(m_store, card);
    column->addWidget(m_lookup);
    // A chosen address replaces all four fields, and a part it lacks empties its field. The four
    // must exist by the time an address is chosen.
    connect(m_lookup, &AddressLookupField::addressFound, this, [this](const AddressLookupField::Fill &fill) {
        field(QStringLiteral("address"))->setText(fill.addressLine1);
        field(QStringLiteral("addressLineTwo"))->setText(fill.addressLine2);
        field(QStringLiteral("townOrCity"))->setText(fill.townOrCity);
        field(QStringLiteral("postalCode"))->setText(fill.postCode);
    });
}

// `setBusy` uses `m_save` unchecked, so this has to run before the first save.
void PartyFormScreen::addSaveButton(QVBoxLayout *column, QWidget *card, const QString &objectName)
{
    m_save = new FormSaveButton(objectName, m_editing ? QStringLiteral("Update User") : QStringLiteral("Create User"),
                                m_editing ? QStringLiteral("Updating...") : QStringLiteral("Creating..."), card);
    connect(m_save, &QPushButton::clicked, this, [this] { _validateUserAndCreate(); });
    column->addSpacing(8);
    column->addWidget(m_save);
}

void PartyFormScreen::placeCards(QWidget *basic)
{
    m_page = new PartyFormPage(m_photoCard, m_bank, basic, nullptr, this);
    layout()->addWidget(m_page);
    // Gives the page the height left under the top bar. The cast holds because the constructor
    // installed a `QVBoxLayout`.
    static_cast<QVBoxLayout *>(layout())->setStretchFactor(m_page, 1);
}

namespace {

// The fields of both forms, by name.
const struct
{
    const char *name;
    // A pointer to the member lets one table serve both directions, so `fillFields` and
    // `readFields` can't drift apart. A new entry needs a field of that name in both forms.
    QString PartyFormValues::*value;
} kSharedFields[] = {
    {"phone", &PartyFormValues::phone},           {"email", &PartyFormValues::email},
    {"address", &PartyFormValues::address},       {"addressLineTwo", &PartyFormValues::addressLineTwo},
    {"townOrCity", &PartyFormValues::townOrCity}, {"postalCode", &PartyFormValues::postalCode},
    {"company", &PartyFormValues::company},       {"vat", &PartyFormValues::taxRegistrationNumber},
};

} // namespace

void PartyFormScreen::fillFields(const PartyFormValues &values)
{
    for (const auto &shared : kSharedFields)
        field(QString::fromLatin1(shared.name))->setText(values.*shared.value);
    m_bank->fill(values.nameOnCard, values.accountNumber, values.sortCode);
}

// Writes the shared members and the bank details and leaves the rest of `values` as it was. The
// bank texts are read whatever the switch says; turning it off by hand has already emptied them.
void PartyFormScreen::readFields(PartyFormValues &values) const
{
    for (const auto &shared : kSharedFields)
        values.*shared.value = field(QString::fromLatin1(shared.name))->text();
    values.nameOnCard = m_bank->nameOnCard()->text();
    values.accountNumber = m_bank->accountNumber()->text();
    values.sortCode = m_bank->sortCode()->text();
}

// Checks the fields made by `addField`, each one even after a failure. The bank card's fields
// aren't among them and need `BankDetailsCard::validate`.
bool PartyFormScreen::validateFields()
{
    bool passed = true;
    for (FormTextField *field : m_fields)
        passed = field->validate() && passed;
    return passed;
}

// Runs `submit` between the two busy states and doesn't check the fields itself. An exception is
// reported even if the screen has closed meanwhile, but the busy state is reset on a living screen
// alone.
QCoro::Task<void> PartyFormScreen::runSave()
{
    QPointer<PartyFormScreen> self(this);
    setBusy(true);
    try {
        co_await submit();
    } catch (const std::exception &error) {
        handleError(error);
    }
    if (self)
        setBusy(false);
}

void PartyFormScreen::setBusy(bool busy)
{
    // Set before the signal, so that its listeners already find the new state.
    m_busy = busy;
    m_save->setBusy(busy);
    emit busyChanged(busy);
}

// Prefers the clock from the services when one is given.
qint64 PartyFormScreen::now() const
{
    return m_services->nowMs ? m_services->nowMs() : Clock::nowMs();
}

QCoro::Task<void> PartyFormScreen::pickPhoto()
{
    QPointer<PartyFormScreen> self(this);
    // The outer optional tells whether there is an outcome at all, the inner one whether it holds
    // a picture. With no outcome the present photo stays.
    std::optional<std::optional<ImageFile>> outcome = co_await pickImageOver(m_services, this);
    if (!self || !outcome)
        co_return;
    // Whatever the picker returns is the picture: a cancelled pick leaves none.
    m_photo = std::move(*outcome);
    m_photoCard->setPicked(m_photo);
}

// Without a picked photo nothing is uploaded and `without` comes back unchanged, so the caller
// decides what that case means.
QCoro::Task<std::optional<QString>> PartyFormScreen::uploadPhoto(std::optional<QString> without)
{
    if (!m_photo)
        co_return without;
    co_return co_await uploadPickedPicture(m_services, *m_photo);
}

} // namespace pos
