#pragma once

// What every screen that takes payment entries shares: the card tests on an entries map, the card confirmation,
// the colour of an entry's tile, the quick amounts for an amount due and the keypad's key height.

#include "model/number.h"
#include "model/ordered_map.h"

#include <QColor>
#include <QCoroTask>
#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

namespace pos {

struct PaymentMethordChecker
{
    // An entry names a card: its name, lower-cased, holds "card" and not "deposit".
    static bool isCard(const QString &name);
    static bool containsCard(const OrderedMap<QString, Number> &paymentMethods);
    static double getAllCardPaymentAmount(const OrderedMap<QString, Number> &paymentMethods);
    static bool containsCard(const OrderedMap<QString, double> &paymentMethods);
    static double getAllCardPaymentAmount(const OrderedMap<QString, double> &paymentMethods);
};

class CardPaymentConfirmationAlertDailog : public QDialog
{
    Q_OBJECT
public:
    CardPaymentConfirmationAlertDailog(QString amountText, std::function<QCoro::Task<void>()> onConfirm,
                                       QWidget *parent = nullptr);
    // Opens the confirmation over `context`'s window; it deletes itself when closed.
    static CardPaymentConfirmationAlertDailog *showOver(QWidget *context, const QString &amountText,
                                                        std::function<QCoro::Task<void>()> onConfirm);

private:
    QCoro::Task<void> confirm();
    std::function<QCoro::Task<void>()> m_onConfirm;
};

// The tile colour of an entry by its name.
QColor paymentTileColor(const QString &name);

// The amount, then d × ⌈amount ÷ d⌉ for d of 1, 2, 5, 10, 20 and 50 at the store's decimals, without repeats.
QList<double> getQuickCheckoutPaymentPredictions(int decimals, double amount);

// The key height of the window's width band.
int paymentKeyHeight(const QWidget *context);

} // namespace pos
