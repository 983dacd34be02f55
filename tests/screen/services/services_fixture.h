#pragma once

// The repair-job screens' set-up over the shared session fixture: a terminal session bound for real (terminal
// "t1" with both printers on a loopback printer, store "s1", staff "st1") with a current customer, the cart owner
// with its carts started, a router with the repair-job routes and a host page to open screens over, the picture
// picker scripted by the test and the terminal's picture upload to a loopback dedicated server.

#include "bloc/cart_bloc.h"
#include "model/customer.h"
#include "model/job_model.h"
#include "platform/document_listener.h"
#include "platform/storage_upload.h"
#include "route/app_router.h"
#include "route/screen_context.h"
#include "support/loopback_printer.h"
#include "support/session_fixture.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include "model/json.h"
#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace pos::test::services {

// A job as the API lists it (with its customer and creator), `changes` replacing keys.
Json jobJson(const QString &id, int jobId, const Json &changes = Json::object());
// {"result": result}
QByteArray resultOf(const Json &result);
Json customerJson();
// The staff record fixture with its id, name and role.
Json staffJson(const QString &id, const QString &name, const QString &role);

class ServicesTest : public SessionFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Filled anew at each call; the routes and screens keep a pointer to it.
    const ScreenContext &context();
    // The page screens are opened over.
    QWidget *host() const;
    // The requests that reached `method` `path`, in order.
    QList<RecordedRequest> requestsTo(const QString &method, const QString &path) const;
    Json bodyOf(const RecordedRequest &request) const;
    QString lastToast() const;

    RecordingHttpServer dedicatedServer;
    LoopbackPrinter printer;
    std::unique_ptr<CartBloc> cartBloc;
    std::unique_ptr<AppRouter> router;
    std::shared_ptr<PollingQueryListener> queryListener;
    ImageUploadServices upload;
    ImagePicker picker;
    // What the picker answers next (none: cancelled).
    std::optional<ImageFile> nextPick;
    int picks = 0;
    CustomerModel customer;
    StoreModel store;
    StaffModel staff;
    TerminalModel terminal;
    ScreenContext m_context;
};

} // namespace pos::test::services
