#pragma once

// The block switch of a customer's or supplier's edit screen and its dialog. The backend toggles the party's
// `blacklisted` flag on each request, so the dialog reads the party again first and sends nothing when the record
// already differs from what the switch shows.

#include "model/customer.h"
#include "model/staff.h"
#include "model/supplier.h"
#include "model/terminal.h"
#include "route/screen_context.h"

#include <QDialog>
#include <QFrame>

#include <QCoroTask>

#include <optional>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace pos {

class BusySpinner;

// The party the switch and the dialog act on: the customer when one is given, else the supplier.
struct BlackListParty
{
    std::optional<CustomerModel> customer;
    std::optional<SupplierModel> supplier;

    bool isEmpty() const { return !customer && !supplier; }
    bool blacklisted() const;
    QString id() const;
    QString name() const;
};

// The note dialog: "Block User" / "Unblock User" with "Leave a note.", "Cancel" and the submit button, on a panel
// over the dimmed window; a press outside the panel closes it like "Cancel". While its request runs nothing closes
// it, so the outcome of a request the backend may already have applied is never dropped.
class Alert : public QDialog
{
    Q_OBJECT
public:
    Alert(bool value, QString title, QString submitText, BlackListParty party, std::optional<StaffModel> staff,
          std::optional<TerminalModel> terminal, const ScreenContext &services, QWidget *screen, QWidget *parent);

    QPlainTextEdit *note() const { return m_note; }
    QPushButton *submitButton() const { return m_submit; }
    QPushButton *cancelButton() const { return m_cancel; }
    QFrame *panel() const { return m_panel; }
    bool isBusy() const { return m_busy; }
    QCoro::Task<void> submit();

    void reject() override;

signals:
    // The party as read again when it no longer matched the switch.
    void partyChanged(const pos::BlackListParty &party);

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void setBusy(bool busy);
    void placeOverWindow();

    BlackListParty m_party;
    std::optional<StaffModel> m_staff;
    std::optional<TerminalModel> m_terminal;
    const ScreenContext *m_services = nullptr;
    QPointer<QWidget> m_screen;
    QFrame *m_panel;
    QPlainTextEdit *m_note;
    QPushButton *m_submit;
    QPushButton *m_cancel;
    BusySpinner *m_spinner;
    QString m_submitText;
    bool m_busy = false;
};

// A switch row with a block icon: on and titled "Unblock User" while the party is blocked, "Block User" otherwise.
// Turning it leaves it as it is and opens the dialog. Nothing shows without a party.
class BlackListUserSwitchTile : public QFrame
{
    Q_OBJECT
public:
    // `screen` is the edit screen the tile sits on, closed with true after a change outside a terminal session.
    BlackListUserSwitchTile(std::optional<CustomerModel> customer, std::optional<SupplierModel> supplier,
                            std::optional<StaffModel> staff, std::optional<TerminalModel> terminal,
                            const ScreenContext &services, QWidget *screen, QWidget *parent = nullptr);

    QCheckBox *blockSwitch() const { return m_switch; }
    QLabel *title() const { return m_title; }
    // The open dialog; null when none.
    Alert *dialog() const { return m_dialog; }

private:
    void openDialog();
    // Title and switch from `m_party`.
    void showParty();

    BlackListParty m_party;
    std::optional<StaffModel> m_staff;
    std::optional<TerminalModel> m_terminal;
    const ScreenContext *m_services = nullptr;
    QPointer<QWidget> m_screen;
    QCheckBox *m_switch = nullptr;
    QLabel *m_title = nullptr;
    QPointer<Alert> m_dialog;
};

} // namespace pos
