/*
 * Two drop-downs that show a cart's sales location and sales channel and let the user change them.
 * Carts flow in from the stream and refill the control; a pick flows out through choose() to the
 * cart bloc. After each attempted change the control is refilled from the stream's current cart,
 * so it shows what the cart holds and not what was clicked. Both widgets share the helpers that
 * build and fill the control, and both subscribe last, once their controls exist.
 */
#include "widget/cart_action_buttons/cart_switch_button_holders.h"

#include "bloc/cart_bloc.h"
#include "platform/platform_helpers.h"
#include "util/string_extensions.h"
#include "widget/busy_indicator.h"
#include "widget/controls/drop_down_widget.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

#include <exception>

namespace pos {

namespace {

constexpr int kDropDownHeight = 48;

// Fills the control with `values` shown in title case, selecting `current`; a current value outside the list is
// still shown, first, so the cart never looks other than it is.
void fill(QComboBox *control, const QStringList &values, const QString &current)
{
    // Clearing and refilling moves the current index several times; the blocker keeps those
    // signals from listeners until the function returns.
    const QSignalBlocker blocker(control);
    control->clear();
    if (!current.isEmpty() && !values.contains(current))
        control->addItem(convertCamelOrPascalToTitleCase(current), current);
    // The raw value travels as item data beside the readable text; choose() and findData() work on
    // the raw value, so the wording can change freely.
    for (const QString &value : values)
        control->addItem(convertCamelOrPascalToTitleCase(value), value);
    // An empty `current` matches no entry, so findData() gives -1 and qMax() turns it into 0, the
    // first value.
    control->setCurrentIndex(qMax(0, control->findData(current)));
}

// The caption on the outline in small bold type.
void boldCaption(DropDownWidget *dropDown)
{
    if (QLabel *caption = dropDown->label()) {
        QFont font = caption->font();
        font.setBold(true);
        caption->setFont(font);
        // Bold text is wider, and a new font alone does not resize the label.
        caption->adjustSize();
    }
}

QComboBox *makeControl(const QString &objectName)
{
    auto *control = new QComboBox;
    control->setObjectName(objectName);
    return control;
}

} // namespace

CartLocationSwitchButtonHolder::CartLocationSwitchButtonHolder(ValueStreamView<CartModel> cartStream, CartType cartType,
                                                               CartBloc &cartBloc, QWidget *parent)
    : QWidget(parent)
    , m_cartStream(std::move(cartStream))
    , m_cartType(cartType)
    , m_cartBloc(cartBloc)
{
    setObjectName(QStringLiteral("cartLocationSwitch"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_control = makeControl(QStringLiteral("locationField"));
    m_dropDown = new DropDownWidget(m_control, QStringLiteral("Location"), std::nullopt, false, kDropDownHeight, this);
    m_dropDown->setObjectName(QStringLiteral("locationDropDown"));
    boldCaption(m_dropDown);
    layout->addWidget(m_dropDown, 1);
    m_spinner = new BusyIndicator(24, QColor(), this);
    m_spinner->setObjectName(QStringLiteral("locationSpinner"));
    layout->addWidget(m_spinner, 1, Qt::AlignCenter);
    // Hidden before subscribing, so a cart delivered during subscribe() can show the drop-down
    // without this line hiding it again.
    m_dropDown->hide();
    // Reserves the drop-down's height while the smaller spinner stands in, so the row does not
    // jump when the cart arrives.
    setMinimumHeight(m_dropDown->sizeHint().height());

    // activated() is emitted for the user's picks only, so refilling the control cannot start
    // another change.
    connect(m_control, &QComboBox::activated, this,
            [this](int index) { choose(m_control->itemData(index).toString()); });
    m_subscription = m_cartStream.subscribe(this, [this](const CartModel &cart) { showCart(cart); });
}

QStringList CartLocationSwitchButtonHolder::locations()
{
    return {QStringLiteral("inStore"), QStringLiteral("online")};
}

bool CartLocationSwitchButtonHolder::showsSpinner() const
{
    return !m_spinner->isHidden();
}

void CartLocationSwitchButtonHolder::showCart(const CartModel &cart)
{
    // Nothing here shows the spinner again, so it marks only the wait for the first cart; later
    // carts just refill the control.
    m_spinner->hide();
    m_dropDown->show();
    fill(m_control, locations(), cart.location);
}

void CartLocationSwitchButtonHolder::choose(const QString &location)
{
    if (!m_cartStream.hasValue())
        return;
    // Both changes land on one copy of the current cart, so the location's commit carries the reset channel.
    CartModel cart = m_cartStream.value();
    // The flag tells the calls apart: false changes the channel, true the location. The channel
    // goes back to "direct" first because the lists differ by location: "amazon" is offered online
    // but not in store, while "direct" is in both. If the first call throws, the location is not
    // attempted.
    try {
        m_cartBloc.changeSalesLocationOrChannel(QStringLiteral("direct"), false, cart, m_cartType);
        m_cartBloc.changeSalesLocationOrChannel(location, true, cart, m_cartType);
    } catch (const std::exception &error) {
        handleError(error);
    }
    // A flow that keeps its location shows it again.
    showCart(m_cartStream.value());
}

CartChannelSwitchButtonHolder::CartChannelSwitchButtonHolder(ValueStreamView<CartModel> cartStream, CartType cartType,
                                                             CartBloc &cartBloc, QWidget *parent)
    : QWidget(parent)
    , m_cartStream(std::move(cartStream))
    , m_cartType(cartType)
    , m_cartBloc(cartBloc)
{
    setObjectName(QStringLiteral("cartChannelSwitch"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_control = makeControl(QStringLiteral("channelField"));
    m_dropDown = new DropDownWidget(m_control, QStringLiteral("Channel"), std::nullopt, false, kDropDownHeight, this);
    m_dropDown->setObjectName(QStringLiteral("channelDropDown"));
    boldCaption(m_dropDown);
    layout->addWidget(m_dropDown, 1);
    // Gives the control a usable list and size before the first cart; unlike the location switch,
    // this one has no spinner.
    showChannels(QStringLiteral("inStore"), QStringLiteral("direct"));

    connect(m_control, &QComboBox::activated, this,
            [this](int index) { choose(m_control->itemData(index).toString()); });
    // A cart without a channel counts as "direct", here and after a pick in choose().
    m_subscription = m_cartStream.subscribe(this, [this](const CartModel &cart) {
        showChannels(cart.location, cart.channel.isEmpty() ? QStringLiteral("direct") : cart.channel);
    });
}

// Any location other than "inStore", an empty one included, gets the online list.
QStringList CartChannelSwitchButtonHolder::channelsFor(const QString &location)
{
    if (location == QLatin1String("inStore"))
        return {QStringLiteral("direct"), QStringLiteral("klarna"), QStringLiteral("clearpay"),
                QStringLiteral("payl8r")};
    return {QStringLiteral("direct"),   QStringLiteral("amazon"),    QStringLiteral("shopify"),
            QStringLiteral("ebay"),     QStringLiteral("onbuy"),     QStringLiteral("woocommerce"),
            QStringLiteral("facebook"), QStringLiteral("instagram"), QStringLiteral("tiktok")};
}

// A channel foreign to the location is kept: "amazon" on an "inStore" cart gives five entries,
// with "amazon" first and selected.
void CartChannelSwitchButtonHolder::showChannels(const QString &location, const QString &channel)
{
    fill(m_control, channelsFor(location), channel);
}

void CartChannelSwitchButtonHolder::choose(const QString &channel)
{
    // Nothing to change before the cart has arrived.
    if (!m_cartStream.hasValue())
        return;
    CartModel cart = m_cartStream.value();
    try {
        m_cartBloc.changeSalesLocationOrChannel(channel, false, cart, m_cartType);
    } catch (const std::exception &error) {
        handleError(error);
    }
    // Read only after the attempt, so a change that was refused or failed puts the previous
    // channel back on display.
    const CartModel &shown = m_cartStream.value();
    showChannels(shown.location, shown.channel.isEmpty() ? QStringLiteral("direct") : shown.channel);
}

} // namespace pos
