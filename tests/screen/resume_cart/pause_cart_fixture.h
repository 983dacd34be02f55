#pragma once

// The paused-cart screens' set-up over the shared session fixture: a terminal session bound for real (terminal,
// store and staff documents in the document database emulator, the binding in a preferences file), the cart owner
// with its carts started, a router with the flow screens the resume goes to, the backend as a loopback server and
// the toasts recorded.

#include "bloc/cart_bloc.h"
#include "route/app_router.h"
#include "screen/resume_cart/resume_cart.h"
#include "support/session_fixture.h"

#include <QByteArray>
#include <QString>

#include "model/json.h"
#include <gtest/gtest.h>

#include <memory>

namespace pos::test::pausecart {

// A paused cart as the server lists it; `changes` replace keys.
Json pausedCart(const QString &id, const QString &type, const Json &changes = Json::object());
// A reply of the paused-cart list.
QByteArray cartsReply(const Json &carts, int page);
Json customerJson(const QString &id, const QString &name);
Json supplierJson(const QString &id, const QString &name);

class PauseCartTest : public SessionFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    ResumeCartServices services();
    // The route of the store's paused carts, scripted to answer with `reply`.
    void serveCarts(const QByteArray &reply);
    // The requests for the paused-cart list, in order.
    QList<RecordedRequest> listRequests() const;
    QList<RecordedRequest> requestsTo(const QString &method, const QString &path) const;

    std::unique_ptr<CartBloc> cartBloc;
    std::unique_ptr<AppRouter> router;
    StoreModel store;
};

} // namespace pos::test::pausecart
