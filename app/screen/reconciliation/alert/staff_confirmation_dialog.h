#pragma once

// The frame the staff-confirmed stock-take dialogs share: "Notes : " with the dialog's subtitle and a close icon,
// the content (80% of the window, scrolling) or a progress indicator while a request runs, the staff drop-down of
// the store's staff, the PIN field, and the two buttons at the foot. The close icon runs the done operation and
// closes; "Cancel" only closes. The PIN lives only in its field and goes only into the one request body; it is
// wiped when the dialog closes.

#include "model/store.h"

#include <QColor>
#include <QDialog>
#include <QString>

#include <QCoroTask>

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace pos {

class StaffConfirmationDialog : public QDialog
{
    Q_OBJECT
public:
    StaffConfirmationDialog(StoreModel store, const QString &subtitle, std::function<void()> done,
                            QWidget *parent = nullptr);
    ~StaffConfirmationDialog() override;

    // The staff drop-down ("Please Wait ..." until the list arrives, empty on a failure) and the PIN field.
    QComboBox *_selectStaff() const { return m_staff; }
    QLineEdit *_buildPassword() const { return m_pin; }
    QToolButton *closeIcon() const { return m_closeIcon; }
    QString selectedStaffId() const;
    QString pin() const;
    bool isBusy() const { return m_busy; }
    // Whether the staff list has arrived.
    bool staffLoaded() const { return m_staffLoaded; }

protected:
    // Where the dialog's own rows go: above the staff row, and between it and the buttons.
    QVBoxLayout *top() const { return m_top; }
    QVBoxLayout *body() const { return m_body; }
    // A button of the foot row, filling its half, 50 high: neutral or in the primary colour.
    QPushButton *_buildCalcButton(const QString &label, std::function<void()> onPress, bool primary);
    void setBusy(bool busy);
    // "Please select a staff !" and "Please provide staff password !", in that order; true when both are given.
    bool checkStaffAndPin() const;
    // Runs the done operation.
    void runDone() const;
    void done(int result) override;

private:
    QCoro::Task<void> loadStaff();

    StoreModel m_store;
    std::function<void()> m_done;
    QStackedWidget *m_pages = nullptr;
    QVBoxLayout *m_top = nullptr;
    QVBoxLayout *m_body = nullptr;
    QComboBox *m_staff = nullptr;
    QLineEdit *m_pin = nullptr;
    QToolButton *m_closeIcon = nullptr;
    QWidget *m_buttons = nullptr;
    bool m_busy = false;
    bool m_staffLoaded = false;
};

// A yes-or-no question over `parent` (a tap outside does not close it), in blue with the move-to-inbox icon:
// "Cancel" and "Yes". True for "Yes".
QCoro::Task<bool> askReconciliationQuestion(QWidget *parent, const QString &title, const QString &message,
                                            const QString &objectName);

// A quantity as the corrections take it: a whole number of at least 1. The message to show when it is not one;
// empty when it is.
QString quantityRefusal(const QString &text, int &quantity);

} // namespace pos
