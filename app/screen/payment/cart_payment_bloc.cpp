/*
 * Keeps the payment screen's short-lived state in value streams, with a plain busy flag and note
 * beside them, and lets panels find it by climbing the QObject tree. A write to a closed stream is
 * skipped, so late callers need no check of their own.
 */
#include "screen/payment/cart_payment_bloc.h"

#include "bloc/cart_bloc.h"
#include "bloc_provider/cart_bloc_provider.h"

namespace pos {

CartPaymentBloc::CartPaymentBloc(QObject *parent)
    : QObject(parent)
{
}

CartPaymentBloc::~CartPaymentBloc()
{
    dispose();
}

void CartPaymentBloc::updateText(const QString &text)
{
    if (!m_text.isClosed())
        m_text.add(text);
}

void CartPaymentBloc::updateBusyNote(const QString &note)
{
    if (m_busyNote == note)
        return;
    m_busyNote = note;
    emit busyNoteChanged(note);
}

void CartPaymentBloc::updateLoading(bool loading)
{
    // The note goes first, so the busy panel has its own text back before loading subscribers hear
    // of the end.
    if (!loading)
        updateBusyNote(QString());
    // Set before the stream is written, so a subscriber that calls isLoading() reads the new
    // value.
    m_isLoading = loading;
    if (!m_loading.isClosed())
        m_loading.add(loading);
}

void CartPaymentBloc::changeSalesModelAPI(std::optional<SalesModelAPI> bundle)
{
    if (!m_salesModelAPI.isClosed())
        m_salesModelAPI.add(std::move(bundle));
}

void CartPaymentBloc::changeReserveCart(std::optional<CartModel> cart)
{
    if (!m_reserveCart.isClosed())
        m_reserveCart.add(std::move(cart));
}

void CartPaymentBloc::dispose()
{
    m_disposed = true;
    m_text.close();
    m_loading.close();
    m_salesModelAPI.close();
    m_reserveCart.close();
}

CartPaymentBlocProvider::CartPaymentBlocProvider(CartPaymentBloc *bloc, QObject *parent)
    : QObject(parent)
    , m_bloc(bloc)
{
    setObjectName(QStringLiteral("cartPaymentBlocProvider"));
}

void CartPaymentBlocProvider::setBloc(CartPaymentBloc *bloc)
{
    if (bloc == m_bloc)
        return;
    m_bloc = bloc;
    emit blocChanged();
}

CartPaymentBloc &CartPaymentBlocProvider::of(const QObject *context)
{
    for (const QObject *at = context; at; at = at->parent()) {
        if (auto *holder = qobject_cast<const CartPaymentBlocProvider *>(at); holder && holder->m_bloc)
            return *holder->m_bloc;
        // The screen makes its holder as a child, a sibling of the panels, so climbing parents
        // alone would miss it.
        for (QObject *child : at->children()) {
            if (auto *holder = qobject_cast<CartPaymentBlocProvider *>(child); holder && holder->m_bloc)
                return *holder->m_bloc;
        }
    }
    throw NoCartPaymentBlocProvider();
}

} // namespace pos
