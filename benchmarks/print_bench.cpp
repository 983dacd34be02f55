// A receipt-sized ESC/POS document built whole in memory, as every receipt is before it goes to the printer: the
// store heading, 100 item rows of five columns with a detail row each, totals and the cut.

#include "print/escpos.h"

#include <benchmark/benchmark.h>

using namespace pos;
using namespace pos::escpos;

namespace {

void BM_ReceiptOf100Lines(benchmark::State &state)
{
    Styles heading;
    heading.bold = true;
    heading.align = Align::center;
    Styles boldRight;
    boldRight.bold = true;
    boldRight.align = Align::right;
    for (auto _ : state) {
        Generator g(PaperSize::mm80, CapabilityProfile::load(QStringLiteral("TP806L")));
        QByteArray out = g.reset();
        out += g.setGlobalCodeTable(QStringLiteral("WPC1252"));
        out += g.text(QStringLiteral("Phone Shop"), heading);
        out += g.hr();
        for (int i = 0; i < 100; ++i) {
            out += g.row({Column(QString::number(i + 1), 1), Column(QStringLiteral("Apple iPhone 14 Pro Max 256GB"), 6),
                          Column(QStringLiteral("£999.99"), 2, boldRight), Column(QStringLiteral("1"), 1, heading),
                          Column(QStringLiteral("£999.99"), 2, boldRight)});
            out += g.row({Column(QStringLiteral(" "), 1), Column(QStringLiteral("IMEI / SN"), 3),
                          Column(QStringLiteral(" : "), 1), Column(QStringLiteral("356938035643809"), 7)});
        }
        out += g.hr();
        out += g.row({Column(QStringLiteral("Total"), 5), Column(QStringLiteral("£99999.00"), 7, boldRight)});
        out += g.drawer(2) + g.drawer(5) + g.cut();
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_ReceiptOf100Lines)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
