#pragma once

// The buyback list of the session's current customer: the "Buyback" title with "Create Buyback", and the customer's
// active buybacks.

#include "route/screen_context.h"

#include <QWidget>

class QPushButton;

namespace pos {

class ActiveBuyback;

class BuybackListForSaleBack : public QWidget
{
    Q_OBJECT
public:
    // `context` must hold the session with its store and current customer.
    explicit BuybackListForSaleBack(const ScreenContext &context, QWidget *parent = nullptr);

    QPushButton *createBuybackButton() const { return m_create; }
    ActiveBuyback *list() const { return m_list; }

private:
    QPushButton *m_create = nullptr;
    ActiveBuyback *m_list = nullptr;
};

} // namespace pos
