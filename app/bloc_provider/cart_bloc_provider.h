#pragma once

// Places the cart owner above the screens. Screens reach the cart engine through their ScreenContext; the holder
// marks the one engine of the window and tells whoever listens when it is replaced by a different one.

#include <QObject>
#include <QPointer>

namespace pos {

class CartBloc;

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

signals:
    void cartBlocChanged();

private:
    CartBloc *m_cartBloc;
};

} // namespace pos
