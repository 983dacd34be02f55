// The batch picker against the loopback backend: which rows a page gives, the tick box's guards, "Select all",
// the count on "Proceed transfer" and a scanned code taking over the search.

#include "route/route_paths.h"
#include "screen/transfer_stock/create/transfer_stock_bloc_provider.h"
#include "screen/transfer_stock/create/transfer_stock_home_screen.h"
#include "screen/transfer_stock/transfer_fixture.h"
#include "screen/transfer_stock/transfer_grid.h"
#include "support/screenshot.h"
#include "widget/controls/suggestion_field.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QFont>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace pos::test::transfer {
namespace {

// Drives the batch picker through its real screen, with the backend's answers scripted. SetUp
// scripts the batch page, opens the stock transfer list, waits for the grid to settle and keeps
// the screen, its grid, its row source and the bloc for the tests. Those act by clicks, keys or
// direct bloc calls, and read the outcome from the rows, the bloc, the button, the toasts or the
// recorded requests. The page must be scripted before the screen opens, because the opening load
// already asks for it.
class TransferPickerTest : public TransferTest
{
protected:
    void SetUp() override
    {
        TransferTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so without this check the
        // code below would run on a half-built fixture.
        if (HasFatalFailure())
            return;
        // Three units left of four (one never indexed gets no row), a batch with nothing to sell, one without a
        // barcode and a plain batch of two.
        apiServer.on(
            "GET", "/product/batch/s1",
            ScriptedReply::json(
                200, pageReply(
                         "productBatches",
                         {batchJson("b1", 501,
                                    {{"serialNumberIndexes", {"A", "B", "C", "D"}},
                                     {"serialNumberAvailable", {"B", "C", "D", "X"}},
                                     {"availableStock", 3}}),
                          batchJson("b2", 502, {{"serialNumberAvailable", {"B"}}, {"availableStock", 0}}),
                          batchJson("b3", 503,
                                    {{"barcode", ""}, {"serialNumberAvailable", Json::array()}, {"availableStock", 4}}),
                          batchJson("b4", 504, {{"serialNumberAvailable", Json::array()}, {"availableStock", 2}})},
                         1)));
        // The cast gives null if another screen opened. A fatal failure in SetUp makes GoogleTest
        // skip the test body, so the tests use these pointers unchecked.
        screen = qobject_cast<TransferStockHomeScreen *>(open(paths::stockTransferList));
        ASSERT_TRUE(screen);
        grid = settledGrid(screen->table());
        ASSERT_TRUE(grid);
        source = screen->table()->source();
        bloc = &TransferStockBlocProvider::of(screen);
    }

    QStringList skus() const
    {
        QStringList list;
        for (int r = 0; r < source->rowCount(); ++r)
            list << source->text(r, QStringLiteral("sku"));
        return list;
    }

    TransferStockHomeScreen *screen = nullptr;
    PagedGridView *grid = nullptr;
    create::Source *source = nullptr;
    TransferStockBloc *bloc = nullptr;
};

TEST_F(TransferPickerTest, UnitsOfASerialBatchAreRowsOfOneAndEmptyBatchesNone)
{
    // Of the first batch's available serials B, C, D and X, X is not in serialNumberIndexes and
    // gives no row. The suffixes match the places of the others there counted from zero, B being 1
    // and D being 3. The second batch lists a serial but has no stock, so it is left out.
    EXPECT_EQ(skus(), (QStringList{"AB501SN1", "AB501SN2", "AB501SN3", "AB503", "AB504"}));
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(source->text(r, QStringLiteral("availableStock")), "1");
        EXPECT_EQ(source->text(r, QStringLiteral("sn")), QString(QChar('B' + r)));
    }
    EXPECT_EQ(source->text(4, QStringLiteral("availableStock")), "2");
    EXPECT_EQ(source->text(4, QStringLiteral("sn")), "-");
    const RecordedRequest request = requestsTo("GET", "/product/batch/s1").value(0);
    EXPECT_EQ(request.query, "query=&page=0&category=&productStatus=inStock&type=all&orderBy=name&sortBy=asc");
}

TEST_F(TransferPickerTest, TickBoxGuardsAndSelectAllSkipsRefusedRowsWithOneToast)
{
    ASSERT_TRUE(clickTick(grid, QStringLiteral("stockTransferCheckBox:AB503")));
    EXPECT_EQ(toasts.messages().value(0), "To avoid duplicate listings, please ensure your Handset 503 includes a "
                                          "valid EAN/Barcode before initiating transfer !");
    // The selection has no value until something is first ticked, so hasValue() has to be asked
    // before value().
    EXPECT_FALSE(bloc->selectedProductBatchList().hasValue() &&
                 bloc->selectedProductBatchList().value().contains(QStringLiteral("AB503")));
    EXPECT_FALSE(screen->proceedButton()->isVisible());

    ASSERT_TRUE(clickTick(grid, QStringLiteral("stockTransferCheckBox:AB501SN2")));
    EXPECT_EQ(screen->proceedButton()->badgeText(), "1");
    EXPECT_TRUE(screen->proceedButton()->isVisible());
    ASSERT_TRUE(clickTick(grid, QStringLiteral("stockTransferCheckBox:AB501SN2")));
    EXPECT_TRUE(bloc->selectedProductBatchList().value().isEmpty());

    // Drops the toast of the refused tick above, so the count below covers the heading click
    // alone.
    toasts.clear();
    clickHeading(grid);
    EXPECT_EQ(bloc->selectedProductBatchList().value().keys(),
              (QList<QString>{"AB501SN1", "AB501SN2", "AB501SN3", "AB504"}));
    EXPECT_EQ(toasts.messages().size(), 1);
    // AB503 stays unticked, yet the heading flips: a refused row does not hold it at "Select all".
    EXPECT_EQ(source->headerData(0, Qt::Horizontal).toString(), "Unselect all");
    EXPECT_EQ(screen->proceedButton()->badgeText(), "4");
    saveScreenshot(screen, QStringLiteral("transfer_picker_ticked"));

    clickHeading(grid);
    EXPECT_TRUE(bloc->selectedProductBatchList().value().isEmpty());
    EXPECT_EQ(source->headerData(0, Qt::Horizontal).toString(), "Select all");
}

TEST_F(TransferPickerTest, BadgeCountsUpTo999)
{
    // In a till's larger type the button must grow with its label.
    QLabel *label = nullptr;
    for (QLabel *child : screen->proceedButton()->findChildren<QLabel *>()) {
        if (child->text() == QLatin1String("Proceed transfer"))
            label = child;
    }
    ASSERT_NE(label, nullptr);
    QFont large = label->font();
    large.setPixelSize(22);
    label->setFont(large);
    const ProductBatchModel batch = ProductBatchModel::fromJson(batchJson("b9", 900));
    QList<std::pair<QString, ProductBatchModel>> rows;
    // The selection is keyed by SKU, so the suffixes 0 to 998 make 999 separate entries from one
    // batch; SN999 below is the thousandth and turns the badge to "999+".
    for (int i = 0; i < 999; ++i)
        rows.append({QStringLiteral("AB900SN%1").arg(i), batch});
    bloc->addAllToList(rows);
    EXPECT_EQ(screen->proceedButton()->badgeText(), "999");
    bloc->addToList(batch, QStringLiteral("AB900SN999"));
    EXPECT_EQ(screen->proceedButton()->badgeText(), "999+");
    // The whole label shows beside the widest badge.
    EXPECT_GE(label->width(), label->sizeHint().width());
    // geometry() is in the coordinates of the label's parent, so comparing it with the button's
    // rect relies on the label being a direct child of the button.
    EXPECT_TRUE(screen->proceedButton()->rect().contains(label->geometry()));
    QTest::mouseClick(screen->proceedButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(location(), paths::stockTransferCreate);
}

TEST_F(TransferPickerTest, AScanReplacesTheSearchText)
{
    screen->searchField()->setText(QStringLiteral("pho"));
    // Opening the screen already recorded a request with an empty query, so the wait looks at the
    // last request's query, not just at whether one exists.
    ASSERT_TRUE(waitUntil([&] {
        const auto requests = requestsTo("GET", "/product/batch/s1");
        return !requests.isEmpty() && queryValue(requests.last(), QStringLiteral("query")) == "pho";
    }));
    ASSERT_TRUE(waitUntil([&] { return !screen->table()->isLoading(); }));
    settle(100);
    screen->searchField()->completer()->popup()->hide();
    // The scanner types fast and ends with Enter, wherever the keyboard is.
    QWidget *target = router->view();
    // The keys go to the router's view, not to the search field, so the text has to reach the
    // field through the handling of scans.
    for (const QChar c : QStringLiteral("AB501SN2"))
        QTest::keyClick(target, c.toLatin1());
    QTest::keyClick(target, Qt::Key_Return);
    // Equality shows that "pho" was replaced; appending would give "phoAB501SN2".
    ASSERT_TRUE(waitUntil([&] { return screen->searchField()->text() == QLatin1String("AB501SN2"); }));
    EXPECT_EQ(screen->query().query, "AB501SN2");
    EXPECT_FALSE(screen->sortFieldBox()->isEnabled());
    ASSERT_TRUE(waitUntil([&] {
        const auto requests = requestsTo("GET", "/product/batch/s1");
        return !requests.isEmpty() && queryValue(requests.last(), QStringLiteral("query")) == "AB501SN2";
    }));
}

} // namespace
} // namespace pos::test::transfer
