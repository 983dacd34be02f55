#pragma once

// The buyback screens' set-up: the payment screens' (the emulator-backed session of store "s1" with staff member
// "st1" on terminal "t1", both printers on a loopback printer, every flow's cart) with the clock at a fixed moment
// in Europe/London, customer "c1" current, a router of stand-in pages for the places the screens lead to, and
// pledges built from the record fixtures.

#include "screen/payment/payment_fixture.h"

#include "model/invoice.h"
#include "model/sales_model_api.h"
#include "route/app_router.h"

#include <QByteArray>
#include <QStringList>

#include <memory>
#include <optional>

namespace pos::test::buyback {

using pos::test::resultReply;

inline constexpr qint64 kDay = 86'400'000;
inline constexpr qint64 kHour = 3'600'000;
// 5 March 2024 15:07:30 UTC (GMT in London).
inline constexpr qint64 kNow = 1709651250000;

// A pledged line: `remaining` units at `cost` each, expiring at `expireOn` (none: the key left out), with its still
// pledged serial numbers (a serial-numbered line also lists them as pledged).
Json pledgedLineJson(const QString &id, double cost, double remaining, std::optional<qint64> expireOn,
                     const QStringList &serials = {});
// A pledge invoice numbered `number`, made at `createdOn`, of `duration` days at `rate` % commission, with `lines`
// (populated staff and terminal, customer "c1").
Json pledgeInvoiceJson(int number, qint64 createdOn, std::optional<double> duration, std::optional<double> rate,
                       const QList<Json> &lines);
// The bundle of a pledge invoice, as the lookup by number returns it.
Json pledgeBundleJson(const Json &invoice);

class BuybackTest : public payment::PaymentTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Serves the lookup of invoice `number` with the bundle.
    void serveInvoice(const Json &bundle, int number);
    // Puts the bundle's pledge into the saleback cart as the table button does.
    void startSaleback(const Json &bundle);
    // Pushes `page` on the navigator and lets it lay out.
    template<typename Page>
    Page *push(Page *page)
    {
        navigator->pushPage(page, QString());
        QCoreApplication::processEvents();
        return page;
    }

    std::unique_ptr<AppRouter> router;
};

} // namespace pos::test::buyback
