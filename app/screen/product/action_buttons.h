#pragma once

// The "actions" cell of a product row: the batch explorer ("View/Edit") and the stock repair ("Troubleshoot") for
// products that track stock, and, in the administration panel only (no terminal), editing and deleting.

#include "model/product/product_model.h"
#include "model/staff.h"
#include "model/store.h"
#include "model/terminal.h"
#include "route/screen_context.h"

#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <optional>

class QPushButton;
class QToolButton;

namespace pos {

class CustomAlertDialog;

class ActionButtons : public QWidget
{
    Q_OBJECT
public:
    ActionButtons(ProductModel product, StoreModel store, std::optional<TerminalModel> terminal,
                  std::function<void()> refresh, QString searchText, std::optional<StaffModel> staff,
                  const ScreenContext &services, QWidget *parent = nullptr);

    // The explorer's first search: the search text in capitals when it is one of the store's own codes (it starts
    // with the store's barcode suffix, in any case), else empty.
    static QString initialSearchText(const QString &searchText, const StoreModel &store);

    // Null where the row does not offer it.
    QPushButton *viewEditButton() const { return m_viewEdit; }
    QToolButton *troubleshootButton() const { return m_troubleshoot; }
    QToolButton *updateButton() const { return m_update; }
    QToolButton *deleteButton() const { return m_delete; }
    // The open confirmation, if any.
    CustomAlertDialog *dialog() const;
    bool isDeleting() const { return m_deleting; }

    void viewEdit();
    void confirmTroubleshoot();
    QCoro::Task<void> update();
    void confirmDelete();

private:
    // The confirmation of an action: "Cancel" and the action's button, which runs `action`.
    void openConfirmation(const QString &title, const QString &message, const QString &actionLabel, const QIcon &icon,
                          const QColor &colour, void (ActionButtons::*action)());
    void startFixStock();
    void startDelete();
    QCoro::Task<void> fixStock();
    QCoro::Task<void> deleteProduct();

    ProductModel m_product;
    StoreModel m_store;
    std::optional<TerminalModel> m_terminal;
    std::function<void()> m_refresh;
    QString m_searchText;
    std::optional<StaffModel> m_staff;
    const ScreenContext *m_services = nullptr;
    QPushButton *m_viewEdit = nullptr;
    QToolButton *m_troubleshoot = nullptr;
    QToolButton *m_update = nullptr;
    QToolButton *m_delete = nullptr;
    QPointer<CustomAlertDialog> m_dialog;
    bool m_deleting = false;
};

} // namespace pos
