#pragma once

// What the customer's and the supplier's unpaid-invoices pages share: the bar ("Unpaid Invoices" with the arrow
// back and "Settle Due" at its end) and the close of the list after the bulk settle page, with or without a
// settlement, so that the next visit starts with a fresh list and no ticks.

#include <QCoroTask>

class QPushButton;
class QVBoxLayout;
class QWidget;

namespace pos {

class AppRouter;

// Adds the bar to the top of `page`'s `column` and returns its "Settle Due" button.
QPushButton *addUnpaidInvoicesBar(QWidget *page, QVBoxLayout *column);

// Opens `bulkPage` over `page`; once it has closed, closes `page` (or, where it is no pushed page, pops `router`).
QCoro::Task<void> settleOnBulkPageThenClose(QWidget *page, QWidget *bulkPage, AppRouter *router);

} // namespace pos
