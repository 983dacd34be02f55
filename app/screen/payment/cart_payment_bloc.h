#pragma once

// The payment screen's own state: the amount being typed, the busy flag of a checkout, the document bundle of a
// successful checkout and the cart for which a reserve is to be offered. The cart itself stays in CartBloc; the
// screen makes one bloc when it opens and closes its streams when it goes.

#include "model/cart.h"
#include "model/sales_model_api.h"
#include "util/enum/enums.h"
#include "util/value_stream.h"
#include "widget/payment/cart_stream.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>
#include <stdexcept>

namespace pos {

class CartPaymentBloc : public QObject
{
    Q_OBJECT
public:
    explicit CartPaymentBloc(QObject *parent = nullptr);
    ~CartPaymentBloc() override;

    // The amount typed for the next payment entry.
    ValueStreamView<QString> textStream() const { return m_text.view(); }
    void updateText(const QString &text);

    ValueStreamView<bool> loadingStream() const { return m_loading.view(); }
    // The last busy value set, read at once by the checkout's guard.
    bool isLoading() const { return m_isLoading; }
    void updateLoading(bool loading);
    // What the busy page says instead of its own text while a checkout finds out what became of a lost answer;
    // cleared when the busy state ends.
    QString busyNote() const { return m_busyNote; }
    void updateBusyNote(const QString &note);

    ValueStreamView<std::optional<SalesModelAPI>> salesModelAPIStream() const { return m_salesModelAPI.view(); }
    void changeSalesModelAPI(std::optional<SalesModelAPI> bundle);

    ValueStreamView<std::optional<CartModel>> reserveCartStream() const { return m_reserveCart.view(); }
    void changeReserveCart(std::optional<CartModel> cart);

    // Closes the four streams; later writes are dropped.
    void dispose();
    bool isDisposed() const { return m_disposed; }

signals:
    void busyNoteChanged(const QString &note);

private:
    QString m_busyNote;
    ValueStream<QString> m_text{QString()};
    ValueStream<bool> m_loading{false};
    bool m_isLoading = false;
    ValueStream<std::optional<SalesModelAPI>> m_salesModelAPI;
    ValueStream<std::optional<CartModel>> m_reserveCart;
    bool m_disposed = false;
};

// No CartPaymentBlocProvider above the asking object: a payment panel used outside the payment screen.
class NoCartPaymentBlocProvider : public std::logic_error
{
public:
    NoCartPaymentBlocProvider()
        : std::logic_error("no CartPaymentBlocProvider above this panel")
    {
    }
};

// Hands the screen's bloc to its panels, which find it through their parents.
class CartPaymentBlocProvider : public QObject
{
    Q_OBJECT
public:
    explicit CartPaymentBlocProvider(CartPaymentBloc *bloc, QObject *parent = nullptr);

    CartPaymentBloc *bloc() const { return m_bloc; }
    // Dependants are told only when the holder gets a different bloc object.
    void setBloc(CartPaymentBloc *bloc);
    // The bloc of the nearest holder on the way up from `context` (itself, an ancestor or a direct child of one);
    // throws NoCartPaymentBlocProvider when there is none.
    static CartPaymentBloc &of(const QObject *context);

signals:
    void blocChanged();

private:
    QPointer<CartPaymentBloc> m_bloc;
};

} // namespace pos
