#pragma once

#include <QModelIndex>

// The roads through the application's real root offscreen against the sandbox and both emulators: the root shown in
// the test's main window, the terminal's printers on a loopback printer, and the steps every road starts with (the
// administrator's sign-in, linking this computer as the store's terminal, a staff member's PIN login) taken with the
// mouse and the keyboard on what the screens show.

#include "model/invoice.h"
#include "model/product_batch_model.h"
#include "sandbox/road/road_fixture.h"
#include "support/fault_proxy.h"
#include "support/loopback_printer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>
#include <QPair>
#include <QTest>

#include <chrono>
#include <string>

class QAbstractItemView;
class QComboBox;
class QPushButton;

namespace pos {
class App;
class CartItemTile;
class GradientCard;
class ProductBatchesListingScreen;
} // namespace pos

namespace pos::test {

class ApplicationRoadTest : public SandboxScreenRoadTest
{
protected:
    void SetUp() override;

    // Puts a loopback fault proxy between the application and the sandbox, with no fault until a test adds its
    // rules: the application built after this reaches the backend only through it. Null when it could not listen.
    FaultProxy *routeThroughFaultProxy();

    QWidget *currentScreen() const;
    QString location() const;
    // For a failed step: a picture of the window, the location and the toasts.
    std::string where();
    bool settlesAt(const QString &location, std::chrono::milliseconds within = std::chrono::seconds(20));

    // Spins the event loop, looking every millisecond, until the predicate holds or the limit passes.
    template<typename Predicate>
    static bool waitUntilEvery(Predicate predicate, std::chrono::milliseconds limit)
    {
        QElapsedTimer clock;
        clock.start();
        while (!predicate()) {
            if (clock.elapsed() > limit.count())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            QTest::qSleep(1);
        }
        return true;
    }

    // The line of the product shown in a cart on screen, and how many lines show.
    CartItemTile *shownLine(const QString &productId) const;
    int shownLines() const;
    // A press and release at the middle of `widget` on whatever is drawn there, as the window system delivers it
    // (a tile's own ink well under its texts takes the tap).
    static void tap(QWidget *widget);
    // The terminal menu's tile of that title, when shown.
    GradientCard *menuTile(const QString &title) const;
    // Once the method is offered: opens the drop-down with a click and clicks the method in its list.
    void chooseMethod(QWidget *screen, const QString &name);
    // Picks the entry of that text in a drop-down with a click, as a user does.
    void chooseInComboBox(QComboBox *box, const QString &text);
    static QPushButton *dialogButton(QWidget *dialog, const QString &name);
    // The button shown inside `scope` that reads `text`, or null.
    static QPushButton *buttonWithText(QWidget *scope, const QString &text);
    // In a return or saleback serial selector: each number ticked in its list with a click, then "Add to Cart".
    void tickSerials(QWidget *selector, const QStringList &serials);
    // The modal dialog shown now, of that type and object name (any, when empty).
    template<typename T = QWidget>
    static T *shownDialog(const QString &name = QString());

    // Opens the terminal menu's section of that label ("Supplier", "Inventory", ...) with a click.
    void openSection(const QString &label);
    // The rows of every table shown inside `scope`, each row's cell texts joined with " | ".
    static QStringList shownTableRows(QWidget *scope);
    // Whether a row shown inside `scope` holds every one of the texts.
    static bool showsRowWith(QWidget *scope, const QStringList &texts);

    // In a table shown inside `scope`: the widget in the `column` cell of the row whose `keyColumn` cell reads
    // `key` (columns named by their headers), or null.
    // The cell of the `column` column in the row whose `keyColumn` cell reads `key`, in a table shown inside `scope`.
    struct TableCell
    {
        QAbstractItemView *view = nullptr;
        QModelIndex index;
    };
    static TableCell cellOfRow(QWidget *scope, const QString &keyColumn, const QString &key, const QString &column);
    // Its text, or empty when there is no such cell.
    static QString cellText(QWidget *scope, const QString &keyColumn, const QString &key, const QString &column);
    static QWidget *cellWidgetOfRow(QWidget *scope, const QString &keyColumn, const QString &key,
                                    const QString &column);

    // Clicks the middle of that cell (found as cellWidgetOfRow finds it), as a user presses a button drawn there.
    static bool clickCell(QWidget *scope, const QString &keyColumn, const QString &key, const QString &column);

    // The invoices the test's posts stored, beside the seed's.
    int invoicesPosted() const;
    ProductBatchModel batchOf(const QString &productId) const;

    // Shows the root in the window and waits for the sign-in page.
    void startApplication();
    // The administrator signs in on the e-mail page and reaches the store list.
    void signInAsAdministrator();
    // From the store list: the store's (the first one's, when none is named) "Point of Sales" page sets this
    // computer up as its terminal, with a count.
    void linkTerminal(const QString &storeId = QString());
    // The same from the store's own pages.
    void linkTerminalFromStore();
    // On the staff PIN pad: the staff member picks themself and types the PIN; the shell's customer page shows.
    void staffLogsIn(const QString &staffId, const QString &pin);
    // All of the above, up to the shell with the staff member logged in.
    void openTerminalAs(const QString &staffId, const QString &pin);

    // The supplier (customer) found by the search text becomes the session's; its dashboard shows.
    void chooseSupplier(const QString &search);
    void chooseCustomer(const QString &search);
    // The chosen party's dashboard tile of that title ("PURCHASE", "RETURN", ...) opens its page.
    void openPartyAction(const QString &title);
    // On a buying screen: the product's code scanned, then in the batch form the condition chosen, the prices typed
    // (before and after tax) and one serial per unit entered; "Add to cart" files the line.
    void addBatch(const QString &code, const QString &condition, const QString &cost, const QString &price,
                  const QStringList &serials);
    // In the batch form once it shows: the condition chosen, each price field (by name) typed and one serial per
    // unit entered; "Add to cart" files the line.
    void fillBatchForm(const QString &condition, const QList<QPair<QString, QString>> &prices,
                       const QStringList &serials);
    // Checks the cart out, pays what is due by the method ("Cash", "Card") from the first quick amount, confirms a
    // card payment and closes the print dialog; the invoice the sandbox stored for it.
    InvoiceModel checkOut(const QString &method);
    // The same for a flow that stores its document in another collection ("InvoiceReturn"): the record stored.
    Json checkOutRecord(const QString &method, const QString &collection);
    // The chosen party's ledger, from its dashboard's "View Ledger".
    void openPartyLedger();
    // The inventory's product batches list.
    ProductBatchesListingScreen *openProductBatches();
    // On that list, the batch of the code searched for shows `stock` in its "In Stock" cell.
    void expectBatchStock(ProductBatchesListingScreen *batches, const QString &sku, double stock);

    LoopbackPrinter printer;

private:
    int m_seededInvoices = 0;
    std::unique_ptr<FaultProxy> m_faultProxy;
    void chooseParty(const QString &section, const QString &tile, const QString &branch, const QString &search);

protected:
    App *root = nullptr;
};

} // namespace pos::test

#include <QApplication>

template<typename T>
T *pos::test::ApplicationRoadTest::shownDialog(const QString &name)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *found = qobject_cast<T *>(widget);
        if (found && widget->isVisible() && (name.isEmpty() || widget->objectName() == name))
            return found;
    }
    return nullptr;
}
