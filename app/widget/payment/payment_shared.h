#pragma once

// What every screen that takes payment entries shares: the card tests on an entries map, the methods a flow offers,
// what a typed amount stores, the card confirmation, the colour of an entry's tile, the quick amounts for an amount
// due and the keypad's key height.

#include "model/number.h"
#include "model/ordered_map.h"
#include "util/enum/enums.h"

#include <QColor>
#include <QCoroTask>
#include <QDialog>
#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QFrame;
#include <optional>

namespace pos {

class AuthenticationProvider;
class StoreModel;
class LiveQuery;
class QueryListener;

struct PaymentMethordChecker
{
    // An entry names a card: its name, lower-cased, holds "card" and not "deposit".
    static bool isCard(const QString &name);
    static bool containsCard(const OrderedMap<QString, Number> &paymentMethods);
    static double getAllCardPaymentAmount(const OrderedMap<QString, Number> &paymentMethods);
    static bool containsCard(const OrderedMap<QString, double> &paymentMethods);
    static double getAllCardPaymentAmount(const OrderedMap<QString, double> &paymentMethods);
};

// The methods offered for a flow, in document order: the purchase side and buyback leave out every name with
// "card" in it; a return with a source invoice, in a store that forces the original methods, offers only the names
// held in one of that invoice's payment names.
QStringList offeredPaymentMethods(const QStringList &names, CartType cartType, bool forceOriginalMethods,
                                  const std::optional<QStringList> &sourceInvoiceMethods);

// The amount an entry stores for the typed text, or the refusal to show: not a finite number ("Enter a valid
// amount"), not above zero; in the sales returns negated when the return's net is below zero.
struct PaymentAmount
{
    std::optional<double> amount;
    QString refusal;
};
PaymentAmount paymentAmountFor(const QString &text, CartType cartType, double salesReturnNet);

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
// The tile icon of an entry by its whole name: the bank names a bank, the card names a card, any other banknotes.
QIcon paymentTileIcon(const QString &name, const QColor &color);
// One entry's tile ("paymentTile"): the colour and icon of `name`, `text` ("tileText") and a remove button
// ("removePayment", "Remove") that runs `onRemove`; the caller sets its height.
QFrame *makePaymentEntryTile(const QString &name, const QString &text, int radius, QWidget *parent,
                             std::function<void()> onRemove);

// Follows the "PaymentMethod" documents not set `deleted` while `shownWith` is shown: every change hands their
// names, in document order, to `shown`; a document that cannot be read leaves out only itself.
LiveQuery *followPaymentMethods(QueryListener *listener, QWidget *shownWith,
                                std::function<void(const QStringList &)> shown);

// The amount, then d × ⌈amount ÷ d⌉ for d of 1, 2, 5, 10, 20 and 50 at the store's decimals, without repeats.
QList<double> getQuickCheckoutPaymentPredictions(int decimals, double amount);
QList<double> getQuickCheckoutPaymentPredictions(const AuthenticationProvider *session, double amount);

// The decimals every payment panel shows and compares money at: the store's, or 2 while there is no store.
int paymentDecimals(const StoreModel *store);

// The key height of the window's width band.
int paymentKeyHeight(const QWidget *context);

} // namespace pos
