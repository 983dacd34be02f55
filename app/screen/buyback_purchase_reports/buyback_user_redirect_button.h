#pragma once

// "Update" of a buyback report row: the terminal goes to its customer screen, and the row's customer becomes the
// session's current customer and the customer of every customer flow's cart.

#include "model/invoice_line.h"
#include "route/screen_context.h"

#include <QPushButton>

#include <QCoroTask>

#include <chrono>

namespace pos {

class BuybackReportUserReDirectButton : public QPushButton
{
    Q_OBJECT
public:
    // Between clearing the session's party and setting the row's customer, so the customer screen has settled.
    static constexpr std::chrono::milliseconds kSettle{500};

    BuybackReportUserReDirectButton(SaleModel line, const ScreenContext &context, QWidget *parent = nullptr);

    // The press. A row without a customer is refused with a toast and changes nothing.
    QCoro::Task<void> press();

private:
    SaleModel m_line;
    const ScreenContext *m_context = nullptr;
};

} // namespace pos
