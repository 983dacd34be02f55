// A new serial-numbered product from the catalogue to the customer and back, through the application's screens:
// the administrator adds the product (its picture picked from a file) in the store's catalogue and links the
// terminal; the manager buys one unit of it in from a supplier with its IMEI; a walk-in sale sells the unit, and
// scanning it again is refused; a guest return takes it back; then the invoice reports list the sale and the
// return, and the batch's timeline shows both.

#include "bloc/cart_bloc.h"
#include "e2e/e2e_fixture.h"
#include "model/product/product_model.h"
#include "route/app_router.h"
#include "sandbox_store.h"
#include "screen/sales/sales_home_screen.h"
#include "screen/sales_return/sales_return_home_screen.h"
#include "screen/sales_return/sales_return_product_listing_sction.h"
#include "screen/sales_return/sales_return_reason_alert_dialog.h"
#include "shell/app.h"
#include "support/screenshot.h"
#include "widget/returns/imei_or_sn_number_selector_alert_dialog_for_sales_return.h"
#include "widget/returns/return_button.h"
#include "widget/tiles/cart_item_tile.h"
#include "widget/tiles/gradient_card.h"
#include "widget/tiles/return_product_listing_item_tile.h"
#include "widget/timeline_history/timeline_entries.h"
#include "widget/timeline_history/timeline_history_widget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace pos::test {
namespace {

using namespace std::chrono_literals;

// Follows one serial-numbered unit, kNewProductImei, through stages that form a chain: the sale
// needs the batch from the purchase, the refusal needs the sale, and the return needs the sale's
// invoice number. The stages act through the widgets, and their effects are checked on the screen,
// in the records of server->store(), or in both. The id from storedProduct() is what batchOf() and
// shownLine() are asked for later, while sale.number and returnNumber find the rows in lists and
// reports. An ASSERT inside a helper leaves just that helper, so the test asks HasFatalFailure()
// after such calls before it goes on.
const QString kName = QStringLiteral("Orbit S 64GB");
const QString kBarcode = QStringLiteral("5060000000998");
const QString kNewProductImei = QStringLiteral("356938035650011");

// Holds what the test needs before and during the catalogue stage: a picture file written in
// SetUp(), the form-filling step that picks it, and a lookup of the product that results.
class SerialisedProductRoadE2EAuthEmulator : public ApplicationRoadTest
{
protected:
    // Looks the product up by name in the stored records, since its id is not known until the form
    // has created it. A record without a name reads as an empty string and is passed over; with no
    // match the result is nullopt, which the test asserts against before using the id.
    std::optional<ProductModel> storedProduct() const
    {
        for (const Json &product : server->store().all(QStringLiteral("Product"))) {
            if (product.value("name", std::string()) == kName.toStdString())
                return ProductModel::fromJson(product);
        }
        return std::nullopt;
    }

    // The administrator, on the store's pages, adds the product to the catalogue.
    void addProductToCatalogue()
    {
        // Needs the administrator to be signed in already, with the store's tile on the current
        // screen.
        click(shown<QWidget>(currentScreen(), "storeTile"));
        // The lambda stores the lookup in the pointer and gives the same pointer back as the
        // condition, so when the wait succeeds the pointer is set to the widget that ended it. The
        // other waits for a widget work the same way.
        QPushButton *products = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (products = shown<QPushButton>(currentScreen(), "productsEntry")); }))
            << where();
        click(products);
        QWidget *add = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (add = shown<QWidget>(window.get(), "addToCatalogue")); })) << where();
        click(add);
        QWidget *form = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (form = shown<QWidget>(window.get(), "AddProductScreen")); })) << where();
        // The ASSERT ends the lambda, not the step: a missing field is recorded and the next fill
        // still runs. The HasFatalFailure() check after the product type is chosen stops the step
        // for these three fields as well.
        const auto fill = [&](const QString &name, const QString &text) {
            QLineEdit *field = shownSoon<QLineEdit>(form, name);
            ASSERT_NE(field, nullptr) << name.toStdString();
            click(field);
            type(field, text);
        };
        fill(QStringLiteral("name"), kName);
        fill(QStringLiteral("description"), QStringLiteral("A phone of the new range"));
        fill(QStringLiteral("barcode"), kBarcode);
        chooseInComboBox(shown<QComboBox>(form, QStringLiteral("productType")), QStringLiteral("Product"));
        ASSERT_FALSE(HasFatalFailure());

        // The category from the drop-down's list: the item made current and ticked with the space bar.
        click(shown<QWidget>(form, QStringLiteral("categoryField")));
        // The list is looked for under the application's top-level windows rather than under the
        // form, so it is found when the drop-down is a window of its own. It counts as ready when
        // it is visible and already offers "Phones", so the wait also covers categories that
        // arrive late.
        QListWidget *list = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (auto *found = top->findChild<QListWidget *>(QStringLiteral("categoryList"));
                    found && found->isVisible() &&
                    !found->findItems(QStringLiteral("Phones"), Qt::MatchExactly).isEmpty())
                    list = found;
            }
            return list != nullptr;
        })) << where();
        // front() has an item to take because the wait accepted nothing but a list with an exact
        // match for "Phones".
        QListWidgetItem *phones = list->findItems(QStringLiteral("Phones"), Qt::MatchExactly).front();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(phones).center());
        // A click on the middle of the row makes it current but need not hit its tick box. The
        // space bar toggles, so pressing it when the click had already ticked the item would
        // untick it again.
        if (phones->checkState() != Qt::Checked)
            QTest::keyClick(list, Qt::Key_Space);
        ASSERT_EQ(phones->checkState(), Qt::Checked);
        // The drop-down has to be gone before the form is used further; while it is open, the next
        // click could go to it instead of the check box.
        QTest::keyClick(list, Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return !list->isVisible(); })) << where();

        auto *serials = shown<QCheckBox>(form, QStringLiteral("enableSerialNumber"));
        ASSERT_NE(serials, nullptr);
        // On its box: the row is wider than the box and its text.
        QTest::mouseClick(serials, Qt::LeftButton, {}, QPoint(8, serials->height() / 2));
        ASSERT_TRUE(serials->isChecked());

        // The picture: "Gallery" in the source question, then the file in the file dialog.
        click(shown<QWidget>(form, QStringLiteral("selectPicture")));
        QWidget *source = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (source = shownDialog<QWidget>(QStringLiteral("pickImageDialog"))); }))
            << where();
        QPushButton *gallery = nullptr;
        // The conditional keeps an earlier find when a later button has another caption, so the
        // buttons after "Gallery" do not reset the pointer.
        for (QPushButton *button : source->findChildren<QPushButton *>())
            gallery = button->text() == QStringLiteral("Gallery") ? button : gallery;
        click(gallery);
        QFileDialog *files = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            // Reset on each poll, so a dialog seen in an earlier round and closed since does not
            // count as found.
            files = nullptr;
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *dialog = qobject_cast<QFileDialog *>(top); dialog && dialog->isVisible())
                    files = dialog;
            return files != nullptr;
        })) << where();
        // The file's path typed into the dialog's name field, then Enter.
        QLineEdit *name = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        // The object name belongs to the line edit of Qt's own widget dialog, so this step relies
        // on that dialog being shown and not the platform's native one.
        ASSERT_NE(name, nullptr);
        click(name);
        // The path is a full one inside the temporary directory, so the folder in which the dialog
        // happens to open makes no difference.
        type(name, m_picture);
        QTest::keyClick(name, Qt::Key_Return);
        // The preview shows that the form has taken the picture. Pressing "createProduct" before
        // that could submit the product without it, and the later check for a stored image would
        // fail.
        ASSERT_TRUE(waitUntil([&] { return shown<QWidget>(form, QStringLiteral("imagePreview")) != nullptr; }))
            << where();
        shoot(window.get(), QStringLiteral("e2e_product_form"));

        // Cleared just before the press, so the success message waited for below cannot be one
        // left from an earlier action.
        toasts.clear();
        click(shown<QPushButton>(form, QStringLiteral("createProduct")));
        ASSERT_TRUE(
            waitUntil([&] { return toasts.messages().contains(QStringLiteral("Product Created Successfully")); }, 20s))
            << where();
        // The toast alone does not show that the form has closed. The next stage works on the page
        // beneath it, so the step ends when the form is no longer shown.
        ASSERT_TRUE(waitUntil([&] { return !shown<QWidget>(window.get(), "AddProductScreen"); })) << where();
    }

    // The base class sets up first. A fatal failure there returns from its own SetUp() and not
    // from this one, hence the check before going on.
    void SetUp() override
    {
        ApplicationRoadTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(m_pictures.isValid());
        // filePath() just composes the name; the file exists once save() has written it, in the
        // format that the .png suffix selects.
        m_picture = m_pictures.filePath(QStringLiteral("orbit.png"));
        // A QImage made from a size starts with undefined pixels, so it is filled with one colour
        // before it is saved.
        QImage picture(64, 64, QImage::Format_RGB32);
        picture.fill(QColor(0x21, 0x96, 0xf3));
        ASSERT_TRUE(picture.save(m_picture));
    }

    // Removes the directory and the picture in it when it is destroyed. As a member of the fixture
    // it lasts for the whole test, so the file is there when the form reads it.
    QTemporaryDir m_pictures;
    QString m_picture;
};

TEST_F(SerialisedProductRoadE2EAuthEmulator, AddedBoughtInSoldRefusedAgainReturnedAndShownInReportsAndTimeline)
{
    // The run starts with the administrator on the store's pages; the terminal is linked and a
    // staff member logs in after the product exists.
    startApplication();
    ASSERT_FALSE(HasFatalFailure());
    signInAsAdministrator();
    ASSERT_FALSE(HasFatalFailure());

    // 1. The administrator adds the product; the catalogue holds it, serial-numbered, with its picture.
    addProductToCatalogue();
    ASSERT_FALSE(HasFatalFailure());
    const std::optional<ProductModel> product = storedProduct();
    ASSERT_TRUE(product.has_value());
    EXPECT_TRUE(product->enableSerialNumber);
    // addProductToCatalogue() ticks no option for stock, so this checks what the form stores
    // without one. The remaining stock asserted in later stages depends on it.
    EXPECT_TRUE(product->enableStock);
    EXPECT_EQ(product->barcode, kBarcode);
    // The category was ticked by its caption, "Phones", and is stored by its id, "c-phones".
    EXPECT_EQ(product->categories, QStringList{QStringLiteral("c-phones")});
    EXPECT_FALSE(product->image.isEmpty());
    shoot(window.get(), QStringLiteral("e2e_product_added"));

    // 2. The terminal linked, the manager buys one unit in with its IMEI.
    linkTerminalFromStore();
    ASSERT_FALSE(HasFatalFailure());
    staffLogsIn(QStringLiteral("st-alex"), QStringLiteral("1111"));
    ASSERT_FALSE(HasFatalFailure());
    chooseSupplier(QStringLiteral("Northgate"));
    ASSERT_FALSE(HasFatalFailure());
    openPartyAction(QStringLiteral("PURCHASE"));
    ASSERT_FALSE(HasFatalFailure());
    // The second price, 399, returns as the sale's total in stage 3 and as a text of the report
    // row in stage 6, so the three have to change together.
    addBatch(kBarcode, QStringLiteral("New"), QStringLiteral("250"), QStringLiteral("399"), {kNewProductImei});
    ASSERT_FALSE(HasFatalFailure());
    const InvoiceModel purchase = checkOut(QStringLiteral("Bank Direct"));
    ASSERT_FALSE(HasFatalFailure());
    // A snapshot: bought is a value that later stages do not alter, so the test calls batchOf()
    // again after the sale and after the return.
    const ProductBatchModel bought = batchOf(product->id);
    EXPECT_TRUE(bought.isSerialNumberSellable(kNewProductImei));
    EXPECT_DOUBLE_EQ(bought.remainingStock, 1);

    // 3. A walk-in sale of the unit by its IMEI, paid in cash.
    openSection(QStringLiteral("Customer"));
    ASSERT_TRUE(settlesAt(QStringLiteral("/terminal/customer"))) << where();
    GradientCard *guest = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (guest = menuTile(QStringLiteral("Guest\nCheckout"))) != nullptr; })) << where();
    click(guest);
    ASSERT_TRUE(settlesAt(QStringLiteral("/terminal/customer/guest"))) << where();
    ASSERT_NE(shownSoon<SalesHomeScreen>(window.get()), nullptr);
    // qWait() keeps the event loop running, so events still queued from opening the screen are
    // handled before the scan arrives.
    QTest::qWait(200);
    scan(kNewProductImei);
    ASSERT_TRUE(waitUntil([&] { return shownLine(product->id) != nullptr; })) << where();
    // Finding a line for the product is not enough: the line has to carry the scanned unit's
    // number, and no other.
    EXPECT_EQ(shownLine(product->id)->line().sn, QStringList{kNewProductImei});
    const InvoiceModel sale = checkOut(QStringLiteral("Cash"));
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_DOUBLE_EQ(sale.totalPrice, 399);
    // The same question was answered with true after the purchase; the sale turns it to false,
    // which is what the second scan runs into.
    EXPECT_FALSE(batchOf(product->id).isSerialNumberSellable(kNewProductImei));
    shoot(window.get(), QStringLiteral("e2e_serialised_sold"));

    // 4. Scanned again, the sold unit is refused and no line shows.
    ASSERT_TRUE(waitUntil([&] { return (guest = menuTile(QStringLiteral("Guest\nCheckout"))) != nullptr; })) << where();
    click(guest);
    ASSERT_TRUE(settlesAt(QStringLiteral("/terminal/customer/guest"))) << where();
    ASSERT_NE(shownSoon<SalesHomeScreen>(window.get()), nullptr);
    QTest::qWait(200);
    toasts.clear();
    scan(kNewProductImei);
    // The text names the unit, here "IMEI / Serial Number 356938035650011 is already sold", so a
    // refusal for another reason does not pass.
    ASSERT_TRUE(waitUntil([&] {
        return toasts.messages().contains(
            QStringLiteral("IMEI / Serial Number %1 is already sold").arg(kNewProductImei));
    })) << where();
    // The absence of a line cannot be waited for, since it holds from the start. The pause gives a
    // line that is added late the time to show up before the check.
    QTest::qWait(200);
    EXPECT_EQ(shownLine(product->id), nullptr);
    EXPECT_EQ(invoicesPosted(), 2) << "the purchase and the sale";

    // 5. A guest return of the sale: its row's "Return" in the list of walk-in sales, the line tapped, the reason
    // given, the unit ticked, and the refund paid in cash.
    openSection(QStringLiteral("Customer"));
    ASSERT_TRUE(settlesAt(QStringLiteral("/terminal/customer"))) << where();
    GradientCard *guestReturn = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (guestReturn = menuTile(QStringLiteral("Guest\nReturn"))) != nullptr; }))
        << where();
    click(guestReturn);
    ASSERT_TRUE(settlesAt(QStringLiteral("/terminal/customer/guest-sales-list"))) << where();
    QPushButton *returnSale = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            // The row is found by the sale's number in the "Invoice" column, and the button is
            // taken from the same row's "Return Invoice" cell. Both are looked up anew in each
            // poll, because the table may still be filling; without a cell the pointer goes back
            // to null.
            QWidget *cell = cellWidgetOfRow(window.get(), QStringLiteral("Invoice"), QString::number(sale.number),
                                            QStringLiteral("Return Invoice"));
            returnSale = cell ? cell->findChild<QPushButton *>() : nullptr;
            return returnSale && returnSale->isVisible();
        },
        20s))
        << shownTableRows(window.get()).join(QLatin1Char('\n')).toStdString() << "; " << where();
    shoot(window.get(), QStringLiteral("e2e_serialised_sales_for_return"));
    click(returnSale);
    SalesReturnHomeScreen *returns = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (returns = shown<SalesReturnHomeScreen>(window.get())) != nullptr; }, 20s))
        << where();
    // The sale had one line, so one tile is expected; waiting for exactly that also makes front()
    // below the right one.
    ASSERT_TRUE(waitUntil([&] { return returns->listing()->soldLineTiles().size() == 1; })) << where();
    tap(returns->listing()->soldLineTiles().front());
    SalesReturnReasonDialog *reason = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (reason = shownDialog<SalesReturnReasonDialog>()) != nullptr; })) << where();
    click(reason->reasonField());
    type(reason->reasonField(), QStringLiteral("changed their mind"));
    // The reason has to be saved first: the picker of units is waited for after this press.
    click(reason->saveButton());
    ImeiOrSnNumberSelectorAlertDialogForSalesReturn *selector = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        return (selector = shownDialog<ImeiOrSnNumberSelectorAlertDialogForSalesReturn>()) != nullptr;
    })) << where();
    auto *units = selector->findChild<QListWidget *>(QStringLiteral("serialList"));
    ASSERT_NE(units, nullptr);
    // The picker of a real return in the till's 1280 x 720 window: inside it and centred, clear of its title bar.
    {
        // frameGeometry() includes the dialog's title bar and is in screen coordinates. The
        // window's rectangle is therefore mapped to the screen too, starting at its client area,
        // so contains() fails when the title bar sticks out at the top.
        const QRect shownAt = selector->frameGeometry();
        const QRect windowAt(window->mapToGlobal(QPoint(0, 0)), window->size());
        EXPECT_TRUE(windowAt.contains(shownAt));
        // QRect::center() works in whole pixels, so an exact match cannot be asked for. In a
        // window 1280 wide at x = 0 the centre is 639; a dialog 401 wide placed at 439 or 440 has
        // its centre at 639 or 640, off by 0 or 1.
        EXPECT_LE(std::abs(shownAt.center().x() - windowAt.center().x()), 1);
        saveScreenComposite(window.get(), QStringLiteral("e2e_serialised_return_imei_picker"));
    }
    // Fatal, because item(0) on the next line would be null in an empty list.
    ASSERT_EQ(units->count(), 1);
    EXPECT_EQ(units->item(0)->text(), kNewProductImei);
    tickSerials(selector, {kNewProductImei});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitUntil([&] {
        // The return is collected in a cart type of its own, read here from the bloc. The size is
        // tested before begin() is dereferenced, and the wait makes sure that the ticked unit has
        // reached the cart before checkout starts.
        const CartModel cart = root->cartBloc()->currentCart(CartType::guest_sales_return);
        return cart.items.size() == 1 && cart.items.begin()->second.sn == QStringList{kNewProductImei};
    })) << where();
    shoot(window.get(), QStringLiteral("e2e_serialised_return_cart"));
    const Json refund = checkOutRecord(QStringLiteral("Cash"), QStringLiteral("InvoiceReturn"));
    ASSERT_FALSE(HasFatalFailure());
    const ProductBatchModel returned = batchOf(product->id);
    EXPECT_TRUE(returned.isSerialNumberSellable(kNewProductImei)) << "the unit is back on sale";
    EXPECT_DOUBLE_EQ(returned.remainingStock, 1);
    // value() throws on JSON that is not an object, so this is asserted first. With the default 0,
    // a record without a return number then fails the check that it is above zero.
    ASSERT_TRUE(refund.is_object());
    const int returnNumber = refund.value("returnNumber", 0);
    EXPECT_GT(returnNumber, 0);

    // 6. The invoice reports: the sale among the sales, its return among the sales returns.
    const auto report = [&](const QString &tile, const QStringList &texts, const QString &shot) {
        // Both calls start from the Reports section, so the second does not depend on where the
        // first ended. The asserts leave just this lambda, which is why each call is followed by a
        // check of HasFatalFailure().
        openSection(QStringLiteral("Reports"));
        ASSERT_TRUE(settlesAt(QStringLiteral("/terminal/reports"))) << where();
        GradientCard *invoices = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (invoices = menuTile(QStringLiteral("Invoices"))) != nullptr; })) << where();
        click(invoices);
        GradientCard *kind = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (kind = menuTile(tile)) != nullptr; })) << where();
        click(kind);
        ASSERT_TRUE(waitUntil([&] { return showsRowWith(window.get(), texts); }, 20s))
            << texts.join(QStringLiteral(", ")).toStdString() << " not in\n"
            << shownTableRows(window.get()).join(QLatin1Char('\n')).toStdString() << "\n"
            << where();
        shoot(window.get(), shot);
    };
    // The sale's row has to show its number together with the price of 399; the return below is
    // matched by its number alone.
    report(QStringLiteral("Sales"), {QString::number(sale.number), QStringLiteral("399")},
           QStringLiteral("e2e_serialised_sales_report"));
    ASSERT_FALSE(HasFatalFailure());
    report(QStringLiteral("Sales\nReturn"), {QString::number(returnNumber)},
           QStringLiteral("e2e_serialised_returns_report"));
    ASSERT_FALSE(HasFatalFailure());

    // 7. The batch's timeline, from the product batches' list: the purchase, the sale and the return.
    openSection(QStringLiteral("Inventory"));
    ASSERT_TRUE(settlesAt(QStringLiteral("/terminal/inventory"))) << where();
    GradientCard *batches = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (batches = menuTile(QStringLiteral("Product\nBatches"))) != nullptr; }))
        << where();
    click(batches);
    const ProductBatchModel batch = batchOf(product->id);
    ASSERT_TRUE(waitUntil([&] { return showsRowWith(window.get(), {kName}); }, 20s))
        << shownTableRows(window.get()).join(QLatin1Char('\n')).toStdString() << "\n"
        << where();
    shoot(window.get(), QStringLiteral("e2e_serialised_batches"));
    // A lambda called on the spot lets row be const although a loop finds it. It comes out empty
    // when no row names the product, and otherwise supplies the text for the failure message of
    // the click below.
    const QStringList row = [&] {
        for (const QString &shownRow : shownTableRows(window.get()))
            if (shownRow.contains(kName))
                return shownRow.split(QStringLiteral(" | "));
        return QStringList();
    }();
    ASSERT_FALSE(row.isEmpty());
    ASSERT_TRUE(clickCell(window.get(), QStringLiteral("Product"), kName, QStringLiteral("View")))
        << row.join(QStringLiteral(" | ")).toStdString();
    TimelineHistoryWidget *timeline = nullptr;
    QStringList kinds;
    ASSERT_TRUE(waitUntil(
        [&] {
            // Widget and titles are read afresh in each poll, so titles from an earlier round are
            // not counted twice. While no timeline is shown, the loop runs over an empty list.
            timeline = shown<TimelineHistoryWidget>(window.get());
            kinds.clear();
            for (const ProductBatchTimelineEntryModel &entry :
                 timeline ? timeline->entries() : QList<ProductBatchTimelineEntryModel>())
                kinds.append(timelineTitle(entry));
            return kinds.contains(QStringLiteral("SALE")) && kinds.contains(QStringLiteral("SALES RETURN"));
        },
        20s))
        << kinds.join(QStringLiteral(", ")).toStdString() << "; " << where();
    // timeline is not null from here on: the wait succeeds when kinds holds both titles, and they
    // can come from nothing but a widget found in the same poll.
    EXPECT_TRUE(kinds.contains(QStringLiteral("PURCHASE"))) << kinds.join(QStringLiteral(", ")).toStdString();
    // The purchase and the sale each link their invoice ("#number"), which opens the document.
    for (const ProductBatchTimelineEntryModel &entry : timeline->entries()) {
        // The return's entry matches neither title and is passed over, so no link is demanded of
        // it.
        const QString title = timelineTitle(entry);
        if (title == QLatin1String("PURCHASE") || title == QLatin1String("SALE")) {
            const std::optional<TimelineLink> link = timelineLink(entry);
            ASSERT_TRUE(link.has_value()) << title.toStdString();
            EXPECT_TRUE(link->text.startsWith(QLatin1Char('#'))) << link->text.toStdString();
        }
    }
    shoot(window.get(), QStringLiteral("e2e_serialised_timeline"));

    // 8. The purchase's link on its card opens the purchase document.
    QLabel *purchaseLink = nullptr;
    for (QWidget *card : timeline->findChildren<QWidget *>(QStringLiteral("timelineCard"))) {
        const auto *title = card->findChild<QLabel *>(QStringLiteral("timelineTitle"));
        // contains() allows for other text around the title. "RETURN" is excluded because a title
        // such as "PURCHASE RETURN" would contain "PURCHASE" as well.
        if (title && title->text().contains(QLatin1String("PURCHASE")) &&
            !title->text().contains(QLatin1String("RETURN")))
            purchaseLink = card->findChild<QLabel *>(QStringLiteral("invoiceLink"));
    }
    ASSERT_NE(purchaseLink, nullptr);
    // Emitting the signal takes the place of a mouse click on the link, whose position inside the
    // label would have to be worked out. The argument is the label's whole text, where Qt itself
    // would pass the link's target.
    emit purchaseLink->linkActivated(purchaseLink->text());
    // The page is found by its name: the class declares no meta-object of its own, so a cast to it matches any widget.
    const QString documentName = QStringLiteral("purchaseReportDetailedViewScreen");
    ASSERT_TRUE(waitUntil([&] { return shown<QWidget>(window.get(), documentName) != nullptr; }, 20s)) << where();
    // One document for one press, shown once its page transition is over.
    QTest::qWait(600);
    // Hidden pages of the same name are left out of the count. Two visible ones would mean that
    // the link had been handled twice.
    int documents = 0;
    for (QWidget *page : window->findChildren<QWidget *>(documentName))
        documents += page->isVisible() ? 1 : 0;
    EXPECT_EQ(documents, 1);
    shoot(window.get(), QStringLiteral("e2e_serialised_timeline_purchase_document"));
    (void)purchase;
    (void)batch;
}

} // namespace
} // namespace pos::test
