/*
 * Fetches one party's record by id and builds the contact block from it once the answer has come.
 * A subclass hands PartyCard two functions, one that starts the request and one that turns the
 * JSON into PartyCardLines; load() awaits the first, and showLines() stores the result and creates
 * the widgets. Until then m_lines is empty, and a click does nothing. The staff card also keeps
 * the parsed record in a shared slot, filled by its reader before the lines are shown. The
 * terminal card has its own, simpler load and takes no clicks.
 */
#include "widget/party_cards/party_cards.h"

#include "platform/platform_helpers.h"
#include "util/api/business_api.h"
#include "util/api/customer_api.h"
#include "util/api/terminal_api.h"
#include "util/person_name.h"
#include "widget/controls/fixed_size_network_image.h"
#include "widget/controls/line_icons.h"
#include "widget/network_image.h"
#include "widget/tiles/elided_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>

#include "model/json.h"
#include "util/logging.h"

Q_LOGGING_CATEGORY(lcPartyCards, "pos.party.cards")

namespace pos {

namespace {

QLabel *partyGreyLine(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: #757575;"));
    return label;
}

} // namespace

// Maps a customer to display lines. Missing optional values become empty strings, which
// showLines() leaves out for the contact lines, while an empty address is dropped here already.
PartyCardLines customerCardLines(const CustomerModel &customer)
{
    PartyCardLines lines;
    lines.image = customer.image.value_or(QString());
    // Customers alone fall back to the person icon; suppliers and staff keep the default false and
    // get the placeholder picture.
    lines.personIcon = true;
    lines.name = personName(customer.name, customer.firstName, customer.lastName);
    if (!customer.address.isEmpty())
        lines.details.append(customer.address);
    lines.email = customer.email;
    lines.phone = customer.phone;
    return lines;
}

PartyCardLines supplierCardLines(const SupplierModel &supplier)
{
    PartyCardLines lines;
    lines.image = supplier.image.value_or(QString());
    lines.name = supplier.name;
    // The number has to be both present and non-empty, else the card would show a bare "TRN: "
    // with nothing after it.
    if (supplier.taxRegistrationNumber && !supplier.taxRegistrationNumber->isEmpty())
        lines.details.append(QStringLiteral("TRN: ") + *supplier.taxRegistrationNumber);
    lines.email = supplier.email;
    lines.phone = supplier.phone;
    return lines;
}

PartyCardLines staffCardLines(const StaffModel &staff)
{
    PartyCardLines lines;
    lines.image = staff.image.value_or(QString());
    lines.name = personName(staff.name, staff.firstName, staff.lastName);
    // An empty role adds no line; a role such as "manager" is shown as "MANAGER".
    if (!staff.role.isEmpty())
        lines.details.append(staff.role.toUpper());
    lines.email = staff.email;
    lines.phone = staff.phone.value_or(QString());
    return lines;
}

PartyCard::PartyCard(Fetch fetch, Read read, QWidget *parent)
    : QWidget(parent)
{
    setToolTip(QStringLiteral("View dashboard"));
    setCursor(Qt::PointingHandCursor);
    // Loading starts inside the constructor, since a QCoro task runs as soon as it is called. The
    // returned task is dropped, and the coroutine carries on without it.
    load(std::move(fetch), std::move(read));
}

// Both functions are taken by value, so they live in the coroutine's frame. References would
// dangle after the first suspension, when the constructor's arguments are gone.
QCoro::Task<void> PartyCard::load(Fetch fetch, Read read)
{
    // The card may be deleted while the request runs. This guard turns null then, and it is tested
    // before the first use of the card after the await.
    QPointer<PartyCard> self(this);
    try {
        const ApiResponse response = co_await fetch();
        if (!self || !response.isSuccess())
            co_return;
        // The record is read in full before a widget is made, so a reader that throws leaves no
        // half-built card behind.
        showLines(read(response.data));
    } catch (const std::exception &error) {
        // An unreadable record leaves the card empty, as a failed fetch does.
        if (self)
            posDebug(lcPartyCards).noquote() << "A party card's record could not be read:" << error.what();
    }
}

// Builds the card's content and must run once per card: it installs the widget's layout, and a
// widget takes only one. Setting m_lines is also what makes the card respond to clicks.
void PartyCard::showLines(const PartyCardLines &lines)
{
    m_lines = lines;
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    auto *avatar = new NetworkImage(this);
    avatar->setObjectName(QStringLiteral("avatar"));
    avatar->setImageSize(QSize(48, 48));
    avatar->setCircular(true);
    if (!lines.personIcon)
        avatar->setErrorPixmap(FixedSizeNetworkImage::placeholderPicture());
    else
        avatar->setErrorPixmap(lineIcon(LineIcon::person, QColor(0x75, 0x75, 0x75)).pixmap(32, 32));
    // The fallback picture is set above, before the address is handed over, so it is already in
    // place when loading begins.
    avatar->setAddress(lines.image);
    row->addWidget(avatar, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    // One line, cut with an ellipsis; the card's own tooltip stays over it.
    auto *name = new ElidedLabel(lines.name, 1, this);
    name->setObjectName(QStringLiteral("partyName"));
    // With its own tooltip cleared, the label lets the tooltip event pass to the card, so "View
    // dashboard" shows over the name as well.
    name->setToolTip(QString());
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    column->addWidget(name);
    for (const QString &detail : lines.details) {
        QLabel *line = partyGreyLine(detail, this);
        line->setObjectName(QStringLiteral("partyDetail"));
        column->addWidget(line);
    }
    // The contact lines, each after its icon.
    const QList<std::pair<LineIcon, QString>> contacts = {{LineIcon::mail, lines.email},
                                                          {LineIcon::phone, lines.phone}};
    // Contact values share the object name "partyDetail" with the plain lines. A customer with an
    // address and a phone but no e-mail gives two such labels, and a single icon, "phoneIcon".
    for (const auto &[kind, value] : contacts) {
        if (value.isEmpty())
            continue;
        auto *contact = new QHBoxLayout;
        contact->setSpacing(6);
        auto *icon = new QLabel(this);
        icon->setObjectName(kind == LineIcon::mail ? QStringLiteral("mailIcon") : QStringLiteral("phoneIcon"));
        icon->setPixmap(lineIcon(kind, QColor(0x75, 0x75, 0x75)).pixmap(14, 14));
        contact->addWidget(icon);
        QLabel *line = partyGreyLine(value, this);
        line->setObjectName(QStringLiteral("partyDetail"));
        contact->addWidget(line, 1);
        column->addLayout(contact);
    }
    row->addLayout(column, 1);
}

// Only a left-button release on a card with a record counts as a tap. A card still waiting, or one
// whose fetch failed, has no m_lines and stays silent.
void PartyCard::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !m_lines)
        return;
    posDebug(lcPartyCards).noquote() << "Opening the dashboard of" << m_lines->name;
    emit dashboardRequested();
}

CustomerCardComponent::CustomerCardComponent(QString customerId, StoreModel, QWidget *parent)
    : PartyCard([customerId] { return api::getCustomerByID(customerId); },
                [](const JsonValue &data) { return customerCardLines(CustomerModel::fromJson(data.get())); }, parent)
{
    setObjectName(QStringLiteral("customerCard"));
}

SupplierCardComponent::SupplierCardComponent(QString supplierId, StoreModel, QWidget *parent)
    : PartyCard([supplierId] { return api::getSupplierByID(supplierId); },
                [](const JsonValue &data) { return supplierCardLines(SupplierModel::fromJson(data.get())); }, parent)
{
    setObjectName(QStringLiteral("supplierCard"));
}

// Makes the shared slot first and delegates, because the reader passed to the base class and the
// m_staff member must refer to the same object.
StaffCardComponent::StaffCardComponent(QString staffId, StoreModel store, QWidget *parent)
    : StaffCardComponent(std::move(staffId), std::move(store), std::make_shared<std::optional<StaffModel>>(), parent)
{
}

StaffCardComponent::StaffCardComponent(QString staffId, StoreModel store,
                                       std::shared_ptr<std::optional<StaffModel>> staff, QWidget *parent)
    : PartyCard([staffId] { return api::getStaffByID(staffId); },
                [staff](const JsonValue &data) {
                    *staff = StaffModel::fromJson(data.get());
                    return staffCardLines(**staff);
                },
                parent)
    , m_staff(std::move(staff))
    , m_store(std::move(store))
{
    setObjectName(QStringLiteral("staffCard"));
}

TerminalCardComponent::TerminalCardComponent(QString terminalId, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("terminalCard"));
    load(std::move(terminalId));
}

QCoro::Task<void> TerminalCardComponent::load(QString terminalId)
{
    QPointer<TerminalCardComponent> self(this);
    try {
        const ApiResponse response = co_await api::getTerminalByID(terminalId);
        if (!self || !response.isSuccess())
            co_return;
        // Only the parsing and the name's assignment touch the card inside the try block; the
        // widgets are made after it, so a failed read leaves the box empty.
        m_name = TerminalModel::fromJson(response.data.get()).name;
    } catch (const std::exception &error) {
        if (self)
            posDebug(lcPartyCards).noquote() << "The terminal card's record could not be read:" << error.what();
        co_return;
    }
    auto *row = new QHBoxLayout(this);
    // The stretch comes first and pushes the text and the icon to the right edge.
    row->addStretch(1);
    auto *column = new QVBoxLayout;
    auto *name = new QLabel(m_name, this);
    name->setObjectName(QStringLiteral("terminalName"));
    name->setAlignment(Qt::AlignRight);
    column->addWidget(name);
    QLabel *subtitle = partyGreyLine(QStringLiteral("Point of Sales"), this);
    subtitle->setAlignment(Qt::AlignRight);
    column->addWidget(subtitle);
    row->addLayout(column);
    auto *icon = new QLabel(this);
    icon->setPixmap(lineIcon(LineIcon::pointOfSale, QColor(0x42, 0x42, 0x42)).pixmap(24, 24));
    row->addWidget(icon);
}

} // namespace pos
