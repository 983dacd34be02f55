#pragma once

// The left column of the payment layout: what the cart comes to and what is still due or to hand back; for the two
// sales returns the settlement of the return instead. Redrawn from the flow's cart on every change.

#include "model/cart.h"
#include "model/store.h"
#include "route/screen_context.h"
#include "util/enum/enums.h"
#include "util/value_stream.h"

#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace pos {
class CartBloc;
}

namespace pos {

class CartTotalPriceUI : public QWidget
{
    Q_OBJECT
public:
    CartTotalPriceUI(CartType cartType, const ScreenContext &context, QWidget *parent);
    ~CartTotalPriceUI() override;

    // The rows as shown, caption then amount ("Net Total", "£30.00", ...); a line without amount stands alone.
    QStringList rows() const;

private:
    void showCart(const CartModel &cart);
    void addRow(const QString &caption, const QString &amount, const QColor &color, bool large);
    void addDivider();

    CartType m_cartType;
    CartBloc *m_cartBloc = nullptr;
    std::optional<StoreModel> m_store;
    QVBoxLayout *m_layout = nullptr;
    QStringList m_rows;
    StreamSubscription m_cartSubscription;
};

} // namespace pos
