#pragma once

// The Cart tab of the buying screens: the lines of the flow's cart at cost before tax, with plus, minus, the
// quantity counter, removal, the batch editor behind a line and the chips of a serial-numbered line's numbers.
// Every change goes through the cart owner; the view redraws from each published cart and keeps no copy.

#include "custom_alert_dialog/custom_alert_dialog.h"
#include "model/cart.h"
#include "model/staff.h"
#include "model/store.h"
#include "model/terminal.h"
#include "route/screen_context.h"
#include "util/value_stream.h"
#include "widget/purchase/purchase_flow.h"
#include "widget/tiles/cart_item_counter_text_field_widget.h"
#include "widget/tiles/cart_item_tile.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QStackedWidget;
class QVBoxLayout;

namespace pos {

class CartBloc;
class ProductConditionChoices;

class PurchaseCartView : public QWidget
{
    Q_OBJECT
public:
    // `changeVisibility` is the screen's: the batch editor turns the screen's scans off while it is open.
    PurchaseCartView(const PurchaseFlow &flow, StoreModel store, StaffModel staff, TerminalModel terminal,
                     std::function<void(bool)> changeVisibility, const ScreenContext &context,
                     QWidget *parent = nullptr);

    const PurchaseFlow &flow() const { return m_flow; }

    // The line as the cart operations are given it: the same line, of `quantity`, a sale line.
    static CartItemModel lineCopy(const CartItemModel &line, double quantity);
    // The line with the first occurrence of `serial` taken out of its numbers (and its position from the selected
    // positions when they pair up), of as many units as numbers are left.
    static CartItemModel withoutSerial(const CartItemModel &line, const QString &serial);

    void increment(const CartItemModel &line);
    void decrement(const CartItemModel &line);
    void askToRemove(const CartItemModel &line);
    // Deleting one chip: the line's numbers less that one, the quantity their count; the last chip removes the line.
    void deleteSerial(const CartItemModel &line, const QString &serial);
    // Edit, a chip or the plus beside the chips: the batch editor, with the screen's scans off while it is open.
    QCoro::Task<void> edit(CartItemModel line);
    CustomAlertDialog *removeDialog() const { return m_removeDialog; }

private:
    // A line's tile and the line it was drawn from.
    struct ShownTile
    {
        CartItemModel line;
        QPointer<CartItemTile> tile;
        QPointer<CartItemCounterTextFieldWidget> quantity;
    };

    void showCart(const CartModel &cart);
    // Whether the card of `from` shows `to` by being redrawn, rather than replaced.
    static bool redrawsInPlace(const CartItemModel &from, const CartItemModel &to);
    // The line the card of `key` shows now.
    std::optional<CartItemModel> shownLine(const QString &key) const;
    CartItemTile *makeTile(const QString &key, const CartItemModel &line, CartItemCounterTextFieldWidget *&quantity);
    QWidget *_getSnList(const QString &key, const CartItemModel &line);

    const PurchaseFlow &m_flow;
    StoreModel m_store;
    StaffModel m_staff;
    TerminalModel m_terminal;
    std::function<void(bool)> m_changeVisibility;
    const ScreenContext *m_context = nullptr;
    CartBloc &m_cartBloc;
    QStackedWidget *m_pages = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_lines = nullptr;
    ProductConditionChoices *m_conditionNames = nullptr;
    QHash<QString, ShownTile> m_tiles;
    QPointer<CustomAlertDialog> m_removeDialog;
    StreamSubscription m_subscription;
};

} // namespace pos
