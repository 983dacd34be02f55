/*
 * Runs a buy-in: a dialog asks for the party, and the choice starts a coroutine that clears the
 * session's users, publishes the product, closes what was open and navigates twice. Publishing
 * comes before navigating, so the product is in place when the listing opens. The session, router
 * and cart bloc are held through weak handles, as they may go away during the wait.
 */
#include "widget/buy_in/buy_in_dialog.h"

#include "bloc/cart_bloc.h"
#include "bloc/cart_bloc_checkout.h"
#include "custom_alert_dialog/custom_alert_dialog.h"
#include "platform/platform_helpers.h"
#include "provider/authentication.h"
#include "route/app_router.h"
#include "route/route_paths.h"
#include "util/toast.h"
#include "widget/controls/line_icons.h"
#include "widget/drawn_icon.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QPolygonF>
#include <QStyle>
#include <QTimer>

namespace pos {

QIcon shoppingCartIcon(const QColor &color)
{
    return drawnIcon(
        [](QPainter *painter, const QColor &) {
            // One stroke: the handle, down the basket's left side, along its floor, up the right
            // side and back along the rim.
            painter->drawPolyline(QPolygonF(
                {QPointF(2, 3), QPointF(5, 3), QPointF(7.5, 15), QPointF(19, 15), QPointF(21, 7), QPointF(6, 7)}));
            painter->drawEllipse(QPointF(9, 19.5), 1.5, 1.5);
            painter->drawEllipse(QPointF(17, 19.5), 1.5, 1.5);
        },
        color, DesignBoxFit::centredSquare);
}

// The product and the callback are taken by value because the coroutine may still need them after
// the caller's arguments are gone.
QCoro::Task<void> buyProductIn(const ScreenContext *services, ProductModel product, BuyInParty party,
                               std::function<void()> closeOpeners)
{
    try {
        QPointer<AuthenticationProvider> session(services->session);
        QPointer<AppRouter> router(services->router);
        const std::weak_ptr<const void> cartBlocAlive = cartBlocLifetime(services->cartBloc);
        if (session)
            co_await session->clearUsers();
        if (!cartBlocAlive.expired())
            services->cartBloc->changeProductBuyInEnquire()(product);
        // Runs before the router check, so the openers close even when there is no router to
        // navigate with.
        if (closeOpeners)
            closeOpeners();
        if (!router)
            co_return;
        const bool customer = party == BuyInParty::customer;
        // For a customer this goes to terminalSupplier and then to customerListing; for a
        // supplier, to terminalCustomer and then to supplierListing.
        router->go(customer ? paths::terminalSupplier : paths::terminalCustomer);
        const QString list = customer ? paths::customerListing : paths::supplierListing;
        QTimer::singleShot(kBuyInNavigationGapMs, router.data(), [router, list] {
            if (router)
                router->go(list);
        });
    } catch (const std::exception &error) {
        toast(errorMessage(error));
    }
}

CustomAlertDialog *openBuyInPartyDialog(QWidget *context, const ScreenContext &services, const ProductModel &product,
                                        std::function<void()> closeOpeners)
{
    // The buttons need a callback that closes the dialog before the dialog exists, so they share
    // this empty pointer, which is filled in after construction. It turns null when the dialog is
    // deleted on close.
    auto dialog = std::make_shared<QPointer<CustomAlertDialog>>();
    // services is captured by address, so it must outlive the dialog.
    const auto choose = [dialog, services = &services, product, closeOpeners](BuyInParty party) {
        return [dialog, services, product, closeOpeners, party] {
            buyProductIn(services, product, party, [dialog, closeOpeners] {
                if (*dialog)
                    (*dialog)->closeWithoutValue();
                if (closeOpeners)
                    closeOpeners();
            });
        };
    };
    const QIcon account = lineIcon(LineIcon::person, Qt::white);
    CustomAlertDialogButtons buttons{
        std::make_shared<AlertDialogCustomButton>(QStringLiteral("Customer"), choose(BuyInParty::customer), account,
                                                  QColor(0x4C, 0xAF, 0x50)),
        std::make_shared<AlertDialogCustomButton>(QStringLiteral("Supplier  "), choose(BuyInParty::supplier), account,
                                                  QColor(0x21, 0x96, 0xF3)),
    };
    auto *opened = new CustomAlertDialog(buttons, QStringLiteral("Where would you like to buy this product from ?"),
                                         QStringLiteral("Buy In ") + product.name, nullptr, QColor(0x4C, 0xAF, 0x50),
                                         shoppingCartIcon(QColor(0x4C, 0xAF, 0x50)), {}, false, context);
    opened->setObjectName(QStringLiteral("buyInPartyDialog"));
    opened->setAttribute(Qt::WA_DeleteOnClose);
    *dialog = opened;
    opened->open();
    return opened;
}

} // namespace pos
