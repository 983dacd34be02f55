#pragma once

// The left column of the sales return screen: "Invoice No" of the returned sale over the tabs "Return" (its sold
// lines; a tap takes one unit back, asking the reason and the serial numbers where needed) and "Exchange" (the
// store's products, picked as lines handed out in exchange). Exchange opens only for a sale that owes nothing and
// once a return line is in the cart.

#include "model/cart.h"
#include "model/product_batch_model.h"
#include "model/store.h"
#include "route/screen_context.h"
#include "util/enum/enums.h"
#include "util/value_stream.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QStackedWidget;
class QTabBar;
class QVBoxLayout;

namespace pos {

class CartBloc;
class ReturnProductListingItemTile;

class SalesReturnProductListingSction : public QWidget
{
    Q_OBJECT
public:
    // `screenVisible` says whether the screen shows; `context` must hold the cart owner.
    SalesReturnProductListingSction(CartType cartType, StoreModel store, std::function<bool()> screenVisible,
                                    const ScreenContext &context, QWidget *parent = nullptr);

    QTabBar *tabs() const { return m_tabs; }
    QLabel *title() const { return m_title; }
    QList<ReturnProductListingItemTile *> soldLineTiles() const;
    // The Exchange tab's listing (or its busy page while the sales module gives none).
    QWidget *exchangeListing() const { return m_exchange; }
    // Scanned codes reach the Exchange tab's listing only while the screen shows, that tab is open and no dialog of
    // the screen's own is over it.
    bool scanEnabled() const;

    // A tap on a sold line.
    void tapSoldLine(const SaleModel &sold);
    // The listing's preparation of a picked product: an exchange line on the batch, or none without a batch.
    QCoro::Task<std::optional<CartItemModel>> _onPrepareExchangeCartItem(CartItemModel line,
                                                                         std::optional<ProductBatchModel> batch);

private:
    void showCart(const CartModel &cart);
    void onTabChanged(int index);
    // A dialog of the screen is open until it finishes.
    void holdScansWhileOpen(QWidget *dialog);

    CartType m_cartType;
    StoreModel m_store;
    std::function<bool()> m_screenVisible;
    CartBloc &m_cartBloc;
    QLabel *m_title = nullptr;
    QTabBar *m_tabs = nullptr;
    QStackedWidget *m_pages = nullptr;
    QStackedWidget *m_returnPages = nullptr;
    QWidget *m_soldLines = nullptr;
    QVBoxLayout *m_soldLinesLayout = nullptr;
    QWidget *m_exchange = nullptr;
    int m_dialogsOpen = 0;
    StreamSubscription m_subscription;
};

} // namespace pos
