#pragma once

// The starting points of the customer and supplier branches while no party is current: find a party, sell or take
// a return without one, or take up a paused cart.

#include "route/screen_context.h"

#include <QWidget>

namespace pos {

class TerminalCustomerActionSelectorScreen : public QWidget
{
    Q_OBJECT
public:
    explicit TerminalCustomerActionSelectorScreen(ScreenContext services, QWidget *parent = nullptr);

private:
    ScreenContext m_services;
};

class TerminalSupplierActionSelectorScreen : public QWidget
{
    Q_OBJECT
public:
    explicit TerminalSupplierActionSelectorScreen(ScreenContext services, QWidget *parent = nullptr);

private:
    ScreenContext m_services;
};

} // namespace pos
