#pragma once

// The location and channel drop-downs of the sales, walk-in sales and repair-job billing rows. They show the cart's
// `location` and `channel` and set them through the cart owner; choosing a location sends the channel back to
// "direct" first, as each location has its own channels.

#include "model/cart.h"
#include "util/enum/enums.h"
#include "util/value_stream.h"

#include <QStringList>
#include <QWidget>

#include <memory>

class QComboBox;

namespace pos {

class BusyIndicator;
class CartBloc;
class DropDownWidget;

class CartLocationSwitchButtonHolder : public QWidget
{
    Q_OBJECT
public:
    CartLocationSwitchButtonHolder(ValueStreamView<CartModel> cartStream, CartType cartType, CartBloc &cartBloc,
                                   QWidget *parent = nullptr);

    static QStringList locations();
    int flex() const { return 3; }
    QComboBox *control() const { return m_control; }
    // Shown in place of the drop-down until the cart arrives.
    bool showsSpinner() const;

private:
    void showCart(const CartModel &cart);
    void choose(const QString &location);

    ValueStreamView<CartModel> m_cartStream;
    CartType m_cartType;
    CartBloc &m_cartBloc;
    DropDownWidget *m_dropDown = nullptr;
    QComboBox *m_control = nullptr;
    BusyIndicator *m_spinner = nullptr;
    StreamSubscription m_subscription;
};

class CartChannelSwitchButtonHolder : public QWidget
{
    Q_OBJECT
public:
    CartChannelSwitchButtonHolder(ValueStreamView<CartModel> cartStream, CartType cartType, CartBloc &cartBloc,
                                  QWidget *parent = nullptr);

    // The channels offered at a location: the store's own for "inStore", the online market places otherwise.
    static QStringList channelsFor(const QString &location);
    int flex() const { return 3; }
    QComboBox *control() const { return m_control; }

private:
    void showChannels(const QString &location, const QString &channel);
    void choose(const QString &channel);

    ValueStreamView<CartModel> m_cartStream;
    CartType m_cartType;
    CartBloc &m_cartBloc;
    DropDownWidget *m_dropDown = nullptr;
    QComboBox *m_control = nullptr;
    StreamSubscription m_subscription;
};

} // namespace pos
