#pragma once

// The till screens' set-up, shared by the sales, sales-return and invoice-page tests: the isolated environment with
// the backend on a loopback server and the toasts recorded, the records of store "s1" (two decimals, "£"), terminal
// "t1" and staff member "st1" from the record fixtures, the cart owner with every flow's cart started for them, and
// a session in memory holding the store and the terminal.

#include "bloc/cart_bloc.h"
#include "model/staff.h"
#include "model/store.h"
#include "model/terminal.h"
#include "provider/authentication.h"
#include "route/screen_context.h"
#include "support/session_fixture.h"

#include <QApplication>
#include <QByteArray>
#include <QString>
#include <QWidget>

#include "model/json.h"
#include "support/backend_replies.h"

#include <memory>

class QPushButton;

namespace pos::test {

// The visible top-level window (a dialog) with that object name, or null.
template<typename T>
T *visibleTopLevel(const QString &name)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == name && widget->isVisible())
            return qobject_cast<T *>(widget);
    }
    return nullptr;
}

// The push button under `parent` that reads `text`, or null.
QPushButton *buttonNamed(QWidget *parent, const QString &text);

// Closes and deletes the dialogs left open.
void closeDialogs();

// Store "s1", terminal "t1" and staff member "st1" as the fixtures hold them.
StoreModel tillStore();
TerminalModel tillTerminal();
StaffModel tillStaff();

// A session in memory over `test`'s sign-in, holding `store` and `terminal` as the session's own operations put
// them there; no document database needed.
std::unique_ptr<AuthenticationProvider> memorySession(QTemporaryDir &home, RestCloudAuth &auth,
                                                      std::shared_ptr<MemorySessionPreferences> &preferences);

class TillTest : public IsolatedTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The requests that reached `path` (encoded), in order.
    QList<RecordedRequest> requestsTo(const QString &path) const;
    const CartModel &cart(CartType cartType) const { return cartBloc->currentCart(cartType); }
    // Waits until the flow's cart holds `count` lines (or the time runs out).
    bool waitForLines(CartType cartType, int count);

    std::unique_ptr<CartBloc> cartBloc;
    StoreModel store;
    StaffModel staff;
    TerminalModel terminal;
};

// With the session in memory, the store and terminal in it, and the context pointing at both owners.
class TillSessionTest : public TillTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    std::shared_ptr<MemorySessionPreferences> preferences;
    std::unique_ptr<AuthenticationProvider> session;
    ScreenContext context;
};

} // namespace pos::test
