#pragma once

// The customer and supplier forms over the administration home's fixture: a page opened over the home with what it
// closed with recorded, the customer and supplier records as the backend sends them, and a terminal session with the
// cart engine and a router for the forms that hand a new party to the till.

#include "screen/admin_home/admin_home_fixture.h"

#include "bloc/cart_bloc.h"
#include "route/app_router.h"

#include <QVariant>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace pos::test {

class PartyFormTest : public AdminHomeTest
{
protected:
    void TearDown() override;

    // Opens `page` over the home; closedWith() then holds what it closed with.
    template<typename T>
    T *openPage(T *page)
    {
        m_opening.emplace(record(page));
        window->show();
        return page;
    }
    bool closed() const { return m_closed; }
    QVariant closedWith() const { return m_closedWith; }

    // A customer or supplier record as the backend sends it, `changes` replacing fields.
    static Json customerJson(const Json &changes = Json());
    static Json supplierJson(const Json &changes = Json());
    // The bound terminal's session with a cart engine and a router that stays where it is sent.
    void startTerminal();
    // The same in the administration home: a session of this machine, which is bound to no terminal.
    void startAdministration();
    // In place of the router that stays where it is sent: the application's, whose redirect rules run at every
    // change of the terminal session (`startTerminal` first), its view shown `width` wide. The routes `addRoutes`
    // gives are added before it goes to `location`.
    void routeTerminalTo(const QString &location, const std::function<void(AppRouter &)> &addRoutes, int width = 1600);

    std::unique_ptr<CartBloc> cartBloc;
    std::unique_ptr<AppRouter> router;

private:
    QCoro::Task<void> record(QWidget *page);
    void startCarts();

    std::optional<QCoro::Task<void>> m_opening;
    bool m_closed = false;
    QVariant m_closedWith;
};

} // namespace pos::test
