#pragma once

// The paused-cart screens' set-up: a terminal session bound for real (terminal, store and staff documents in the
// document database emulator, the binding in a preferences file), the cart owner with its carts started, a router
// with the flow screens the resume goes to, the backend as a loopback server and the toasts recorded.

#include "bloc/cart_bloc.h"
#include "platform/cloud_auth_rest.h"
#include "platform/document_database.h"
#include "platform/document_listener.h"
#include "provider/authentication.h"
#include "route/app_router.h"
#include "screen/resume_cart/resume_cart.h"
#include "support/recording_http_server.h"
#include "support/recording_toast_sink.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>

namespace pos::test::pausecart {

inline constexpr qint64 kSetupTime = 1695000000000;

// A paused cart as the server lists it; `changes` replace keys.
nlohmann::ordered_json pausedCart(const QString &id, const QString &type,
                                  const nlohmann::ordered_json &changes = nlohmann::ordered_json::object());
// A reply of the paused-cart list.
QByteArray cartsReply(const nlohmann::ordered_json &carts, int page);
nlohmann::ordered_json customerJson(const QString &id, const QString &name);
nlohmann::ordered_json supplierJson(const QString &id, const QString &name);

class PauseCartTest : public ::testing::Test
{
protected:
    PauseCartTest();
    void SetUp() override;
    void TearDown() override;

    ResumeCartServices services();
    // The route of the store's paused carts, scripted to answer with `reply`.
    void serveCarts(const QByteArray &reply);
    // The requests for the paused-cart list, in order.
    QList<RecordedRequest> listRequests() const;
    QList<RecordedRequest> requestsTo(const QString &method, const QString &path) const;

    QTemporaryDir home;
    QString host;
    QString projectId;
    std::shared_ptr<RestDocumentDatabase> database;
    std::shared_ptr<PollingDocumentListener> listener;
    RestCloudAuth auth;
    RecordingHttpServer apiServer;
    RecordingToastSink toasts;
    std::unique_ptr<AuthenticationProvider> session;
    std::unique_ptr<CartBloc> cartBloc;
    std::unique_ptr<AppRouter> router;
    StoreModel store;
};

} // namespace pos::test::pausecart
