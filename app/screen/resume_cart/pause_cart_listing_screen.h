#pragma once

// The store's paused carts: a title bar with the party filter (search field and chosen party) and the cart-type
// filter, and below it the list body for the current filters. Any change of the filters reloads the list from its
// first page. The customer mode lists every paused cart but supplier purchases; the supplier mode only those.

#include "model/customer.h"
#include "model/staff.h"
#include "model/store.h"
#include "model/supplier.h"
#include "model/terminal.h"
#include "screen/resume_cart/resume_cart.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <optional>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace pos {

class CartPauseListDatagridScreen;

class PauseCartListingScreen : public QWidget
{
    Q_OBJECT

public:
    PauseCartListingScreen(bool isCustomer, StoreModel store, ResumeCartServices services, QWidget *parent = nullptr);

    bool isCustomer() const { return m_isCustomer; }
    QString searchField() const { return m_searchField; }
    QString query() const { return m_query; }
    int typeIndex() const { return m_typeIndex; }
    // The name of the chosen party; empty when none is chosen.
    QString chosenPartyName() const;
    CartPauseListDatagridScreen *body() const;
    QComboBox *searchFieldControl() const { return m_searchFieldBox; }
    QComboBox *cartTypeControl() const { return m_typeBox; }
    // The "Select ..." button; hidden while a party is chosen.
    QPushButton *partyButton() const { return m_partyButton; }

    // Rebuilds the list body, which reloads the list from page 0.
    void refresh();

    // What the party picker's choice does (also for tests that bypass the picker).
    void chooseCustomer(const CustomerModel &customer);
    void chooseSupplier(const SupplierModel &supplier);
    void chooseStaff(const StaffModel &staff);
    void chooseTerminal(const TerminalModel &terminal);
    // Deleting the chip: the query is emptied and the party forgotten.
    void clearParty();

private:
    void setSearchField(const QString &searchField);
    void setTypeIndex(int typeIndex);
    QCoro::Task<void> pickParty();
    void showPartyChooser();
    void forgetParties();

    bool m_isCustomer;
    StoreModel m_store;
    ResumeCartServices m_services;
    QString m_searchField;
    QString m_query;
    int m_typeIndex;
    std::optional<CustomerModel> m_customer;
    std::optional<SupplierModel> m_supplier;
    std::optional<StaffModel> m_staff;
    std::optional<TerminalModel> m_terminal;
    bool m_picking = false;

    QPushButton *m_partyButton = nullptr;
    QWidget *m_chip = nullptr;
    QHBoxLayout *m_partyBox = nullptr;
    QComboBox *m_searchFieldBox = nullptr;
    QComboBox *m_typeBox = nullptr;
    QVBoxLayout *m_column = nullptr;
    QPointer<CartPauseListDatagridScreen> m_body;
};

} // namespace pos
