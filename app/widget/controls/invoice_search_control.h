#pragma once

// The search of the invoice lists' headers: the "Search by" drop-down and, by its key, the "Invoice No." box or a
// button that picks a customer, supplier, staff member or terminal of the store, shown once picked as a chip with a
// delete mark. The query is the typed number or the picked record's id; every change of it is told.

#include "model/customer.h"
#include "model/staff.h"
#include "model/store.h"
#include "model/supplier.h"
#include "model/terminal.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedLayout;

namespace pos {

class DropDownWidget;
class NetworkImage;

// The texts a header gives the control: the drop-down's label and the number box's placeholder (empty: none).
struct InvoiceSearchTexts
{
    QString fieldLabel = QStringLiteral("Search by");
    QString numberPlaceholder = QStringLiteral("Invoice No.");
};

class InvoiceSearchControl : public QWidget
{
public:
    // `fields`: each entry's label and key ("number" or "returnNumber", typed; "customer", "supplier", "staff" or
    // "terminal", picked), in order; the first is chosen.
    InvoiceSearchControl(QList<QPair<QString, QString>> fields, StoreModel store, QWidget *parent = nullptr);
    InvoiceSearchControl(QList<QPair<QString, QString>> fields, StoreModel store, const InvoiceSearchTexts &texts,
                         QWidget *parent = nullptr);

    const QString &searchField() const { return m_field; }
    const QString &query() const { return m_query; }
    // The "Search by" drop-down, for the header to place (the control owns it).
    DropDownWidget *fieldDropDown() const { return m_fieldDropDown; }
    QComboBox *fieldBox() const { return m_fieldBox; }
    QLineEdit *numberField() const { return m_numberField; }
    QPushButton *pickButton() const { return m_pickButton; }
    QLabel *chipLabel() const { return m_chipLabel; }
    QPushButton *chipDelete() const { return m_chipDelete; }
    // What shows now: the number box, the pick button or the chip.
    QWidget *shownControl() const;

    // As the controls do them. Choosing a key empties the query and forgets the pick.
    void chooseSearchField(const QString &field);
    void pickCustomer(const CustomerModel &customer);
    void pickSupplier(const SupplierModel &supplier);
    void pickStaff(const StaffModel &staff);
    void pickTerminal(const TerminalModel &terminal);
    void clearPick();

    // Runs at every change of the key or the query.
    void setOnChanged(std::function<void()> onChanged) { m_onChanged = std::move(onChanged); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void changed();
    void showSearchControl();
    void picked(const QString &id, const QString &name, const QString &image);
    QCoro::Task<void> openPicker();

    StoreModel m_store;
    QString m_field;
    QString m_query;
    QString m_pickedName;
    QString m_pickedImage;
    QStackedLayout *m_stack = nullptr;
    QLineEdit *m_numberField = nullptr;
    QPushButton *m_pickButton = nullptr;
    QWidget *m_chip = nullptr;
    QLabel *m_chipLabel = nullptr;
    NetworkImage *m_chipAvatar = nullptr;
    QPushButton *m_chipDelete = nullptr;
    QComboBox *m_fieldBox = nullptr;
    DropDownWidget *m_fieldDropDown = nullptr;
    std::function<void()> m_onChanged;
};

} // namespace pos
