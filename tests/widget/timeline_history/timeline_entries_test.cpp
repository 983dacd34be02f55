// The batch timeline's entries and texts: the kinds and quantities of the merged lines, their order, the one-unit
// filter, titles, chips, the batch edit pieces and the formats.

#include "widget/timeline_history/timeline_entries.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace pos {
namespace {

using Kind = ProductBatchTimelineInvoice;

// The fixed number, staff and terminal names reappear in the texts expected below, such as the
// "#41" link. The balance matters too: above zero it turns a sale's title into a reserve and adds
// a balance chip.
InvoiceModel invoiceOfType(const QString &type, double balance = 0)
{
    InvoiceModel invoice;
    invoice.type = type;
    invoice.number = 41;
    invoice.totalBalance = balance;
    StaffModel staff;
    staff.name = QStringLiteral("ANNA");
    invoice.staffData = staff;
    TerminalModel terminal;
    terminal.name = QStringLiteral("Till 1");
    invoice.terminalData = terminal;
    return invoice;
}

// The time becomes createdOn, which places the entry in the merged order. Tests that index the
// result rely on it.
SaleModel timelineSaleLine(const QString &type, qint64 time, double balance = 0)
{
    SaleModel line;
    line.invoiceData = invoiceOfType(type, balance);
    line.createdOn = time;
    line.quantitySold = 1;
    line.price = 12.5;
    line.totalSoldValue = 12.5;
    return line;
}

PurchaseModel timelinePurchaseLine(const QString &type, qint64 time)
{
    PurchaseModel line;
    line.invoiceData = invoiceOfType(type);
    line.createdOn = time;
    line.quantitySold = 1;
    return line;
}

// created and updated get the same time, so the entry's place does not depend on which of them is
// used. Passing nullopt as serial gives a transfer that belongs to no single unit.
StockTransferItemModel transfer(std::optional<QString> serial, qint64 time)
{
    StockTransferItemModel item;
    item.serialNumber = std::move(serial);
    item.created = time;
    item.updated = time;
    item.status = QStringLiteral("received");
    item.fromSku = QStringLiteral("sku7");
    item.fromInChargeStaff.name = QStringLiteral("BEN");
    item.transferId = Number(qint64(7));
    return item;
}

StoreModel timelineStore(int decimals = 2)
{
    StoreModel store;
    store.currencySymbol = QStringLiteral("£");
    store.decimal = decimals;
    return store;
}

TEST(TimelineEntries, LinesTakeTheirKindFromTheInvoiceType)
{
    struct Case
    {
        // Decides which list of the history receives the line, since sale and purchase lines are
        // merged from separate lists.
        bool sale;
        QString type;
        Kind kind;
    };
    // "BUYBACK" and "BuyBackPurchase" both give a buy-back, so the type is matched without regard
    // to case and under more than one name.
    const Case cases[] = {
        {true, QStringLiteral("Sales"), Kind::Sale},
        {true, QStringLiteral("BuyBackSales"), Kind::Saleback},
        {false, QStringLiteral("Purchase"), Kind::Purchase},
        {false, QStringLiteral("PurchaseCustomer"), Kind::Customer_Purchase},
        {false, QStringLiteral("BuyBackPurchase"), Kind::Buyback},
        {false, QStringLiteral("BUYBACK"), Kind::Buyback},
    };
    for (const Case &c : cases) {
        ProductBatchTimeLineHistoryModel history;
        if (c.sale)
            history.sales << timelineSaleLine(c.type, 1);
        else
            history.purchases << timelinePurchaseLine(c.type, 1);
        const auto entries = mergeTimelineEntries(history);
        // Stops before first() is called, which must not be used on an empty list.
        ASSERT_EQ(entries.size(), 1) << qPrintable(c.type);
        EXPECT_EQ(entries.first().kind, c.kind) << qPrintable(c.type);
    }
}

TEST(TimelineEntries, ABuybackLineAddsTheWholePartsOfBothQuantities)
{
    ProductBatchTimeLineHistoryModel history;
    PurchaseModel line = timelinePurchaseLine(QStringLiteral("BuyBackPurchase"), 5);
    line.quantitySold = 1.7;
    line.buyBackQuantitySold = 2.9;
    history.purchases << line;
    const auto entries = mergeTimelineEntries(history);
    ASSERT_EQ(entries.size(), 1);
    // Each quantity is cut to its whole part before adding: 1.7 gives 1 and 2.9 gives 2, together
    // 3. Adding first would give 4.6 and then 4, and rounding would give 5.
    EXPECT_EQ(entries.first().quantityPurchased, 3);
    EXPECT_EQ(entries.first().staff->name, QStringLiteral("ANNA"));
    EXPECT_EQ(entries.first().terminal->name, QStringLiteral("Till 1"));
}

TEST(TimelineEntries, EntriesOfEveryListComeOldestFirst)
{
    // The times 300, 100, 400 and 200 run against the order in which the lists are filled, so the
    // expected order can come only from sorting by time.
    ProductBatchTimeLineHistoryModel history;
    history.sales << timelineSaleLine(QStringLiteral("Sales"), 300);
    history.purchases << timelinePurchaseLine(QStringLiteral("Purchase"), 100);
    history.stockTransferItemsReceived << transfer(std::nullopt, 400);
    ProductBatchUpdateLogModel log;
    log.createdOn = 200;
    log.action = QStringLiteral("note");
    history.productBatchUpdateLogs << log;
    // Times are compared as instants, not as the order of the lists.
    const auto entries = mergeTimelineEntries(history);
    ASSERT_EQ(entries.size(), 4);
    EXPECT_EQ(entries[0].kind, Kind::Purchase);
    EXPECT_EQ(entries[1].kind, Kind::ProductBatchUpdateLog);
    EXPECT_EQ(entries[2].kind, Kind::Sale);
    EXPECT_EQ(entries[3].kind, Kind::Stock_Transfer);
    EXPECT_TRUE(mergeTimelineEntries(ProductBatchTimeLineHistoryModel()).isEmpty());
}

TEST(TimelineEntries, AUnitTimelineKeepsOnlyWhatMovedThatUnit)
{
    ProductBatchTimeLineHistoryModel history;
    SaleModel sold = timelineSaleLine(QStringLiteral("Sales"), 1);
    sold.serialNumberSold = {QStringLiteral("SN-A")};
    history.sales << sold << timelineSaleLine(QStringLiteral("Sales"), 2);
    // A transfer belongs only to the unit it moved; one without a serial number to none.
    history.stockTransferItemsSend << transfer(QStringLiteral("SN-A"), 3) << transfer(QStringLiteral("SN-B"), 4)
                                   << transfer(std::nullopt, 5);
    // The list stores a copy, so changing the task afterwards leaves the first entry without a
    // serial number. The second copy carries SN-A and is the one expected to stay.
    ReconciliationTaskModel task;
    task.createdOn = 6;
    history.reconciliationTasks << task;
    task.serialNumber = QStringLiteral("SN-A");
    task.createdOn = 7;
    history.reconciliationTasks << task;
    ProductBatchUpdateLogModel note;
    note.action = QStringLiteral("note added");
    note.createdOn = 8;
    history.productBatchUpdateLogs << note;

    // Of the eight entries only times 1, 3 and 7 remain: the sale, the transfer and the stock-take
    // that name SN-A. The sale without a serial, the transfer of SN-B, the transfer and the
    // stock-take without a serial, and the note all drop out.
    const auto unit = singleUnitEntries(mergeTimelineEntries(history, QStringLiteral("SN-A")));
    ASSERT_EQ(unit.size(), 3);
    EXPECT_EQ(unit[0].kind, Kind::Sale);
    EXPECT_EQ(unit[1].kind, Kind::Stock_Transfer);
    EXPECT_EQ(unit[1].stockTransferItem->serialNumber, QStringLiteral("SN-A"));
    EXPECT_EQ(unit[2].kind, Kind::Reconciliation);
    // A serial number that occurs nowhere gives an empty list, so lines without any serial number
    // do not slip through.
    EXPECT_TRUE(singleUnitEntries(mergeTimelineEntries(history, QStringLiteral("SN-Z"))).isEmpty());
}

TEST(TimelineEntries, TitlesAndTheBalanceChip)
{
    ProductBatchTimeLineHistoryModel history;
    // The times follow the order of insertion, so the entries can be indexed as written. A plain
    // sale with a balance of 12.5 becomes "SALE RESERVE", while a buy-back sale with a balance of
    // 4 keeps its title and only gains the chip.
    history.sales << timelineSaleLine(QStringLiteral("Sales"), 1) << timelineSaleLine(QStringLiteral("Sales"), 2, 12.5)
                  << timelineSaleLine(QStringLiteral("BuyBackSales"), 3, 4);
    history.purchases << timelinePurchaseLine(QStringLiteral("PurchaseCustomer"), 4);
    const auto entries = mergeTimelineEntries(history);
    ASSERT_EQ(entries.size(), 4);
    EXPECT_EQ(timelineTitle(entries[0]), QStringLiteral("SALE"));
    EXPECT_EQ(timelineTitle(entries[1]), QStringLiteral("SALE RESERVE"));
    EXPECT_EQ(timelineCardContent(entries[1], timelineStore()).balanceChip, QStringLiteral("Balance: £12.50"));
    EXPECT_EQ(timelineTitle(entries[2]), QStringLiteral("SALEBACK"));
    EXPECT_EQ(timelineCardContent(entries[2], timelineStore()).balanceChip, QStringLiteral("Balance: £4.00"));
    EXPECT_EQ(timelineTitle(entries[3]), QStringLiteral("CUSTOMER PURCHASE"));
    EXPECT_TRUE(timelineCardContent(entries[0], timelineStore()).balanceChip.isEmpty());

    const auto link = timelineLink(entries[0]);
    // The link is optional, so its presence is checked before it is dereferenced.
    ASSERT_TRUE(link);
    EXPECT_EQ(link->text, QStringLiteral("#41"));
    EXPECT_EQ(link->target, TimelineLinkTarget::salesInvoice);
    EXPECT_EQ(timelineLink(entries[2])->target, TimelineLinkTarget::buyBackSales);
}

TEST(TimelineEntries, NoteChipsDropNullOnlyAsAWord)
{
    // Notes are split at commas, trimmed, and empty parts dropped. The whole words "null" and
    // "NULL" are removed even inside a part, so "Boxed null" leaves "Boxed". "ANNULLED" and
    // "nullable" stay because the letters are only part of a longer word, and the mixed-case
    // "Null" is kept as an ordinary chip.
    const std::pair<QString, QStringList> cases[] = {
        {QStringLiteral("null, Boxed ,,Charger"), {QStringLiteral("Boxed"), QStringLiteral("Charger")}},
        {QStringLiteral("NULL"), {}},
        {QStringLiteral("  "), {}},
        {QStringLiteral("ANNULLED"), {QStringLiteral("ANNULLED")}},
        {QStringLiteral("Boxed null"), {QStringLiteral("Boxed")}},
        {QStringLiteral("nullable, Null"), {QStringLiteral("nullable"), QStringLiteral("Null")}},
    };
    for (const auto &[notes, chips] : cases)
        EXPECT_EQ(noteChips(notes), chips) << qPrintable(notes);
    EXPECT_TRUE(noteChips(std::nullopt).isEmpty());
}

TEST(TimelineEntries, MarkAsFoundShowsTheMovedCountAndSerials)
{
    ProductBatchUpdateLogModel log;
    log.action = QStringLiteral("mark as found");
    // The moved quantity is the drop in lost stock, 3 - 1 = 2. The moved serial numbers are those
    // in the list before but not after: A, B, C less B leaves A and C.
    log.lostStockBeforeAction = Number(qint64(3));
    log.lostStockAfterAction = Number(qint64(1));
    log.serialNumberLostBeforeAction = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    log.serialNumberLostAfterAction = {QStringLiteral("B")};
    EXPECT_EQ(plainText(markAsFoundData(log)), QStringLiteral("Quantity Moved from Lost Stock to Found : 2\n"
                                                              "Serial Numbers Moved from Lost Stock to Found : A,C\n"));
    log.action = QStringLiteral("Mark As Found");
    // The action is compared with its exact case, so the capitalised spelling yields no pieces.
    EXPECT_TRUE(markAsFoundData(log).isEmpty());

    // Equal prices and no affected serial numbers leave their pieces out.
    log.priceBeforeAction = log.priceAfterAction = 10;
    EXPECT_TRUE(priceChange(log, timelineStore()).isEmpty());
    EXPECT_TRUE(actionDate(log).isEmpty());
    log.priceAfterAction = 12;
    // Only the start is compared, because the update time follows it. The prices use the store's
    // two decimals but carry no currency symbol.
    EXPECT_TRUE(
        plainText(priceChange(log, timelineStore())).startsWith(QStringLiteral("Price : 10.00 12.00 Updated On ")));
    // No staff member is set on this log, so the text falls back to an administrator. Its wording
    // and capitals depend on the action, as the two checks show.
    EXPECT_EQ(plainText(staffPart(log)), QStringLiteral(" By ADMIN"));
    log.action = QStringLiteral("Note");
    EXPECT_EQ(plainText(staffPart(log)), QStringLiteral("Added By Admin"));
}

TEST(TimelineEntries, SubtitlesNameTheDirectionAndTheParty)
{
    ProductBatchTimeLineHistoryModel history;
    SaleModel returned;
    // A return takes its staff from the return document instead of an invoice. No terminal or
    // customer is set, which explains the gap between "In" and "On" and the "Guest Customer" in
    // the expected text.
    InvoiceReturnModel document;
    StaffModel staff;
    staff.name = QStringLiteral("ANNA");
    document.staffData = staff;
    returned.invoiceReturnData = document;
    returned.returnReason = QStringLiteral("Broken");
    returned.createdOn = 1;
    history.salesReturns << returned;
    ReconciliationTaskModel task;
    task.staffData = staff;
    task.action = QStringLiteral("mark as lost");
    task.reconciliationId = 4;
    // Reserve is not set and must show as 0. lostStockMoved is given its own line, worded for the
    // "mark as lost" action.
    task.quantityInStock = Number(qint64(2));
    task.lostStockMoved = Number(qint64(1));
    task.createdOn = 2;
    history.reconciliationTasks << task;
    const auto entries = mergeTimelineEntries(history);
    ASSERT_EQ(entries.size(), 2);

    const QString returnLine = plainText(singleUnitSubtitle(entries[0], timelineStore()));
    // The time stands between these two fixed parts, so the text is checked from both ends and the
    // formatted date is left to its own test.
    EXPECT_TRUE(returnLine.startsWith(QStringLiteral("Carried out by ANNA In  On ")));
    EXPECT_TRUE(returnLine.endsWith(QStringLiteral(" From Guest Customer \nReason : Broken")))
        << qPrintable(returnLine);

    const QString taskLine = plainText(singleUnitSubtitle(entries[1], timelineStore()));
    EXPECT_TRUE(taskLine.startsWith(QStringLiteral("Reconciliation Carried out by ANNA On ")));
    // No terminal and no party for a stock-take.
    EXPECT_FALSE(taskLine.contains(QStringLiteral(" From ")) || taskLine.contains(QStringLiteral(" To ")));
    EXPECT_TRUE(taskLine.contains(QStringLiteral(" \nReconciliation Id: 4 \nIn Stock: 2, In Reserve: 0")));
    EXPECT_TRUE(taskLine.endsWith(QStringLiteral(" \nQuantity Marked as Lost Stock: 1")));
    const TimelineCardContent card = timelineCardContent(entries[1], timelineStore());
    // terminalName is optional and holds no value for a stock-take, which differs from an empty
    // name. The card also spells its label "Reconciliation ID", where the subtitle has
    // "Reconciliation Id".
    EXPECT_FALSE(card.terminalName);
    EXPECT_EQ(card.reconciliationLines.first(), QStringLiteral("Reconciliation ID: 4"));
}

TEST(TimelineEntries, MoneyAndTimeFormats)
{
    // The number of decimals comes from the store: 5 reads "£5" with none and "£5.000" with three.
    EXPECT_EQ(timelineMoneyText(5, timelineStore(0)), QStringLiteral("£5"));
    EXPECT_EQ(timelineMoneyText(5, timelineStore(3)), QStringLiteral("£5.000"));
    // QDateTime built this way is in local time, so the expected text holds in whatever time zone
    // the test runs, provided that the formatter uses local time too. Five past midnight and half
    // past noon are the two places where a 12-hour clock must show 12 rather than 0.
    const qint64 fivePast = QDateTime(QDate(2024, 3, 5), QTime(0, 5)).toMSecsSinceEpoch();
    EXPECT_EQ(timelineTimeText(fivePast), QStringLiteral("05 March 2024, 12:05 AM"));
    const qint64 halfPastNoon = QDateTime(QDate(2024, 3, 5), QTime(12, 30)).toMSecsSinceEpoch();
    EXPECT_EQ(timelineTimeText(halfPastNoon), QStringLiteral("05 March 2024, 12:30 PM"));
}

TEST(TimelineEntries, SaleChipsShowADiscountOnlyWhenTheLineHasOneAndTheVatAsARate)
{
    ProductBatchTimeLineHistoryModel history;
    SaleModel line = timelineSaleLine(QStringLiteral("Sales"), 1);
    line.totalDiscount = 3;
    line.vat = 20;
    line.condition = QStringLiteral("Used");
    line.imeiOrSn = QStringLiteral("3569");
    // A description holding only the word NULL counts as none, so the card's description comes out
    // empty.
    line.description = QStringLiteral("NULL");
    history.sales << line;
    const TimelineCardContent card = timelineCardContent(mergeTimelineEntries(history).first(), timelineStore());
    // The whole list is compared, so the order of the chips counts as well as their texts.
    // Quantity, unit price and total come from quantitySold, price and totalSoldValue of the line.
    EXPECT_EQ(card.figureChips,
              (QStringList{QStringLiteral("Qty: 1"), QStringLiteral("Unit: £12.50"), QStringLiteral("Total: £12.50"),
                           QStringLiteral("VAT: 20"), QStringLiteral("Condition: Used")}))
        << "the VAT rate is a plain number, not money";
    EXPECT_EQ(card.productChips, QStringList{QStringLiteral("IMEI/SN: 3569")});
    EXPECT_TRUE(card.description.isEmpty());
    EXPECT_EQ(card.staffName, QStringLiteral("ANNA"));
    EXPECT_EQ(card.terminalName, QStringLiteral("Till 1"));
}

TEST(TimelineEntries, ATransferCardSetsItsLabelsApartFromItsValues)
{
    ProductBatchTimeLineHistoryModel history;
    history.stockTransferItemsSend << transfer(QStringLiteral("sn-a"), 1);
    const StyledText text = timelineCardContent(mergeTimelineEntries(history).first(), timelineStore()).text;
    // Guards the four indexed pieces below.
    ASSERT_GE(text.size(), 4);
    EXPECT_EQ(text[0], (TextPiece{QStringLiteral("Stock Transfer Created By "), TextTone::label}));
    EXPECT_EQ(text[1], (TextPiece{QStringLiteral("BEN"), TextTone::value}));
    EXPECT_EQ(text[2], (TextPiece{QStringLiteral(" On "), TextTone::label}));
    // This piece is the time. Only its tone is checked, as its text depends on the time zone.
    EXPECT_EQ(text[3].tone, TextTone::value);
    // The serial number was given as "sn-a", so the card must put it in capitals. The pieces are
    // joined first, because label and value are separate pieces.
    EXPECT_TRUE(plainText(text).contains(QStringLiteral("Stock Transfer Item IMEI / SN: SN-A")));
}

} // namespace
} // namespace pos
