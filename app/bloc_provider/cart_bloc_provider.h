#pragma once

// Places the cart owner above the screens: a screen finds it through its parents. Replacing the owner with a
// different one tells the screens that asked for it.

#include <QObject>
#include <QPointer>

#include <functional>
#include <stdexcept>

namespace pos {

class CartBloc;

// No CartBlocProvider above the asking object.
class NoCartBlocProvider : public std::logic_error
{
public:
    NoCartBlocProvider()
        : std::logic_error("no CartBlocProvider above this screen")
    {
    }
};

class CartBlocProvider : public QObject
{
    Q_OBJECT
public:
    // The bloc stays its creator's; the holder only hands it out. Place the holder as a child of the top window (or
    // make it an ancestor of the screens).
    explicit CartBlocProvider(CartBloc *cartBloc, QObject *parent = nullptr);

    CartBloc *cartBloc() const { return m_cartBloc; }
    // Screens are told only when the holder gets a different bloc object.
    void setCartBloc(CartBloc *cartBloc);
    static bool updateShouldNotify(const CartBloc *previous, const CartBloc *next) { return previous != next; }

    // The nearest holder on the way up from `context` (itself, an ancestor, or a direct child of one); null when
    // there is none.
    static CartBlocProvider *nearest(const QObject *context);
    // The bloc of the nearest holder; throws NoCartBlocProvider when there is none or it holds no bloc. When given,
    // `onReplaced` runs (while `context` lives) each time that holder gets a different bloc.
    static CartBloc &of(QObject *context, std::function<void()> onReplaced = {});

signals:
    void cartBlocChanged();

private:
    CartBloc *m_cartBloc;
};

} // namespace pos
