/*
 * Shows one of two faces in a stacked layout: a text button while no record is picked, and a chip
 * with the record's name once there is one. A click on the button runs pick(), which waits for the
 * picker of the button's kind and hands the result to the matching setter; the setter stores the
 * record, shows the chip and emits changed(). The chip's delete mark goes through clear() back to
 * the button. Listeners read the stored record or pickedId() when changed() arrives, so state is
 * updated before the signal.
 */
#include "widget/pickers/party_filter_button.h"

#include "platform/platform_helpers.h"
#include "util/person_name.h"
#include "util/toast.h"
#include "widget/network_image.h"
#include "widget/pickers/search_alert_dialogs.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QToolButton>

namespace pos {

PartyFilterButton::PartyFilterButton(PartyFilterKind kind, QString buttonText, StoreModel store, QWidget *parent)
    : QWidget(parent)
    , m_kind(kind)
    , m_store(std::move(store))
{
    // Indexed by the enum's value, so the order must follow PartyFilterKind: staff is 1 and gives
    // "staffFilter". A new kind needs an entry here and a case in pickedId() and pick().
    const char *names[] = {"customerFilter", "staffFilter", "terminalFilter"};
    setObjectName(QString::fromLatin1(names[int(kind)]));
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_button = new QPushButton(buttonText, this);
    m_button->setObjectName(QStringLiteral("partyFilterButton"));
    m_button->setFlat(true);
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-weight: bold; padding: 6px 10px; }")
                                .arg(getPrimaryColor().name()));
    m_stack->addWidget(m_button);

    m_chip = new QFrame(this);
    m_chip->setObjectName(QStringLiteral("partyFilterChip"));
    m_chip->setStyleSheet(QStringLiteral("QFrame#partyFilterChip { background: #E8EAF6; border: 1px solid #C5CAE9; "
                                         "border-radius: 14px; }"));
    auto *row = new QHBoxLayout(m_chip);
    row->setContentsMargins(6, 2, 4, 2);
    row->setSpacing(6);
    m_chipName = new QLabel(m_chip);
    m_chipName->setObjectName(QStringLiteral("partyFilterName"));
    row->addWidget(m_chipName);
    m_chipDelete = new QToolButton(m_chip);
    m_chipDelete->setObjectName(QStringLiteral("partyFilterDelete"));
    m_chipDelete->setText(QStringLiteral("\u2715"));
    m_chipDelete->setToolTip(QStringLiteral("Delete"));
    m_chipDelete->setAutoRaise(true);
    row->addWidget(m_chipDelete);
    // The chip sits in a holder that becomes the second page of the stack. showButton() and
    // showChip() select pages by number, so the button must be added first (0) and this holder
    // second (1).
    auto *chipHolder = new QWidget(this);
    auto *chipRow = new QHBoxLayout(chipHolder);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->addWidget(m_chip);
    m_stack->addWidget(chipHolder);

    connect(m_button, &QPushButton::clicked, this, [this] { pick(); });
    connect(m_chipDelete, &QToolButton::clicked, this, [this] { clear(); });
    showButton();
}

// Reads just the record of this filter's own kind, while isSet() looks at all three. The setters
// do not check the kind, so callers must use the one that matches it.
QString PartyFilterButton::pickedId() const
{
    switch (m_kind) {
    case PartyFilterKind::customer:
        return m_customer ? m_customer->id : QString();
    case PartyFilterKind::staff:
        return m_staff ? m_staff->id : QString();
    case PartyFilterKind::terminal:
        return m_terminal ? m_terminal->id : QString();
    }
    return QString();
}

bool PartyFilterButton::isSet() const
{
    return m_customer || m_staff || m_terminal;
}

void PartyFilterButton::showChip(const QString &name, const std::optional<QString> &image)
{
    // A picture from an earlier pick goes first; otherwise a second pick would put two pictures in
    // the chip. The pointer is reset because the next record may have no picture.
    delete m_avatar;
    m_avatar = nullptr;
    if (image && !image->isEmpty()) {
        auto *avatar = new NetworkImage(*image, QSize(22, 22), m_chip);
        avatar->setObjectName(QStringLiteral("partyFilterAvatar"));
        avatar->setCircular(true);
        avatar->setFixedSize(22, 22);
        static_cast<QHBoxLayout *>(m_chip->layout())->insertWidget(0, avatar);
        m_avatar = avatar;
    }
    m_chipName->setText(name);
    m_stack->setCurrentIndex(1);
}

void PartyFilterButton::showButton()
{
    m_stack->setCurrentIndex(0);
}

void PartyFilterButton::setCustomer(const CustomerModel &customer)
{
    // Stored before changed() is emitted, so that a listener asking for pickedId() gets the new
    // id. The signal is sent even when the same record is picked again.
    m_customer = customer;
    showChip(personName(customer.name, customer.firstName, customer.lastName), customer.image);
    emit changed();
}

void PartyFilterButton::setStaff(const StaffModel &staff)
{
    m_staff = staff;
    showChip(staff.name, staff.image);
    emit changed();
}

void PartyFilterButton::setTerminal(const TerminalModel &terminal)
{
    m_terminal = terminal;
    showChip(terminal.name, std::nullopt);
    emit changed();
}

void PartyFilterButton::clearQuietly()
{
    m_customer.reset();
    m_staff.reset();
    m_terminal.reset();
    showButton();
}

void PartyFilterButton::clear()
{
    // Must be read before clearQuietly() resets the records, after which isSet() is false in every
    // case.
    const bool was = isSet();
    clearQuietly();
    if (was)
        emit changed();
}

QCoro::Task<void> PartyFilterButton::pick()
{
    // The button may be destroyed while the picker is open. The guard tells this after the wait,
    // and the store is copied into the coroutine so that it does not depend on the button's
    // member.
    QPointer<PartyFilterButton> self(this);
    const StoreModel store = m_store;
    try {
        switch (m_kind) {
        case PartyFilterKind::customer: {
            // This is the picker of namespace pos, not the one of the same name in pos::job. An
            // empty result means it closed without a choice, and the filter then stays as it was.
            const std::optional<CustomerModel> customer = co_await CustomerSearchAlertDialog::pick(this, store);
            if (self && customer)
                self->setCustomer(*customer);
            break;
        }
        case PartyFilterKind::staff: {
            const std::optional<StaffModel> staff = co_await StaffSearchAlertDialog::pick(this, store);
            if (self && staff)
                self->setStaff(*staff);
            break;
        }
        case PartyFilterKind::terminal: {
            const std::optional<TerminalModel> terminal = co_await TerminalSearchAlertDialog::pick(this, store);
            if (self && terminal)
                self->setTerminal(*terminal);
            break;
        }
        }
    } catch (const std::exception &error) {
        // Reached possibly after the button is gone, so nothing here may use its members.
        toast(errorMessage(error));
    }
}

} // namespace pos
