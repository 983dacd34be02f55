/*
 * Passes the page's input into its streams and lets widgets find the bloc through their QObject
 * parents. Each change method goes through the same publish step, which drops values once dispose
 * has run. A lookup climbs from the asking object to the nearest provider and ends in an exception
 * when that yields no bloc.
 */
#include "widget/discount_and_fees/discount_and_fee_bloc.h"

namespace pos {

void DiscountAndFeeBloc::changeLoading(bool loading)
{
    publish(m_loading, loading);
}

void DiscountAndFeeBloc::changeInputAmount(const QString &amount)
{
    publish(m_inputAmount, amount);
}

void DiscountAndFeeBloc::changeDiscountFeeType(DiscountFeeType type)
{
    publish(m_discountFeeType, type);
}

void DiscountAndFeeBloc::changeDiscountFeeAmountType(DiscountFeeAmountType type)
{
    publish(m_amountType, type);
}

void DiscountAndFeeBloc::changeReason(const QString &reason)
{
    publish(m_reason, reason);
}

void DiscountAndFeeBloc::dispose()
{
    if (m_disposed)
        return;
    // Set before the streams close, so a listener that reacts to a closing stream by changing a
    // value publishes nothing.
    m_disposed = true;
    m_loading.close();
    m_inputAmount.close();
    m_discountFeeType.close();
    m_amountType.close();
    m_reason.close();
}

DiscountAndFeeBlocProvider::DiscountAndFeeBlocProvider(DiscountAndFeeBloc *bloc, QObject *parent)
    : QObject(parent)
    , m_bloc(bloc)
{
    setObjectName(QStringLiteral("discountAndFeeBlocProvider"));
}

void DiscountAndFeeBlocProvider::setBloc(DiscountAndFeeBloc *bloc)
{
    // Compared before the pointer is overwritten; afterwards both sides would be equal.
    const bool notify = updateShouldNotify(m_bloc, bloc);
    m_bloc = bloc;
    if (notify)
        emit blocChanged();
}

DiscountAndFeeBlocProvider *DiscountAndFeeBlocProvider::nearest(const QObject *context)
{
    for (const QObject *level = context; level != nullptr; level = level->parent()) {
        if (auto *self = qobject_cast<DiscountAndFeeBlocProvider *>(const_cast<QObject *>(level)))
            return self;
        // A provider is often a sibling of the asking widget rather than its ancestor, so the
        // direct children of each level are searched too.
        if (auto *child = level->findChild<DiscountAndFeeBlocProvider *>(QString(), Qt::FindDirectChildrenOnly))
            return child;
    }
    return nullptr;
}

DiscountAndFeeBloc &DiscountAndFeeBlocProvider::of(const QObject *context)
{
    DiscountAndFeeBlocProvider *provider = nearest(context);
    if (provider == nullptr || provider->bloc() == nullptr)
        throw NoDiscountAndFeeBlocProvider();
    return *provider->bloc();
}

} // namespace pos
