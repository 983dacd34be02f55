/*
 * Shows a title bar with the filters for paused carts and, below it, a list body that is replaced
 * whenever a filter changes. The state is the search field, the cart type, the chosen party's
 * record and the query, which holds that party's id. Methods that change it update the state
 * first, redraw the party chooser if the party is affected, and call refresh last, because the new
 * body copies the filters as it is made. Picking a party waits for a dialog, so that path also
 * allows for the screen going away meanwhile.
 */
#include "screen/resume_cart/pause_cart_listing_screen.h"

#include "platform/platform_helpers.h"
#include "screen/resume_cart/cart_pause_list_datagrid_screen.h"
#include "screen/resume_cart/pause_cart_types.h"
#include "util/person_name.h"
#include "widget/controls/drop_down_widget.h"
#include "widget/network_image.h"
#include "widget/pickers/job_search_alert_dialogs.h"
#include "widget/pickers/search_alert_dialogs.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace pos {

namespace {

QString partyButtonText(const QString &searchField)
{
    if (searchField == QLatin1String("supplier"))
        return QStringLiteral("Select Supplier");
    if (searchField == QLatin1String("staff"))
        return QStringLiteral("Select Staff");
    if (searchField == QLatin1String("terminal"))
        return QStringLiteral("Select Terminal");
    return QStringLiteral("Select Customer");
}

// The chosen party: its picture as a small circle when it has one, its name and a delete button.
QWidget *partyChip(const QString &name, const std::optional<QString> &image, QWidget *parent,
                   std::function<void()> onDelete)
{
    auto *chip = new QFrame(parent);
    chip->setObjectName(QStringLiteral("partyChip"));
    chip->setStyleSheet(QStringLiteral("QFrame#partyChip { background: #E8EAF6; border: 1px solid #C5CAE9; "
                                       "border-radius: 16px; }"));
    auto *row = new QHBoxLayout(chip);
    row->setContentsMargins(6, 2, 4, 2);
    row->setSpacing(6);
    // No image and an empty image address are treated alike: the chip then begins with the name.
    if (image && !image->isEmpty()) {
        auto *avatar = new NetworkImage(*image, QSize(24, 24), chip);
        avatar->setObjectName(QStringLiteral("partyChipImage"));
        avatar->setCircular(true);
        avatar->setFixedSize(24, 24);
        row->addWidget(avatar);
    }
    auto *label = new QLabel(name, chip);
    label->setObjectName(QStringLiteral("partyChipName"));
    row->addWidget(label);
    auto *remove = new QToolButton(chip);
    remove->setObjectName(QStringLiteral("partyChipDelete"));
    remove->setText(QStringLiteral("\u2715"));
    remove->setToolTip(QStringLiteral("Delete"));
    remove->setAutoRaise(true);
    QObject::connect(remove, &QToolButton::clicked, chip, [onDelete = std::move(onDelete)] { onDelete(); });
    row->addWidget(remove);
    return chip;
}

} // namespace

PauseCartListingScreen::PauseCartListingScreen(bool isCustomer, StoreModel store, ResumeCartServices services,
                                               QWidget *parent)
    : QWidget(parent)
    , m_isCustomer(isCustomer)
    , m_store(std::move(store))
    , m_services(std::move(services))
    , m_searchField(initialPauseCartSearchField(isCustomer))
    , m_typeIndex(initialPauseCartTypeIndex(isCustomer))
{
    setObjectName(QStringLiteral("pauseCartListingScreen"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);

    auto *bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("pauseCartTitleBar"));
    bar->setStyleSheet(QStringLiteral("QFrame#pauseCartTitleBar { background: white; border-bottom: 1px solid "
                                      "#E0E0E0; }"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(12);
    auto *title = new QLabel(QStringLiteral("Resume Cart"), bar);
    title->setObjectName(QStringLiteral("pauseCartTitle"));
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPixelSize(20);
    title->setFont(titleFont);
    row->addWidget(title);
    row->addStretch(1);

    m_partyBox = new QHBoxLayout;
    m_partyBox->setSpacing(0);
    m_partyButton = new QPushButton(bar);
    m_partyButton->setObjectName(QStringLiteral("selectPartyButton"));
    m_partyButton->setFlat(true);
    m_partyButton->setCursor(Qt::PointingHandCursor);
    m_partyButton->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-weight: bold; padding: 6px 10px; }")
                                     .arg(getPrimaryColor().name()));
    // The task is not awaited here; pickParty runs on by itself and handles standard exceptions on
    // its own.
    connect(m_partyButton, &QPushButton::clicked, this, [this] { pickParty(); });
    m_partyBox->addWidget(m_partyButton);
    row->addLayout(m_partyBox);

    m_searchFieldBox = new QComboBox;
    m_searchFieldBox->setObjectName(QStringLiteral("searchFieldDropDown"));
    for (const PauseCartChoice &choice : pauseCartSearchFieldChoices(m_isCustomer))
        m_searchFieldBox->addItem(choice.label, choice.searchField);
    m_searchFieldBox->setCurrentIndex(0);
    auto *searchFieldDropDown = new DropDownWidget(m_searchFieldBox, QString(), std::nullopt, false, 40, bar);
    searchFieldDropDown->setMinimumWidth(140);
    searchFieldDropDown->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(searchFieldDropDown);
    // activated fires when the user picks an entry and not for setCurrentIndex, so setting up the
    // box starts no reload. It also fires when the current entry is picked again, which then
    // clears the chosen party.
    connect(m_searchFieldBox, &QComboBox::activated, this,
            [this](int index) { setSearchField(m_searchFieldBox->itemData(index).toString()); });

    auto *typeLabel = new QLabel(QStringLiteral("Cart Type"), bar);
    typeLabel->setObjectName(QStringLiteral("cartTypeLabel"));
    row->addWidget(typeLabel);
    m_typeBox = new QComboBox;
    m_typeBox->setObjectName(QStringLiteral("cartTypeDropDown"));
    for (const PauseCartChoice &choice : pauseCartTypeChoices(m_isCustomer))
        m_typeBox->addItem(choice.label, choice.typeIndex);
    // findData gives -1 when the choices hold no such type index, and max turns that into 0, the
    // first entry.
    m_typeBox->setCurrentIndex(std::max(0, m_typeBox->findData(m_typeIndex)));
    auto *typeDropDown = new DropDownWidget(m_typeBox, QString(), std::nullopt, false, 40, bar);
    typeDropDown->setMinimumWidth(180);
    typeDropDown->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(typeDropDown);
    connect(m_typeBox, &QComboBox::activated, this,
            [this](int index) { setTypeIndex(m_typeBox->itemData(index).toInt()); });

    m_column->addWidget(bar);
    // These two come last: the chooser needs the button and its box, and the body has to enter the
    // column below the bar.
    showPartyChooser();
    refresh();
}

// At most one party is set, since each choice forgets the others first, so the order of these
// tests decides nothing.
QString PauseCartListingScreen::chosenPartyName() const
{
    if (m_customer)
        return personName(m_customer->name, m_customer->firstName, m_customer->lastName);
    if (m_supplier)
        return m_supplier->name;
    if (m_staff)
        return m_staff->name;
    if (m_terminal)
        return m_terminal->name;
    return QString();
}

// Replaces the list body with a new one for the current filters. It starts again at the first
// page, so rows loaded from further pages are dropped.
void PauseCartListingScreen::refresh()
{
    if (m_body) {
        // A reload may be asked for from inside the old body (its Cancel button): let that finish first.
        m_body->hide();
        m_column->removeWidget(m_body);
        // The old body lives on until control returns to the event loop. Hidden and out of the
        // layout, it takes no space from the new one.
        m_body->deleteLater();
    }
    // The function passed along reaches the Cancel buttons, which may call it late. Its QPointer
    // makes such a call do nothing once the screen is gone.
    m_body = new CartPauseListDatagridScreen(
        m_store, m_query, m_searchField, pauseCartTypeText(m_typeIndex),
        [self = QPointer<PauseCartListingScreen>(this)] {
            if (self)
                self->refresh();
        },
        m_isCustomer, m_services, this);
    m_column->addWidget(m_body, 1);
}

void PauseCartListingScreen::setSearchField(const QString &searchField)
{
    // The query still holds the id of a party of the former kind. If it stayed, a staff id could
    // be searched for as a terminal, so query and party are cleared along with the field.
    m_searchField = searchField;
    m_query.clear();
    forgetParties();
    showPartyChooser();
    refresh();
}

// The party and its query stay, since the type only changes which carts are asked for.
void PauseCartListingScreen::setTypeIndex(int typeIndex)
{
    m_typeIndex = typeIndex;
    refresh();
}

void PauseCartListingScreen::forgetParties()
{
    m_customer.reset();
    m_supplier.reset();
    m_staff.reset();
    m_terminal.reset();
}

// The four choose methods follow the same path: forget the old party, store the new one, take its
// id as the query, then redraw and reload. Without forgetting first, two parties could be set and
// chosenPartyName might return the old one.
void PauseCartListingScreen::chooseCustomer(const CustomerModel &customer)
{
    forgetParties();
    m_customer = customer;
    m_query = customer.id;
    showPartyChooser();
    refresh();
}

void PauseCartListingScreen::chooseSupplier(const SupplierModel &supplier)
{
    forgetParties();
    m_supplier = supplier;
    m_query = supplier.id;
    showPartyChooser();
    refresh();
}

void PauseCartListingScreen::chooseStaff(const StaffModel &staff)
{
    forgetParties();
    m_staff = staff;
    m_query = staff.id;
    showPartyChooser();
    refresh();
}

void PauseCartListingScreen::chooseTerminal(const TerminalModel &terminal)
{
    forgetParties();
    m_terminal = terminal;
    m_query = terminal.id;
    showPartyChooser();
    refresh();
}

// The search field stays as it is, so the button returns with the text for the same kind of party.
void PauseCartListingScreen::clearParty()
{
    m_query.clear();
    forgetParties();
    showPartyChooser();
    refresh();
}

void PauseCartListingScreen::showPartyChooser()
{
    // This may run inside the click of the chip's own delete button, so the chip is only scheduled
    // for deletion. The pointer is cleared at once, so a further call does not touch the old chip.
    if (m_chip) {
        m_partyBox->removeWidget(m_chip);
        m_chip->hide();
        m_chip->deleteLater();
        m_chip = nullptr;
    }
    m_partyButton->setText(partyButtonText(m_searchField));
    const QString name = chosenPartyName();
    // Asks the records and not the name, because a party with an empty name still needs its chip.
    const bool chosen = m_customer || m_supplier || m_staff || m_terminal;
    m_partyButton->setVisible(!chosen);
    if (!chosen)
        return;
    // Stays empty for a terminal, whose chip shows the name alone.
    std::optional<QString> image;
    if (m_customer)
        image = m_customer->image;
    else if (m_supplier)
        image = m_supplier->image;
    else if (m_staff)
        image = m_staff->image;
    m_chip = partyChip(name, image, this, [self = QPointer<PauseCartListingScreen>(this)] {
        if (self)
            self->clearParty();
    });
    m_partyBox->addWidget(m_chip);
}

QCoro::Task<void> PauseCartListingScreen::pickParty()
{
    // One picker at a time: further clicks are ignored until the flag is cleared at the end.
    if (m_picking)
        co_return;
    m_picking = true;
    // The screen may be destroyed while a dialog is awaited. That is why field and store are local
    // copies and self is tested before a member is used after the wait.
    QPointer<PauseCartListingScreen> self(this);
    const QString field = m_searchField;
    const StoreModel store = m_store;
    try {
        if (field == QLatin1String("customer")) {
            const std::optional<CustomerModel> chosen =
                co_await job::CustomerSearchAlertDialog::pick(this, store, m_services.createCustomer());
            // The answer counts only if the screen still exists, something was chosen and the
            // search field is unchanged. If the picker was opened for a customer and the field has
            // since become staff, the customer is dropped; otherwise its id would be searched for
            // as a staff id. The other branches keep the same rule.
            if (self && chosen && self->m_searchField == field)
                self->chooseCustomer(*chosen);
        } else if (field == QLatin1String("supplier")) {
            const std::optional<SupplierModel> chosen = co_await SupplierSearchAlertDialog::pick(this, store);
            if (self && chosen && self->m_searchField == field)
                self->chooseSupplier(*chosen);
        } else if (field == QLatin1String("staff")) {
            const std::optional<StaffModel> chosen = co_await job::StaffSearchAlertDialog::pick(this, store);
            if (self && chosen && self->m_searchField == field)
                self->chooseStaff(*chosen);
        } else if (field == QLatin1String("terminal")) {
            const std::optional<TerminalModel> chosen = co_await TerminalSearchAlertDialog::pick(this, store);
            if (self && chosen && self->m_searchField == field)
                self->chooseTerminal(*chosen);
        }
    } catch (const std::exception &error) {
        handleError(error);
    }
    // Also reached after a caught exception, so a failed picker does not block the next one.
    if (self)
        self->m_picking = false;
}

CartPauseListDatagridScreen *PauseCartListingScreen::body() const
{
    return m_body;
}

} // namespace pos
