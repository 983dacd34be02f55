// The batch timeline of a busy batch. Measured: merging and sorting a history of 5,000 lines (sales, purchases,
// returns, stock-takes, transfers and edits, their times shuffled), and opening the whole-batch view of 1,000
// entries offscreen: merged, shown, laid out and its visible cards made; scrolling to the end makes the rest.

#include "route/screen_context.h"
#include "widget/timeline_history/timeline_entries.h"
#include "widget/timeline_history/timeline_history_widget.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <random>

using namespace pos;

namespace {

// Deals the lines out by i % 6, so sales get two shares and the other four kinds one each. For
// 5,000 lines that is 833 full rounds plus two more sales: 1,668 sales and 833 of each other kind.
// Zero lines give an empty history.
ProductBatchTimeLineHistoryModel history(int lines)
{
    // The fixed seed makes each call start the same sequence, so runs of one build measure the
    // same data.
    std::mt19937 random(7);
    // Milliseconds since the epoch, both ends included. Each line draws its own time, so no list
    // is filled in time order and the sort has real work.
    std::uniform_int_distribution<qint64> time(1'600'000'000'000, 1'700'000'000'000);
    InvoiceModel invoice;
    invoice.type = QStringLiteral("Sales");
    invoice.number = 12;
    invoice.notes = QStringLiteral("null, Boxed ,,Charger");
    StaffModel staff;
    staff.name = QStringLiteral("ANNA");
    invoice.staffData = staff;
    TerminalModel terminal;
    terminal.name = QStringLiteral("Till 1");
    invoice.terminalData = terminal;
    ProductBatchTimeLineHistoryModel made;
    for (int i = 0; i < lines; ++i) {
        switch (i % 6) {
        case 0:
        case 1: {
            SaleModel sale;
            sale.invoiceData = invoice;
            sale.createdOn = time(random);
            sale.quantitySold = 1;
            sale.price = 120;
            sale.totalSoldValue = 120;
            sale.serialNumberSold = {QStringLiteral("SN-%1").arg(i)};
            made.sales << sale;
            break;
        }
        case 2: {
            PurchaseModel purchase;
            // A copy, because the shared invoice must keep its "Sales" type for the sales of later
            // rounds.
            InvoiceModel bought = invoice;
            bought.type = QStringLiteral("Purchase");
            purchase.invoiceData = bought;
            purchase.createdOn = time(random);
            purchase.quantitySold = 3;
            purchase.costPrice = 80;
            made.purchases << purchase;
            break;
        }
        case 3: {
            ReconciliationTaskModel task;
            task.action = QStringLiteral("mark as lost");
            task.createdOn = time(random);
            task.staffData = staff;
            made.reconciliationTasks << task;
            break;
        }
        case 4: {
            StockTransferItemModel item;
            // A transfer carries its time in updated, where the other kinds set createdOn.
            item.updated = time(random);
            item.fromInChargeStaff = staff;
            item.status = QStringLiteral("received");
            made.stockTransferItemsSend << item;
            break;
        }
        // Only remainder 5 arrives here, as i is never negative.
        default: {
            ProductBatchUpdateLogModel log;
            log.action = QStringLiteral("note added");
            log.notes = QStringLiteral("Checked");
            log.createdOn = time(random);
            made.productBatchUpdateLogs << log;
            break;
        }
        }
    }
    return made;
}

void mergeAndSort(benchmark::State &state)
{
    // Built before the loop, so making the history is not timed.
    const ProductBatchTimeLineHistoryModel lines = history(5000);
    for (auto _ : state) {
        auto entries = mergeTimelineEntries(lines);
        // Keeps the compiler from dropping a merge whose result is otherwise unused. Freeing the
        // entries at the end of each pass is timed too.
        benchmark::DoNotOptimize(entries);
    }
}
BENCHMARK(mergeAndSort)->Unit(benchmark::kMillisecond);

void wholeBatchView(benchmark::State &state)
{
    const ProductBatchTimeLineHistoryModel lines = history(1000);
    StoreModel store;
    store.currencySymbol = QStringLiteral("£");
    store.decimal = 2;
    const ScreenContext services;
    for (auto _ : state) {
        // A new view for each pass, so no cards carry over from the last one; its construction and
        // destruction both count in the time.
        TimelineHistoryWidget view(services, ProductBatchModel(), lines, store, TimelineNoteForm());
        view.resize(900, 700);
        view.show();
        // Showing only queues part of the work; handling the pending events here brings it into
        // the measured time.
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(view.builtCards());
    }
}
BENCHMARK(wholeBatchView)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Must come before the QApplication, which picks its platform plugin while being constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Qt has already taken its own options out of argc and argv, so the benchmark library parses
    // what is left.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
