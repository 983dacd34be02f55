#pragma once

// The state of one saleback payment screen: the amount, fee and discount being typed, the field the keypad edits,
// the busy flag of a posting and the outcome of the last one (the posted cart, then the saved document). Made when
// the screen opens and closed with it; after dispose() publishing does nothing. The cart stays in CartBloc.

#include "model/cart.h"
#include "model/sales_model_api.h"
#include "util/enum/enums.h"
#include "util/value_stream.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>
#include <stdexcept>

namespace pos {

class SaleBackPaymentBloc : public QObject
{
    Q_OBJECT
public:
    explicit SaleBackPaymentBloc(QObject *parent = nullptr);
    ~SaleBackPaymentBloc() override;

    ValueStreamView<bool> loading() const { return m_loading.view(); }
    ValueStreamView<std::optional<SalesModelAPI>> salesModelAPI() const { return m_salesModelAPI.view(); }
    ValueStreamView<QString> amountPaying() const { return m_amountPaying.view(); }
    ValueStreamView<QString> fee() const { return m_fee.view(); }
    ValueStreamView<QString> discount() const { return m_discount.view(); }
    ValueStreamView<std::optional<CartModel>> cartModel() const { return m_cartModel.view(); }
    ValueStreamView<InputTextType> inputTextType() const { return m_inputTextType.view(); }
    // The text stream the keypad edits for `field`.
    ValueStreamView<QString> textOf(InputTextType field) const;

    void updateLoading(bool loading);
    void changeSalesModelAPI(std::optional<SalesModelAPI> document);
    void updateAmountPaying(const QString &text);
    void updateFee(const QString &text);
    void updateDiscount(const QString &text);
    void changeCartModel(std::optional<CartModel> cart);
    void changeInputTextType(InputTextType field);
    // Publishes `text` on the stream of `field`.
    void updateText(InputTextType field, const QString &text);

    // One "Pay" at a time: raised before its first wait (the card confirmation included), lowered when it ends.
    bool isPaying() const { return m_paying; }
    bool startPaying();
    void endPaying();

    // Closes the seven streams; later publications are dropped.
    void dispose();
    bool isDisposed() const { return m_disposed; }

private:
    ValueStream<bool> m_loading{false};
    ValueStream<std::optional<SalesModelAPI>> m_salesModelAPI;
    ValueStream<QString> m_amountPaying{QString()};
    ValueStream<QString> m_fee{QString()};
    ValueStream<QString> m_discount{QString()};
    ValueStream<std::optional<CartModel>> m_cartModel;
    ValueStream<InputTextType> m_inputTextType{InputTextType::amountPaying};
    bool m_paying = false;
    bool m_disposed = false;
};

// No SaleBackPaymentBlocProvider above the asking object: a saleback payment part used outside its screen.
class NoSaleBackPaymentBlocProvider : public std::logic_error
{
public:
    NoSaleBackPaymentBlocProvider()
        : std::logic_error("no SaleBackPaymentBlocProvider above this part")
    {
    }
};

// Hands the screen's bloc to its parts, which find it through their parents.
class SaleBackPaymentBlocProvider : public QObject
{
    Q_OBJECT
public:
    explicit SaleBackPaymentBlocProvider(SaleBackPaymentBloc *bloc, QObject *parent = nullptr);

    SaleBackPaymentBloc *bloc() const { return m_bloc; }
    // A holder replacing `old` tells its dependants only when it carries another bloc.
    bool updateShouldNotify(const SaleBackPaymentBlocProvider &old) const { return old.m_bloc != m_bloc; }
    void setBloc(SaleBackPaymentBloc *bloc);
    // The bloc of the nearest holder on the way up from `context` (itself, an ancestor or a direct child of one);
    // throws NoSaleBackPaymentBlocProvider when there is none.
    static SaleBackPaymentBloc &of(const QObject *context);

signals:
    void blocChanged();

private:
    QPointer<SaleBackPaymentBloc> m_bloc;
};

} // namespace pos
