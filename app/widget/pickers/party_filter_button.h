#pragma once

// One party filter of a report header: a text button that opens the store's customer, staff or terminal picker,
// and once a record is picked a chip with its name (customer and staff with their picture) whose delete mark takes
// the filter off. A picker closed without a choice changes nothing.

#include "model/customer.h"
#include "model/staff.h"
#include "model/store.h"
#include "model/terminal.h"

#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <optional>

class QLabel;
class QPushButton;
class QStackedLayout;
class QToolButton;

namespace pos {

enum class PartyFilterKind { customer, staff, terminal };

class PartyFilterButton : public QWidget
{
    Q_OBJECT
public:
    PartyFilterButton(PartyFilterKind kind, QString buttonText, StoreModel store, QWidget *parent = nullptr);

    PartyFilterKind kind() const { return m_kind; }
    const std::optional<CustomerModel> &customer() const { return m_customer; }
    const std::optional<StaffModel> &staff() const { return m_staff; }
    const std::optional<TerminalModel> &terminal() const { return m_terminal; }
    // The picked record's id, "" without one.
    QString pickedId() const;
    bool isSet() const;

    QPushButton *button() const { return m_button; }
    QLabel *chipName() const { return m_chipName; }
    QToolButton *chipDelete() const { return m_chipDelete; }

    void setCustomer(const CustomerModel &customer);
    void setStaff(const StaffModel &staff);
    void setTerminal(const TerminalModel &terminal);
    // Takes the filter off (nothing is told when none was set).
    void clear();
    // Clears without telling (a change of the header that unsets its filters itself).
    void clearQuietly();
    // The button: opens the picker of the kind; a failure to open is a toast.
    QCoro::Task<void> pick();

signals:
    void changed();

private:
    void showChip(const QString &name, const std::optional<QString> &image);
    void showButton();

    PartyFilterKind m_kind;
    StoreModel m_store;
    std::optional<CustomerModel> m_customer;
    std::optional<StaffModel> m_staff;
    std::optional<TerminalModel> m_terminal;
    QStackedLayout *m_stack = nullptr;
    QPushButton *m_button = nullptr;
    QWidget *m_chip = nullptr;
    QWidget *m_avatar = nullptr;
    QLabel *m_chipName = nullptr;
    QToolButton *m_chipDelete = nullptr;
};

} // namespace pos
