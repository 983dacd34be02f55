/*
 * Keeps the state of the saleback payment screen in separate value streams and lets widgets find
 * it through the QObject tree. Writes end in publish, which drops them once dispose has closed the
 * streams, so a posting that finishes late can still report without harm.
 */
#include "screen/buyback_sales/payments/payment_bloc.h"

namespace pos {

SaleBackPaymentBloc::SaleBackPaymentBloc(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("saleBackPaymentBloc"));
}

SaleBackPaymentBloc::~SaleBackPaymentBloc()
{
    dispose();
}

// The amount field is the fallback after the switch. updateText makes the same choice, so reading
// and writing a field meet in the same stream.
ValueStreamView<QString> SaleBackPaymentBloc::textOf(InputTextType field) const
{
    switch (field) {
    case InputTextType::fee:
        return fee();
    case InputTextType::discount:
        return discount();
    case InputTextType::amountPaying:
        break;
    }
    return amountPaying();
}

namespace {

template<typename T>
void publish(ValueStream<T> &stream, T value)
{
    // A closed stream belongs to a screen that has gone: nothing is left to tell.
    if (!stream.isClosed())
        stream.add(std::move(value));
}

} // namespace

void SaleBackPaymentBloc::updateLoading(bool loading)
{
    publish(m_loading, loading);
}

void SaleBackPaymentBloc::changeSalesModelAPI(std::optional<SalesModelAPI> document)
{
    publish(m_salesModelAPI, std::move(document));
}

void SaleBackPaymentBloc::updateAmountPaying(const QString &text)
{
    publish(m_amountPaying, text);
}

void SaleBackPaymentBloc::updateFee(const QString &text)
{
    publish(m_fee, text);
}

void SaleBackPaymentBloc::updateDiscount(const QString &text)
{
    publish(m_discount, text);
}

void SaleBackPaymentBloc::changeCartModel(std::optional<CartModel> cart)
{
    publish(m_cartModel, std::move(cart));
}

void SaleBackPaymentBloc::changeInputTextType(InputTextType field)
{
    publish(m_inputTextType, field);
}

void SaleBackPaymentBloc::updateText(InputTextType field, const QString &text)
{
    switch (field) {
    case InputTextType::fee:
        updateFee(text);
        return;
    case InputTextType::discount:
        updateDiscount(text);
        return;
    case InputTextType::amountPaying:
        break;
    }
    updateAmountPaying(text);
}

// Lets one payment run at a time: a second call gets false until endPaying. Whoever gets true must
// call endPaying on every way out, or later payments stay refused.
bool SaleBackPaymentBloc::startPaying()
{
    if (m_paying || m_disposed)
        return false;
    m_paying = true;
    return true;
}

void SaleBackPaymentBloc::endPaying()
{
    m_paying = false;
}

void SaleBackPaymentBloc::dispose()
{
    // Set before the streams close, so code that reacts to a closing stream already sees the bloc
    // as disposed.
    m_disposed = true;
    m_loading.close();
    m_salesModelAPI.close();
    m_amountPaying.close();
    m_fee.close();
    m_discount.close();
    m_cartModel.close();
    m_inputTextType.close();
}

SaleBackPaymentBlocProvider::SaleBackPaymentBlocProvider(SaleBackPaymentBloc *bloc, QObject *parent)
    : QObject(parent)
    , m_bloc(bloc)
{
    setObjectName(QStringLiteral("saleBackPaymentBlocProvider"));
}

void SaleBackPaymentBlocProvider::setBloc(SaleBackPaymentBloc *bloc)
{
    // Setting the same bloc again emits nothing, which spares listeners a needless change.
    if (bloc == m_bloc)
        return;
    m_bloc = bloc;
    emit blocChanged();
}

// Climbs from the context through its parents, testing each object and then its direct children,
// so the nearest level wins. For a label in a panel on a screen that owns the provider, the label
// and panel give nothing and the provider is found among the screen's children. A provider without
// a bloc is passed over; a null context goes straight to the exception.
SaleBackPaymentBloc &SaleBackPaymentBlocProvider::of(const QObject *context)
{
    for (const QObject *at = context; at; at = at->parent()) {
        if (auto *holder = qobject_cast<const SaleBackPaymentBlocProvider *>(at); holder && holder->m_bloc)
            return *holder->m_bloc;
        for (QObject *child : at->children()) {
            if (auto *holder = qobject_cast<SaleBackPaymentBlocProvider *>(child); holder && holder->m_bloc)
                return *holder->m_bloc;
        }
    }
    throw NoSaleBackPaymentBlocProvider();
}

} // namespace pos
