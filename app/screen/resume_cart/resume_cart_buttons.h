#pragma once

// The two action cells of a paused-cart row: "Resume" loads the cart into its flow after the server has agreed,
// "Cancel" discards it on the server and reloads the list. Both ask first.

#include "custom_alert_dialog/custom_alert_dialog.h"
#include "model/cart.h"
#include "screen/resume_cart/resume_cart.h"

#include <QPointer>
#include <QPushButton>

#include <QCoroTask>

#include <functional>

namespace pos {

class ResumeCartDataGridButton : public QPushButton
{
    Q_OBJECT

public:
    ResumeCartDataGridButton(CartModel cart, ResumeCartServices services, QWidget *parent = nullptr);

    // The open confirmation, while it is shown.
    CustomAlertDialog *dialog() const { return m_dialog; }
    const CartModel &cart() const { return m_cart; }
    // Opens the confirmation "Resume cart".
    void askToResume();

private:
    CartModel m_cart;
    ResumeCartServices m_services;
    QPointer<CustomAlertDialog> m_dialog;
};

class CancelResumeCartButton : public QPushButton
{
    Q_OBJECT

public:
    CancelResumeCartButton(CartModel cart, std::function<void()> refresh, QWidget *parent = nullptr);

    CustomAlertDialog *dialog() const { return m_dialog; }
    bool isBusy() const { return m_busy; }
    // Opens the confirmation "Cancel cart".
    void askToCancel();

private:
    QCoro::Task<void> cancelCart();
    void setBusy(bool busy);

    CartModel m_cart;
    std::function<void()> m_refresh;
    QPointer<CustomAlertDialog> m_dialog;
    bool m_busy = false;
};

} // namespace pos
