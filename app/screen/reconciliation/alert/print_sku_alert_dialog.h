#pragma once

// Prints the label a stock-take line's SKU names on the label printer of a terminal the user picks: the store's
// terminals that are neither deleted nor blocked, followed live. A unit's SKU prints that unit's label, a batch's
// SKU the batch label; an SKU that cannot be read, or that names a unit the batch does not hold, prints nothing.

#include "model/store.h"
#include "model/terminal.h"
#include "route/screen_context.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace pos {

class DocumentSubscription;

class PrintSkuAlertDialog : public QDialog
{
    Q_OBJECT
public:
    // `closeParent`: "Cancel" closes the dialog beneath too.
    PrintSkuAlertDialog(StoreModel store, QString sku, bool closeParent, const ScreenContext &context,
                        QWidget *parent = nullptr);
    ~PrintSkuAlertDialog() override;

    QComboBox *_selectTerminal() const { return m_terminals; }
    QLabel *title() const { return m_title; }
    QPushButton *printButton() const { return m_print; }
    QPushButton *cancelButton() const { return m_cancel; }
    bool isPrinting() const { return m_printing; }
    // The terminals offered, in order.
    QList<TerminalModel> offeredTerminals() const { return m_offered; }
    QCoro::Task<void> _printSku();

private:
    void showTerminals(const QList<TerminalModel> &terminals);
    void setPrinting(bool printing);

    StoreModel m_store;
    QString m_sku;
    bool m_closeParent = false;
    const ScreenContext *m_context = nullptr;
    std::unique_ptr<DocumentSubscription> m_subscription;
    QList<TerminalModel> m_offered;
    std::optional<QString> m_chosenId;
    bool m_printing = false;
    QStackedWidget *m_pages = nullptr;
    QLabel *m_title = nullptr;
    QComboBox *m_terminals = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_print = nullptr;
};

} // namespace pos
