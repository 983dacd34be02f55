/*
 * Drives the whole point-of-sale window against a sandbox server, with synthetic clicks and keys
 * in place of direct calls. A test signs in, links the terminal and logs staff in, then walks
 * through menus, parties, batches and checkout by polling for visible widgets and router paths.
 * What was stored is read back from the server's store, so a step can be judged by its records as
 * well as by the screen. Many steps use fatal assertions, which end only the helper they stand in,
 * so a caller checks HasFatalFailure() before it builds on the result.
 */
#include "e2e/e2e_fixture.h"

#include "custom_alert_dialog/custom_alert_dialog.h"
#include "route/app_router.h"
#include "sandbox_store.h"
#include "screen/payment/cart_payment_screen.h"
#include "screen/payment/payment_entry.h"
#include "screen/payment/payment_keypad.h"
#include "screen/payment/show_print_dialog.h"
#include "screen/product_batch/product_batches_listing_screen.h"
#include "screen/terminal/list_terminal_screen.h"
#include "screen/terminal/password_num_pad.h"
#include "screen/terminal/terminal_staff_auth_screen.h"
#include "screen/terminal/till_config_alert_dialog.h"
#include "shell/app.h"
#include "support/screenshot.h"
#include "widget/cart_action_buttons/cart_action_buttons.h"
#include "widget/payment/payment_shared.h"
#include "widget/tiles/cart_item_tile.h"
#include "widget/tiles/gradient_card.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QSet>
#include <QStackedWidget>

#include <algorithm>

namespace pos::test {

using namespace std::chrono_literals;

// Extends the base set-up with printers and an invoice baseline. The baseline is counted last and
// before any test step, so invoicesPosted() leaves out what the sandbox was seeded with.
void ApplicationRoadTest::SetUp()
{
    SandboxScreenRoadTest::SetUp();
    // A fatal failure in the base set-up returns only from that function, so without this check
    // the lines below would go on to use a server that may not have come up.
    if (HasFatalFailure())
        return;
    // The terminal's printers on this test's loopback printer, which keeps each document's bytes.
    sandbox::pointPrintersAt(server->store(), printer.port());
    runTask(server->writeDocument(QStringLiteral("Terminal"), sandbox::kTerminalId));
    m_seededInvoices = int(server->store().all(QStringLiteral("Invoice")).size());
}

// Creates the proxy on the first call and hands out the same one afterwards; the fixture keeps
// ownership. The environment variable and the member are set only once the proxy listens, so a
// failed start returns null, leaves the address as it was and lets a later call try again.
FaultProxy *ApplicationRoadTest::routeThroughFaultProxy()
{
    if (!m_faultProxy) {
        auto proxy = std::make_unique<FaultProxy>(server->port());
        if (proxy->start() == 0) {
            ADD_FAILURE() << "The fault proxy could not listen on 127.0.0.1";
            return nullptr;
        }
        qputenv("POS_API_BASE_URL", (proxy->baseUrl() + QStringLiteral("api/")).toUtf8());
        m_faultProxy = std::move(proxy);
    }
    return m_faultProxy.get();
}

// The router's view swaps this widget on navigation, so take it afresh after a change of location
// rather than keep the pointer across one.
QWidget *ApplicationRoadTest::currentScreen() const
{
    return root->router()->view()->currentWidget();
}

// Gives an empty string before startApplication() has set the root, so a failure message can be
// built at that stage too.
QString ApplicationRoadTest::location() const
{
    return root ? root->router()->location() : QString();
}

// Has a side effect: it saves a screenshot. Streamed after an assertion macro it is evaluated only
// when the assertion fails, so passing steps cost no picture and the picture shows the window as
// it was at the failure.
std::string ApplicationRoadTest::where()
{
    saveScreenshot(window.get(), QStringLiteral("e2e_failed_step"));
    return "at " + location().toStdString() + "; toasts: " + shownToasts().toStdString();
}

// The whole path has to match, so a location that merely begins with the path does not count. It
// tells that the path was reached, not that the router will stay there.
bool ApplicationRoadTest::settlesAt(const QString &path, std::chrono::milliseconds within)
{
    return waitUntil([&] { return location() == path; }, within);
}

// Tiles that are hidden or hold no product are passed over, so a null result means that no visible
// line carries this product id.
CartItemTile *ApplicationRoadTest::shownLine(const QString &productId) const
{
    for (CartItemTile *tile : window->findChildren<CartItemTile *>()) {
        if (tile->isVisible() && tile->line().product && tile->line().product->id == productId)
            return tile;
    }
    return nullptr;
}

int ApplicationRoadTest::shownLines() const
{
    int count = 0;
    for (CartItemTile *tile : window->findChildren<CartItemTile *>())
        count += tile->isVisible() && tile->line().product ? 1 : 0;
    return count;
}

// Clicks the centre of the widget as a person would, which may land on a child. QTest delivers a
// click to exactly the widget it is given, so the child that should receive it has to be worked
// out first. A null or hidden widget records a failure and returns without ending the test.
void ApplicationRoadTest::tap(QWidget *widget)
{
    if (!widget || !widget->isVisible()) {
        ADD_FAILURE() << "nothing to tap: " << (widget ? widget->objectName().toStdString() : "none");
        return;
    }
    const QPoint middle = widget->rect().center();
    QWidget *under = widget->childAt(middle);
    // Labels and pictures let the press through to what is beneath them.
    while (under && under != widget && under->testAttribute(Qt::WA_TransparentForMouseEvents))
        under = under->parentWidget();
    QWidget *target = under ? under : widget;
    // Keyboard focus belongs to the active window, so the widget's window is activated before the
    // press; otherwise keys typed after the click could miss the field.
    if (QApplication::activeWindow() != widget->window())
        QApplication::setActiveWindow(widget->window());
    // The point is translated into the target's own coordinates. In a 100 by 40 widget the centre
    // is (49, 19); a child placed at (40, 10) is therefore clicked at (9, 9).
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(widget, middle));
}

// The title is compared exactly, line breaks included: a card titled "Product\nBatches" is not
// found by "Product Batches".
GradientCard *ApplicationRoadTest::menuTile(const QString &title) const
{
    for (GradientCard *card : window->findChildren<GradientCard *>()) {
        if (card->isVisible() && card->title() == title)
            return card;
    }
    return nullptr;
}

// Looks the box up again on each poll, because the box or its entries may arrive after the screen
// does. The failure text lists what was offered instead, and copes with a box that never appeared.
// A failure returns only from here, so callers check HasFatalFailure().
void ApplicationRoadTest::chooseMethod(QWidget *screen, const QString &name)
{
    QComboBox *methods = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        methods = shown<QComboBox>(screen, QStringLiteral("paymentOption"));
        return methods && methods->findText(name) >= 0;
    })) << name.toStdString()
        << " is not offered but " <<
        [&] {
            QStringList offered;
            for (int i = 0; methods && i < methods->count(); ++i)
                offered.append(methods->itemText(i));
            return offered.join(QStringLiteral(", ")).toStdString();
        }()
        << "; " << where();
    chooseInComboBox(methods, name);
}

// Picks an entry through the opened drop-down rather than by setting the index, so the box reacts
// as it does to a user. The text must match an entry exactly, and the last assertion confirms that
// the click landed on the intended row.
void ApplicationRoadTest::chooseInComboBox(QComboBox *box, const QString &text)
{
    ASSERT_NE(box, nullptr) << text.toStdString();
    ASSERT_GE(box->findText(text), 0) << text.toStdString() << " is not offered";
    click(box);
    QAbstractItemView *list = box->view();
    ASSERT_TRUE(waitUntil([&] { return list->isVisible(); })) << "the drop-down opens";
    // The list takes no release for a double-click's time after it opens, as for a person's click. That guard is a
    // timer, so it ends only when the event loop delivers its timeout: on a loaded machine the wait can end before
    // the loop has, and the click is dropped with the list left open. The timeout is due by now: deliver it.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QCoreApplication::processEvents();
    const QModelIndex index = list->model()->index(box->findText(text), box->modelColumn());
    // visualRect() is given in viewport coordinates, so the click goes to the viewport and not to
    // the list itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
    ASSERT_TRUE(waitUntil([&] { return !list->isVisible(); })) << text.toStdString() << ": the drop-down closes";
    ASSERT_EQ(box->currentText(), text);
}

// Does not ask whether the button is visible or enabled; callers wait for that where it matters. A
// null dialog gives null.
QPushButton *ApplicationRoadTest::dialogButton(QWidget *dialog, const QString &name)
{
    return dialog ? dialog->findChild<QPushButton *>(name) : nullptr;
}

QPushButton *ApplicationRoadTest::buttonWithText(QWidget *scope, const QString &text)
{
    if (!scope)
        return nullptr;
    for (QPushButton *button : scope->findChildren<QPushButton *>()) {
        if (button->isVisible() && button->text() == text)
            return button;
    }
    return nullptr;
}

// Ticks the given units in the selector's list and then adds them to the cart. A serial that is
// not listed ends the helper before the cart button is pressed, so no partial choice is added.
void ApplicationRoadTest::tickSerials(QWidget *selector, const QStringList &serials)
{
    ASSERT_NE(selector, nullptr) << where();
    auto *units = selector->findChild<QListWidget *>(QStringLiteral("serialList"));
    ASSERT_NE(units, nullptr);
    for (const QString &serial : serials) {
        QListWidgetItem *unit = nullptr;
        for (int i = 0; i < units->count(); ++i)
            unit = units->item(i)->text() == serial ? units->item(i) : unit;
        ASSERT_NE(unit, nullptr) << serial.toStdString() << " is not offered";
        QTest::mouseClick(units->viewport(), Qt::LeftButton, {}, units->visualItemRect(unit).center());
        // A click in the middle of a row may only select it, as the check box sits elsewhere in
        // the row. Space then toggles the current item. The state is tested first because a Space
        // on a unit the click had already ticked would untick it.
        if (unit->checkState() != Qt::Checked) {
            units->setCurrentItem(unit);
            QTest::keyClick(units, Qt::Key_Space);
        }
        ASSERT_EQ(unit->checkState(), Qt::Checked) << serial.toStdString();
    }
    click(selector->findChild<QPushButton *>(QStringLiteral("addToCart")));
}

void ApplicationRoadTest::openSection(const QString &label)
{
    // A window of this width keeps the menu in the drawer that the title bar's button opens.
    const auto entryShown = [&] {
        for (QLabel *text : window->findChildren<QLabel *>(QStringLiteral("drawerEntryLabel"))) {
            if (text->isVisible() && text->text() == label)
                return true;
        }
        return false;
    };
    // The drawer button is pressed only when the entry is not visible yet, so a menu that already
    // shows is left alone.
    if (!entryShown()) {
        if (QWidget *open = shown<QWidget>(window.get(), QStringLiteral("openMenuDrawer")))
            click(open);
    }
    QWidget *entry = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (QLabel *text : window->findChildren<QLabel *>(QStringLiteral("drawerEntryLabel"))) {
            // The label only identifies the entry; its parent is the widget to be clicked. The
            // search repeats until the label becomes visible, since the drawer may not show its
            // entries at once.
            if (text->isVisible() && text->text() == label)
                entry = text->parentWidget();
        }
        return entry != nullptr;
    })) << label.toStdString()
        << " is not in the menu; " << where();
    click(entry);
}

// Flattens the visible item views under the scope into one string per row, with cells joined by "
// | ", such as "A1 | Phone | 3". It reads display text from the model, so rows scrolled out of
// sight are included. A null scope gives an empty list.
QStringList ApplicationRoadTest::shownTableRows(QWidget *scope)
{
    QStringList rows;
    if (!scope)
        return rows;
    for (QAbstractItemView *view : scope->findChildren<QAbstractItemView *>()) {
        QAbstractItemModel *model = view->model();
        if (!view->isVisible() || !model || qobject_cast<QComboBox *>(view->parentWidget()))
            continue;
        for (int row = 0; row < model->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < model->columnCount(); ++column)
                cells.append(model->index(row, column).data(Qt::DisplayRole).toString());
            rows.append(cells.join(QStringLiteral(" | ")));
        }
    }
    return rows;
}

// The texts must all occur in the same row, in any order, as substrings. So {"A1", "3"} matches
// "A1 | Phone | 3" but also "A1 | Phone | 13"; use cellText() where a cell has to match exactly.
// An empty list of texts matches the first row there is.
bool ApplicationRoadTest::showsRowWith(QWidget *scope, const QStringList &texts)
{
    for (const QString &row : shownTableRows(scope)) {
        if (std::all_of(texts.begin(), texts.end(), [&row](const QString &text) { return row.contains(text); }))
            return true;
    }
    return false;
}

// Finds a cell by header names instead of positions, so a test survives reordered columns. With
// headers SKU, Name, In Stock, asking for In Stock by SKU gives keyAt 0 and columnAt 2, and the
// first row whose SKU equals the key is taken. Views lacking either header are skipped. A null
// view in the result means not found. The index is a plain QModelIndex, so use it at once, before
// the model can change.
ApplicationRoadTest::TableCell ApplicationRoadTest::cellOfRow(QWidget *scope, const QString &keyColumn,
                                                              const QString &key, const QString &column)
{
    if (!scope)
        return {};
    for (QAbstractItemView *view : scope->findChildren<QAbstractItemView *>()) {
        QAbstractItemModel *model = view->model();
        if (!view->isVisible() || !model)
            continue;
        int keyAt = -1;
        int columnAt = -1;
        for (int c = 0; c < model->columnCount(); ++c) {
            const QString header = model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            keyAt = header == keyColumn ? c : keyAt;
            columnAt = header == column ? c : columnAt;
        }
        if (keyAt < 0 || columnAt < 0)
            continue;
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->index(row, keyAt).data(Qt::DisplayRole).toString() == key)
                return {view, model->index(row, columnAt)};
        }
    }
    return {};
}

QWidget *ApplicationRoadTest::cellWidgetOfRow(QWidget *scope, const QString &keyColumn, const QString &key,
                                              const QString &column)
{
    const TableCell cell = cellOfRow(scope, keyColumn, key, column);
    if (!cell.view)
        return nullptr;
    // Scrolls first so that the returned widget lies inside the viewport, where it can be clicked.
    cell.view->scrollTo(cell.index);
    return cell.view->indexWidget(cell.index);
}

// An empty string stands both for a cell that was not found and for one that is blank, so an
// expectation of empty text does not prove that the row exists.
QString ApplicationRoadTest::cellText(QWidget *scope, const QString &keyColumn, const QString &key,
                                      const QString &column)
{
    const TableCell cell = cellOfRow(scope, keyColumn, key, column);
    return cell.view ? cell.index.data(Qt::DisplayRole).toString() : QString();
}

bool ApplicationRoadTest::clickCell(QWidget *scope, const QString &keyColumn, const QString &key, const QString &column)
{
    const TableCell cell = cellOfRow(scope, keyColumn, key, column);
    if (!cell.view)
        return false;
    // Must come before visualRect(), which gives a usable rectangle only for a cell in the visible
    // part of the view.
    cell.view->scrollTo(cell.index);
    QTest::mouseClick(cell.view->viewport(), Qt::LeftButton, {}, cell.view->visualRect(cell.index).center());
    return true;
}

// Counts from the baseline taken in SetUp(): with 3 seeded invoices and 5 in the store now, the
// result is 2.
int ApplicationRoadTest::invoicesPosted() const
{
    return int(server->store().all(QStringLiteral("Invoice")).size()) - m_seededInvoices;
}

// Returns the first stored batch of the product, so it suits products with a single batch. When
// there is none it records a failure but still returns a default model, and the test goes on.
ProductBatchModel ApplicationRoadTest::batchOf(const QString &productId) const
{
    for (const Json &batch : server->store().all(QStringLiteral("ProductBatch"))) {
        if (batch.value("product", std::string()) == productId.toStdString())
            return ProductBatchModel::fromJson(batch);
    }
    ADD_FAILURE() << "no batch of " << productId.toStdString();
    return ProductBatchModel();
}

void ApplicationRoadTest::chooseSupplier(const QString &search)
{
    chooseParty(QStringLiteral("Supplier"), QStringLiteral("Search\nSupplier"), QStringLiteral("/terminal/supplier"),
                search);
}

void ApplicationRoadTest::chooseCustomer(const QString &search)
{
    chooseParty(QStringLiteral("Customer"), QStringLiteral("Search\nCustomer"), QStringLiteral("/terminal/customer"),
                search);
}

// Walks from the menu section to the party's dashboard and checks the route at each stage: branch,
// then branch/listing, then branch/dashboard. The tile title contains a line break because
// menuTile() compares titles exactly.
void ApplicationRoadTest::chooseParty(const QString &section, const QString &tile, const QString &branch,
                                      const QString &search)
{
    openSection(section);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(settlesAt(branch)) << where();
    GradientCard *searchTile = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (searchTile = menuTile(tile)) != nullptr; })) << where();
    click(searchTile);
    ASSERT_TRUE(settlesAt(branch + QStringLiteral("/listing"))) << where();
    QLineEdit *field = shownSoon<QLineEdit>(window.get(), QStringLiteral("partySearch"));
    ASSERT_NE(field, nullptr) << where();
    click(field);
    type(field, search);
    QTest::keyClick(field, Qt::Key_Return);
    // One row left: the supplier searched for.
    QList<QPushButton *> selects;
    // The search has to narrow the list to one party; two matches that remain make this time out.
    // The buttons are collected afresh on each poll, so one from a list that has since been
    // replaced is not clicked.
    ASSERT_TRUE(waitUntil([&] {
        selects.clear();
        for (QPushButton *button : window->findChildren<QPushButton *>(QStringLiteral("selectParty")))
            if (button->isVisible())
                selects.append(button);
        return selects.size() == 1;
    })) << where();
    click(selects.front());
    ASSERT_TRUE(settlesAt(branch + QStringLiteral("/dashboard"))) << where();
}

void ApplicationRoadTest::openPartyAction(const QString &title)
{
    GradientCard *tile = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (tile = menuTile(title)) != nullptr; })) << title.toStdString() << where();
    click(tile);
}

void ApplicationRoadTest::addBatch(const QString &code, const QString &condition, const QString &cost,
                                   const QString &price, const QStringList &serials)
{
    ASSERT_TRUE(waitUntil([&] { return shown<QLineEdit>(window.get(), QStringLiteral("searchProducts")); }))
        << "the buying screen shows; " << where();
    QTest::qWait(200);
    scan(code);
    fillBatchForm(condition,
                  {{QStringLiteral("purchaseBeforeTaxField"), cost}, {QStringLiteral("sellAfterTaxField"), price}},
                  serials);
}

// Fills and submits the open batch form. The quantity is taken from the number of serials and
// entered before them, then the serial fields are looked up by index: two serials give quantity
// "2" and the fields serialField:0 and serialField:1.
void ApplicationRoadTest::fillBatchForm(const QString &condition, const QList<QPair<QString, QString>> &prices,
                                        const QStringList &serials)
{
    QWidget *form = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (form = shown<QWidget>(window.get(), QStringLiteral("createProductBatch"))); }))
        << "the batch form opens; " << where();
    auto *conditions = shownSoon<QComboBox>(form, QStringLiteral("conditionDropDown"));
    ASSERT_TRUE(waitUntil([&] { return conditions && conditions->findText(condition) >= 0; })) << where();
    chooseInComboBox(conditions, condition);
    ASSERT_FALSE(HasFatalFailure());
    // The assertion inside returns only from this lambda, so the fills after a failed one still
    // run. The check after the loops is what stops the form from being submitted half filled.
    const auto fill = [&](const QString &name, const QString &text) {
        QLineEdit *field = shownSoon<QLineEdit>(form, name);
        ASSERT_NE(field, nullptr) << name.toStdString() << "; " << where();
        click(field);
        // Typing then replaces any value the field already holds instead of adding to it.
        field->selectAll();
        type(field, text);
    };
    for (const auto &[field, text] : prices)
        fill(field, text);
    fill(QStringLiteral("quantityField"), QString::number(serials.size()));
    for (qsizetype i = 0; i < serials.size(); ++i)
        fill(QStringLiteral("serialField:%1").arg(i), serials.at(i));
    ASSERT_FALSE(HasFatalFailure());
    shoot(window.get(), QStringLiteral("e2e_batch_form"));
    click(shown<QPushButton>(form, QStringLiteral("addToCartButton")));
    // The form going away is taken as the sign that the batch was accepted; a form that stays open
    // fails here.
    ASSERT_TRUE(waitUntil([&] { return !shown<QWidget>(window.get(), QStringLiteral("createProductBatch")); }, 20s))
        << where();
}

// A failed checkout yields a null Json, which is not an object, so the caller gets a default
// invoice; the failure itself has already been recorded.
InvoiceModel ApplicationRoadTest::checkOut(const QString &method)
{
    const Json stored = checkOutRecord(method, QStringLiteral("Invoice"));
    return stored.is_object() ? InvoiceModel::fromJson(stored) : InvoiceModel();
}

// Pays the cart in full through the screen and returns the record this created in the given
// collection. Failures are reported with ADD_FAILURE and a null Json, because the fatal assertion
// macros can only be used in functions that return void.
Json ApplicationRoadTest::checkOutRecord(const QString &method, const QString &collection)
{
    // The ids are noted before the checkout starts; the new record is recognised later as the one
    // whose id is not among them.
    QSet<std::string> before;
    for (const Json &invoice : server->store().all(collection))
        before.insert(invoice.value("_id", std::string()));
    CheckoutCartButton *checkout = shownSoon<CheckoutCartButton>(window.get());
    if (!checkout) {
        ADD_FAILURE() << "no checkout button; " << where();
        return Json();
    }
    click(checkout);
    CartPaymentScreen *payment = nullptr;
    if (!waitUntil([&] { return (payment = shown<CartPaymentScreen>(window.get())) != nullptr; })) {
        ADD_FAILURE() << "the payment screen shows; " << where();
        return Json();
    }
    chooseMethod(payment, method);
    QPushButton *due = nullptr;
    if (HasFatalFailure() || !waitUntil([&] { return (due = shown<QPushButton>(payment->quickAmounts())); })) {
        ADD_FAILURE() << "no quick amount; " << where();
        return Json();
    }
    click(due);
    click(shownSoon<QPushButton>(payment, QStringLiteral("addPayment")));
    // Pay is pressed only after the payment is listed; pressed earlier, it could act on a cart
    // with nothing paid yet.
    if (!waitUntil([&] { return payment->entries()->tileTexts().size() == 1; })) {
        ADD_FAILURE() << "the cash payment is listed; " << where();
        return Json();
    }
    shoot(window.get(), QStringLiteral("e2e_payment"));
    click(shown<QPushButton>(payment, QStringLiteral("keyPay")));
    // A QPointer turns null if the dialog is deleted when it closes, so the later wait can test it
    // without touching a dead object.
    QPointer<CustomAlertDialog> printDialog;
    bool confirmed = false;
    const auto printed = [&] {
        // A card payment is confirmed first.
        auto *confirmation = qobject_cast<CardPaymentConfirmationAlertDailog *>(QApplication::activeModalWidget());
        // This runs on every poll and may meet the same confirmation several times. The flag makes
        // sure that proceed is clicked once.
        if (!confirmed && confirmation && confirmation->isVisible()) {
            confirmed = true;
            click(dialogButton(confirmation, QStringLiteral("proceed")));
        }
        return (printDialog = ShowPrintDialog::openDialog()) && printDialog->isVisible();
    };
    if (!waitUntil(printed, 20s)) {
        ADD_FAILURE() << "the print dialog shows; " << where();
        return Json();
    }
    QPushButton *cancel = dialogButton(printDialog, QStringLiteral("cancel"));
    waitUntil([&] { return cancel && cancel->isEnabled(); });
    click(cancel);
    waitUntil([&] { return !printDialog || !printDialog->isVisible(); });
    // The flow then leaves for its start page: the next step begins once the location has stayed put a moment.
    QString last = location();
    QElapsedTimer still;
    still.start();
    // Each change of location restarts the clock. If the last change comes 300 ms in, the wait
    // ends shortly after 1000 ms. The limit of 10 s only bounds the wait: its result is not
    // checked, and the lookup below runs either way.
    waitUntil(
        [&] {
            if (location() != last) {
                last = location();
                still.restart();
            }
            return still.elapsed() > 700;
        },
        10s);
    for (const Json &invoice : server->store().all(collection)) {
        if (!before.contains(invoice.value("_id", std::string())))
            return invoice;
    }
    ADD_FAILURE() << "nothing stored in " << collection.toStdString() << "; " << where();
    return Json();
}

void ApplicationRoadTest::openPartyLedger()
{
    QPushButton *ledger = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (ledger = shown<QPushButton>(window.get(), QStringLiteral("viewLedger"))); }))
        << where();
    click(ledger);
}

// Reaches the batch list through the menu. The checks are EXPECTs as the function returns a value,
// so they do not stop it, and the result may be null when the screen never showed.
ProductBatchesListingScreen *ApplicationRoadTest::openProductBatches()
{
    openSection(QStringLiteral("Inventory"));
    if (HasFatalFailure())
        return nullptr;
    GradientCard *batchesTile = nullptr;
    EXPECT_TRUE(waitUntil([&] { return (batchesTile = menuTile(QStringLiteral("Product\nBatches"))) != nullptr; }))
        << where();
    click(batchesTile);
    EXPECT_TRUE(settlesAt(QStringLiteral("/terminal/inventory/product-batches"))) << where();
    auto *batches = shownSoon<ProductBatchesListingScreen>(window.get());
    EXPECT_NE(batches, nullptr) << where();
    return batches;
}

// Filters the list by SKU and polls the In Stock cell, as the figure may take a while to catch up.
// The old search is cleared first, so calls can follow one another on the same screen.
void ApplicationRoadTest::expectBatchStock(ProductBatchesListingScreen *batches, const QString &sku, double stock)
{
    auto *search = shown<QLineEdit>(batches, QStringLiteral("batchSearch"));
    ASSERT_NE(search, nullptr) << where();
    search->clear();
    click(search);
    type(search, sku);
    EXPECT_TRUE(waitUntil(
        [&] {
            return cellText(batches, QStringLiteral("SKU"), sku, QStringLiteral("In Stock")) ==
                   QString::number(qint64(stock));
        },
        20s))
        << sku.toStdString() << " not at " << stock << " in\n"
        << shownTableRows(batches).join(QLatin1Char('\n')).toStdString() << "\n"
        << where();
}

// The window has to be exposed and active before any input, since focus and typed keys depend on
// it. The run is expected to begin at the login route.
void ApplicationRoadTest::startApplication()
{
    root = showRoot(window.get());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(settlesAt(QStringLiteral("/login"))) << location().toStdString();
}

void ApplicationRoadTest::signInAsAdministrator()
{
    QWidget *signIn = currentScreen();
    QLineEdit *email = shownSoon<QLineEdit>(signIn, QStringLiteral("emailField"));
    click(email);
    type(email, adminEmail);
    QLineEdit *password = shown<QLineEdit>(signIn, QStringLiteral("passwordField"));
    click(password);
    type(password, kAdminPassword);
    click(shown<QPushButton>(signIn, QStringLiteral("submitButton")));
    // The current screen is asked for anew on each poll because a successful sign-in replaces it;
    // the sign-in widget held above would never show a store tile.
    ASSERT_TRUE(waitUntil([&] { return shown<QWidget>(currentScreen(), "storeTile") != nullptr; }, 20s)) << where();
}

// An empty store id takes the first visible tile; otherwise the tile's storeId property must
// match.
void ApplicationRoadTest::linkTerminal(const QString &storeId)
{
    QWidget *tile = nullptr;
    for (QWidget *shownTile : currentScreen()->findChildren<QWidget *>(QStringLiteral("storeTile"))) {
        if (shownTile->isVisible() && !tile && (storeId.isEmpty() || shownTile->property("storeId") == storeId))
            tile = shownTile;
    }
    ASSERT_NE(tile, nullptr) << "no tile of the store " << storeId.toStdString() << "; " << where();
    click(tile);
    linkTerminalFromStore();
}

// Starts on the screen that offers the point-of-sales entry and expects the store to list exactly
// one terminal. It then sets that terminal up, confirms the till count and ends at the staff
// login.
void ApplicationRoadTest::linkTerminalFromStore()
{
    QPushButton *pointOfSales = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (pointOfSales = shown<QPushButton>(currentScreen(), "pointOfSalesEntry")); }))
        << where();
    click(pointOfSales);
    ListTerminalScreen *terminals = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            terminals = shown<ListTerminalScreen>(currentScreen());
            return terminals && terminals->cards().size() == 1;
        },
        20s))
        << where();
    QPushButton *setUp = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (setUp = shown<QPushButton>(terminals->cards().at(0), "setupButton")); }));
    click(setUp);
    auto *setUpDialog = terminals->findChild<TillConfigAlertDialog *>();
    ASSERT_NE(setUpDialog, nullptr);
    countAndConfirm(setUpDialog, {{QStringLiteral("20"), QStringLiteral("5")}});
    ASSERT_TRUE(settlesAt(QStringLiteral("/staff-login"))) << where();
}

void ApplicationRoadTest::staffLogsIn(const QString &staffId, const QString &pin)
{
    TerminalStaffAuthScreen *login = nullptr;
    QWidget *cell = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            login = shown<TerminalStaffAuthScreen>(window.get());
            return login && (cell = shown<QWidget>(login, QStringLiteral("staffCell_") + staffId)) != nullptr;
        },
        20s))
        << where();
    click(shownSoon<QWidget>(cell, QStringLiteral("staffPhoto")));
    PasswordNumPad *pad = nullptr;
    // The PIN is sent to whichever widget has the focus, so the pad must own it before the first
    // key; otherwise digits would go elsewhere.
    ASSERT_TRUE(waitUntil([&] { return (pad = shown<PasswordNumPad>(login)) && pad->hasFocus(); }));
    QTest::keyClicks(QApplication::focusWidget(), pin);
    ASSERT_TRUE(settlesAt(QStringLiteral("/terminal/customer"))) << where();
}

// Runs the four opening steps in the one order that works, since each starts on the screen where
// the one before it ends. A fatal failure stops the chain; one in the last step is left for the
// calling test to check.
void ApplicationRoadTest::openTerminalAs(const QString &staffId, const QString &pin)
{
    startApplication();
    ASSERT_FALSE(HasFatalFailure());
    signInAsAdministrator();
    ASSERT_FALSE(HasFatalFailure());
    linkTerminal();
    ASSERT_FALSE(HasFatalFailure());
    staffLogsIn(staffId, pin);
}

} // namespace pos::test
