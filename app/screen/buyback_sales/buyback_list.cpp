/*
 * Builds the buyback list page: a title bar whose button opens the customer buyback route, above a
 * grid of active buybacks. Store and customer are read from the session once, while the widget is
 * built, and handed to the grid, so showing another customer takes a new widget.
 */
#include "screen/buyback_sales/buyback_list.h"

#include "platform/platform_helpers.h"
#include "provider/authentication.h"
#include "route/app_router.h"
#include "route/route_paths.h"
#include "screen/buyback_sales/active_buyback_grid.h"
#include "widget/cart_action_buttons/cart_action_icons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace pos {

BuybackListForSaleBack::BuybackListForSaleBack(const ScreenContext &context, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("buybackListForSaleBack"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("buybackListBar"));
    // The selector names the bar because QLabel derives from QFrame: a bare QFrame rule would also
    // match the chip and draw the bottom border under it.
    bar->setStyleSheet(
        QStringLiteral("QFrame#buybackListBar { background: white; border-bottom: 1px solid #e0e0e0; }"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 8, 16, 8);
    auto *chip = new QLabel(QStringLiteral("Buyback"), bar);
    chip->setObjectName(QStringLiteral("buybackChip"));
    chip->setStyleSheet(
        QStringLiteral("QLabel { background: %1; color: white; font-weight: bold; border-radius: 12px; padding: 4px "
                       "14px; }")
            .arg(getPrimaryColor().name()));
    row->addWidget(chip);
    row->addStretch(1);
    m_create =
        new QPushButton(cartActionIcon(CartActionIcon::add, getPrimaryColor()), QStringLiteral("Create Buyback"), bar);
    m_create->setObjectName(QStringLiteral("createBuyback"));
    m_create->setFlat(true);
    m_create->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-weight: bold; padding: 6px 10px; }")
                                .arg(getPrimaryColor().name()));
    // The guarded pointer lets the button outlive the router; a click after the router is gone
    // does nothing.
    QPointer<AppRouter> router(context.router);
    connect(m_create, &QPushButton::clicked, this, [router] {
        if (router)
            router->openScreen(paths::customerBuyback);
    });
    row->addWidget(m_create);
    column->addWidget(bar);

    // A session without a store gives a default StoreModel, and one without a customer gives a
    // null id, so the grid is built either way.
    const AuthenticationProvider *session = context.session;
    const StoreModel store = session && session->store() ? *session->store() : StoreModel();
    const QString customerId = session && session->customer() ? session->customer()->id : QString();
    m_list = new ActiveBuyback(store, customerId, context, this);
    // Stretch 1 gives the grid the height the bar leaves.
    column->addWidget(m_list, 1);
}

} // namespace pos
