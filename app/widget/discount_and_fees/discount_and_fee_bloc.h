#pragma once

// The input of the discount-and-fee page: five streams that keep their latest value. The page creates one bloc when
// it opens and closes its streams when it goes, so every opening starts from the initial values.

#include "util/enum/enums.h"
#include "util/value_stream.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>

namespace pos {

class DiscountAndFeeBloc
{
public:
    DiscountAndFeeBloc() = default;
    DiscountAndFeeBloc(const DiscountAndFeeBloc &) = delete;
    DiscountAndFeeBloc &operator=(const DiscountAndFeeBloc &) = delete;

    // While true the page shows only its loading view.
    ValueStreamView<bool> loading() const { return m_loading.view(); }
    // The amount as typed on the keypad or in the amount field.
    ValueStreamView<QString> inputAmount() const { return m_inputAmount.view(); }
    ValueStreamView<DiscountFeeType> getDiscountFeeType() const { return m_discountFeeType.view(); }
    ValueStreamView<DiscountFeeAmountType> getDiscountFeeAmountType() const { return m_amountType.view(); }
    ValueStreamView<QString> reason() const { return m_reason.view(); }

    // Each publishes a new value; nothing is published once the bloc is disposed.
    void changeLoading(bool loading);
    void changeInputAmount(const QString &amount);
    void changeDiscountFeeType(DiscountFeeType type);
    void changeDiscountFeeAmountType(DiscountFeeAmountType type);
    void changeReason(const QString &reason);

    // Closes the five streams.
    void dispose();
    bool isDisposed() const { return m_disposed; }

private:
    template<typename T>
    void publish(ValueStream<T> &stream, T value)
    {
        if (!m_disposed)
            stream.add(std::move(value));
    }

    ValueStream<bool> m_loading{false};
    ValueStream<QString> m_inputAmount{QString()};
    ValueStream<DiscountFeeType> m_discountFeeType{DiscountFeeType::discount};
    ValueStream<DiscountFeeAmountType> m_amountType{DiscountFeeAmountType::fixed};
    ValueStream<QString> m_reason{QString()};
    bool m_disposed = false;
};

// No DiscountAndFeeBlocProvider above the asking widget.
class NoDiscountAndFeeBlocProvider : public std::logic_error
{
public:
    NoDiscountAndFeeBlocProvider()
        : std::logic_error("no DiscountAndFeeBlocProvider above this widget")
    {
    }
};

// Hands the page's bloc down to its parts: they find it through their parents.
class DiscountAndFeeBlocProvider : public QObject
{
    Q_OBJECT
public:
    // The bloc stays its creator's.
    explicit DiscountAndFeeBlocProvider(DiscountAndFeeBloc *bloc, QObject *parent = nullptr);

    DiscountAndFeeBloc *bloc() const { return m_bloc; }
    // Dependants are told only when the holder gets a different bloc object.
    void setBloc(DiscountAndFeeBloc *bloc);
    static bool updateShouldNotify(const DiscountAndFeeBloc *previous, const DiscountAndFeeBloc *next)
    {
        return previous != next;
    }

    // The nearest holder on the way up from `context` (itself, an ancestor, or a direct child of one), or null.
    static DiscountAndFeeBlocProvider *nearest(const QObject *context);
    // The bloc of the nearest holder; throws NoDiscountAndFeeBlocProvider when there is none.
    static DiscountAndFeeBloc &of(const QObject *context);

signals:
    void blocChanged();

private:
    DiscountAndFeeBloc *m_bloc;
};

} // namespace pos
