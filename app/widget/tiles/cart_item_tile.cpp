/*
 * Shows a cart line as a card, and also supplies the empty-cart notice and the item count bubble.
 * Static functions pick the name, condition, picture, tag and prices from the sales, purchase,
 * batch or product part the line carries; the constructor builds the widgets from them, and button
 * presses go out through the caller's actions, so the tile does not change the cart itself. After
 * a change, canRedrawInPlace() tells whether redraw(), which renews just the price line, is enough
 * or a new tile is needed. Pictures arrive later through a callback, and the bubble follows a cart
 * stream on its own.
 */
#include "widget/tiles/cart_item_tile.h"

#include "model/condition_names.h"

#include "bloc/cart_bloc.h"
#include "model/whole_number.h"
#include "platform/platform_helpers.h"
#include "util/string_extensions.h"
#include "widget/app_theme.h"
#include "widget/cart_action_buttons/cart_action_icons.h"
#include "widget/controls/audio_feedback.h"
#include "widget/controls/fixed_size_network_image.h"
#include "widget/controls/responsive_helper.h"
#include "widget/network_image.h"
#include "widget/product_condition/product_condition_choices.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRegion>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace pos {

namespace {

constexpr int kPicture = 70;
constexpr int kRemoveButton = 26;
const QColor kCartItemTileOrange(0xff, 0x98, 0x00);
const QColor kLightRed(0xff, 0xcd, 0xd2);

// Keeps the alpha in the style sheet colour, which the faint background of the condition label
// depends on.
QString colour(const QColor &c)
{
    return c.name(QColor::HexArgb);
}

// A name of at most two lines, cut with an ellipsis.
class TwoLineLabel : public QLabel
{
public:
    TwoLineLabel(const QString &text, QWidget *parent)
        : QLabel(parent)
        , m_full(text)
    {
        // No text is set yet: the cut depends on the width, so the first resize event fills the
        // label. The tooltip and the property keep the full name.
        setWordWrap(true);
        setToolTip(text);
        setProperty("fullText", text);
        // Ignoring the text's own width stops a long name from widening the card; the label takes
        // what the layout gives it.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        const QFontMetrics metrics(font());
        const int width = qMax(1, contentsRect().width());
        // Each resize starts again from the full name, so a label that grows wider gets its words
        // back.
        QString shown = m_full;
        // The 10000 px are just ample room for wrapping. With a line spacing of 18 px the limit is
        // 36, so a name wrapping to three lines, 54 px, is cut.
        if (metrics.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, m_full).height() >
            2 * metrics.lineSpacing()) {
            // Cut until two lines hold the text and its ellipsis.
            qsizetype keep = m_full.size();
            // Takes one character at a time off the end, measuring with the ellipsis in place
            // because it can push a word onto a third line. At zero characters the loop stops and
            // the ellipsis alone is shown.
            while (keep > 0 && metrics.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap,
                                                    m_full.left(keep) + QStringLiteral("…"))
                                       .height() > 2 * metrics.lineSpacing())
                --keep;
            shown = m_full.left(keep).trimmed() + QStringLiteral("…");
        }
        // Setting a text asks for a new layout, which can resize the label again; skipping an
        // equal text ends that circle.
        if (text() != shown)
            setText(shown);
        setMaximumHeight(2 * metrics.lineSpacing() + 2);
    }

private:
    QString m_full;
};

} // namespace

// The line's picture, 70 by 70 with rounded corners: it fades in over the placeholder, which also stands in when it
// cannot be loaded. Its state shows in the properties "pictureState" and "pictureOpacity".
class CartItemPicture : public QWidget
{
public:
    CartItemPicture(const QString &address, QWidget *parent)
        : QWidget(parent)
        , m_placeholder(FixedSizeNetworkImage::placeholderPicture())
    {
        setObjectName(QStringLiteral("cartItemPicture"));
        setFixedSize(kPicture, kPicture);
        setState(QStringLiteral("loading"));
        // Set up before the request below, so that the callback has an animation to start whenever
        // the picture comes.
        m_fade = new QVariantAnimation(this);
        m_fade->setDuration(300);
        m_fade->setStartValue(0.0);
        m_fade->setEndValue(1.0);
        connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_opacity = value.toDouble();
            setProperty("pictureOpacity", m_opacity);
            update();
        });
        // The callback may come after the picture widget is deleted; the guarded pointer is then
        // null and nothing is touched.
        QPointer<CartItemPicture> self(this);
        NetworkImageCache::instance().load(address, this, [self](const std::optional<QImage> &image) {
            if (!self)
                return;
            if (!image) {
                // The image stays null, so painting goes on with the placeholder alone.
                self->setState(QStringLiteral("failed"));
                return;
            }
            self->m_image = *image;
            self->setState(QStringLiteral("loaded"));
            self->m_fade->start();
        });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath corners;
        corners.addRoundedRect(QRectF(rect()), 8, 8);
        painter.setClipPath(corners);
        painter.drawPixmap(rect(), m_placeholder);
        if (m_image.isNull())
            return;
        // Cover the box, cropping what overflows.
        const QSize scaled = m_image.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
        // An image of 200 by 100 is scaled to 140 by 70 and starts at (70 - 140) / 2 = -35, so 35
        // px are cropped on the left and on the right.
        const QRect target((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled.width(),
                           scaled.height());
        // Set after the placeholder is drawn, so that only the picture fades and the placeholder
        // shows through until it is opaque.
        painter.setOpacity(m_opacity);
        painter.drawImage(target, m_image);
    }

private:
    void setState(const QString &state) { setProperty("pictureState", state); }

    QPixmap m_placeholder;
    QImage m_image;
    QVariantAnimation *m_fade = nullptr;
    double m_opacity = 0;
};

// Builds the line to hand to the cart for a step of the given quantity; the source line's own
// quantity is not used. Line type, sales, purchase and return note are carried along, so a return
// or exchange line stays one. A field not listed here is left at its default.
CartItemModel CartItemTile::actionLineOf(const CartItemModel &line, double quantity)
{
    CartItemModel copy;
    copy.id = line.id;
    copy.quantity = Number(quantity);
    copy.productUnitType = line.productUnitType;
    copy.createdOn = line.createdOn;
    copy.productBatch = line.productBatch;
    copy.product = line.product;
    copy.sales = line.sales;
    copy.purchase = line.purchase;
    copy.sn = line.sn;
    copy.selectedIndexes = line.selectedIndexes;
    copy.notes = line.notes;
    copy.returnNote = line.returnNote;
    copy.lineType = line.lineType;
    return copy;
}

// The sales part wins even with an empty name, while a purchase part without a name is passed
// over. The batch names the line only for serial-numbered products; in other cases the product's
// name is used.
QString CartItemTile::nameOf(const CartItemModel &line)
{
    if (line.sales)
        return line.sales->name;
    if (line.purchase && !line.purchase->name.isEmpty())
        return line.purchase->name;
    if (line.product && line.product->enableSerialNumber && line.productBatch)
        return line.productBatch->name;
    if (line.product)
        return line.product->name;
    return QString();
}

// The first part present decides alone: a sales part without a condition gives an empty string,
// even if the product has one. imageOf() follows the same rule and order.
QString CartItemTile::conditionOf(const CartItemModel &line)
{
    if (line.sales)
        return line.sales->condition.value_or(QString());
    if (line.purchase)
        return line.purchase->condition.value_or(QString());
    if (line.productBatch)
        return line.productBatch->condition.value_or(QString());
    if (line.product)
        return line.product->condition;
    return QString();
}

// The given list is asked first. Without a list, or when it lacks the id or holds an empty name
// for it, the general conditionName() answers.
QString CartItemTile::conditionNameOf(const CartItemModel &line, const ProductConditionChoices *names)
{
    const QString id = conditionOf(line);
    if (names && !id.isEmpty()) {
        const std::optional<ProductConditionModel> named = names->byId(id);
        if (named && !named->name.isEmpty())
            return named->name;
    }
    return conditionName(id);
}

void CartItemTile::nameConditionsFrom(ProductConditionChoices *names)
{
    // The former list is cut off first; otherwise its later changes would go on rewriting this
    // tile's label.
    if (m_conditionNames)
        disconnect(m_conditionNames, nullptr, this, nullptr);
    m_conditionNames = names;
    // Reads the line and the list at the time it runs, so a change after redraw() names the
    // current line. Passing null as the list goes back to the general names.
    const auto show = [this] { m_condition->setText(conditionNameOf(m_line, m_conditionNames)); };
    if (names)
        connect(names, &ProductConditionChoices::changed, this, show);
    show();
}

QString CartItemTile::imageOf(const CartItemModel &line)
{
    if (line.sales)
        return line.sales->image.value_or(QString());
    if (line.purchase)
        return line.purchase->image.value_or(QString());
    if (line.productBatch)
        return line.productBatch->image.value_or(QString());
    if (line.product)
        return line.product->image;
    return QString();
}

QString CartItemTile::tagOf(const CartItemModel &line)
{
    switch (line.lineType) {
    case CartItemType::exchange:
        return titleCaseChar(QStringLiteral("exchange item"));
    case CartItemType::returnItem:
        return titleCaseChar(QStringLiteral("return item"));
    case CartItemType::sale:
        // Plain sales carry no tag, and the constructor then adds no tag label at all.
        break;
    }
    return QString();
}

// The order differs from that of the names: the batch comes first and the sales part last. A batch
// at 9 of a product at 10 shows 9, even when a sales part is present. With `costPrice` none of
// these are asked.
double CartItemTile::unitPriceOf(const CartItemModel &line, bool costPrice)
{
    if (costPrice)
        return CartBloc::getProductCostPriceBeforeTax(line);
    if (line.productBatch)
        return line.productBatch->price;
    if (line.product)
        return line.product->price;
    if (line.purchase)
        return line.purchase->price;
    if (line.sales)
        return line.sales->soldValue;
    return 0;
}

// The total comes from the cart's own calculation and is not multiplied out from the unit price
// here. Both functions have to be given the same `costPrice` flag, or the two sides of the price
// line would not belong together.
double CartItemTile::lineTotalOf(const CartItemModel &line, bool costPrice)
{
    return costPrice ? CartBloc::getProductTotalCostPriceBeforeTax(line) : CartBloc::getProductTotalSellPrice(line);
}

QString CartItemTile::quantityText(double quantity)
{
    return toCleanString(quantity);
}

// The plain counterpart of the markup in showPriceLine(), which stores it in the label's
// "plainText" property. The two texts are built separately, so a change to one has to be made in
// the other.
QString CartItemTile::priceLineText() const
{
    // The same quantity as the quantity field: a line of 1.5 kg is not shown as 2.
    return CartBloc::getPriceWithCurrencySymbolAndFloatDigit(unitPriceOf(m_line, m_costPrice), m_store) +
           QStringLiteral(" x ") + quantityText(m_line.quantity.toDouble()) + QStringLiteral(" → ") +
           CartBloc::getPriceWithCurrencySymbolAndFloatDigit(lineTotalOf(m_line, m_costPrice), m_store);
}

// Compares what the constructor lays down once and redraw() leaves alone. Price and quantity are
// left out on purpose of the result: a line going from 2 to 3 pieces with the rest equal can be
// redrawn.
bool CartItemTile::canRedrawInPlace(const CartItemModel &from, const CartItemModel &to)
{
    return from.sn == to.sn && nameOf(from) == nameOf(to) && conditionOf(from) == conditionOf(to) &&
           imageOf(from) == imageOf(to) && tagOf(from) == tagOf(to);
}

// Meant for a line that passed canRedrawInPlace() against the current one; name, picture,
// condition, tag and serial view are not refreshed here. The line is stored first because the
// price text is built from it.
void CartItemTile::redraw(CartItemModel line)
{
    m_line = std::move(line);
    showPriceLine();
}

void CartItemTile::showPriceLine()
{
    const QString unit = CartBloc::getPriceWithCurrencySymbolAndFloatDigit(unitPriceOf(m_line, m_costPrice), m_store);
    const QString total = CartBloc::getPriceWithCurrencySymbolAndFloatDigit(lineTotalOf(m_line, m_costPrice), m_store);
    // The label reads its text as markup, so the prices are escaped in case a currency symbol
    // holds a special character. All four values go in through one call, which keeps a percent
    // sign within a value from being taken for a placeholder.
    m_price->setText(QStringLiteral("<span style='color:#757575; font-size:13px;'>%1 x %2</span>"
                                    "<span style='color:#bdbdbd; font-size:13px;'> → </span>"
                                    "<span style='color:%3; font-size:17px; font-weight:bold;'>%4</span>")
                         .arg(unit.toHtmlEscaped(), quantityText(m_line.quantity.toDouble()), getPrimaryColor().name(),
                              total.toHtmlEscaped()));
    m_price->setProperty("plainText", priceLineText());
}

// The three views may be null; those given become children of the card and are deleted with it.
// The arguments are moved into members first, so the body has to read the members and not the
// parameters.
CartItemTile::CartItemTile(CartItemModel line, CartItemAction increment, CartItemAction decrement, QWidget *serialView,
                           QWidget *extraView, CartItemAction remove, CartItemAction edit, QWidget *quantityView,
                           bool costPrice, StoreModel store, QWidget *parent)
    : QWidget(parent)
    , m_line(std::move(line))
    , m_costPrice(costPrice)
    , m_store(std::move(store))
    , m_increment(std::move(increment))
    , m_decrement(std::move(decrement))
    , m_remove(std::move(remove))
    , m_edit(std::move(edit))
{
    setObjectName(QStringLiteral("cartItemTile"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    const QColor primary = getPrimaryColor();

    // The card stands a little in from the tile's top-left corner, where the remove button sits over it.
    auto *outer = new QVBoxLayout(this);
    // Half of the 26 px button is 13, so the card's corner lies at (13, 13), exactly under the
    // centre of the button placed at (0, 0).
    outer->setContentsMargins(kRemoveButton / 2, kRemoveButton / 2, 4, 6);
    auto *card = new QFrame(this);
    card->setObjectName(QStringLiteral("cartItemCard"));
    card->setStyleSheet(QStringLiteral("#cartItemCard { background: white; border: 1px solid #e0e0e0;"
                                       " border-radius: %1px; }")
                            .arg(RoundedCorner::storeCard()));
    auto *shadow = new QGraphicsDropShadowEffect(card);
    shadow->setBlurRadius(8);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor(0, 0, 0, 30));
    card->setGraphicsEffect(shadow);
    outer->addWidget(card);

    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(12, 12, 12, 10);
    cardLayout->setSpacing(8);
    auto *mainRow = new QHBoxLayout;
    mainRow->setSpacing(12);
    cardLayout->addLayout(mainRow);

    auto *pictureBox = new CartItemPicture(imageOf(m_line), card);
    mainRow->addWidget(pictureBox, 0, Qt::AlignTop);

    auto *details = new QVBoxLayout;
    details->setSpacing(4);
    auto *name = new TwoLineLabel(nameOf(m_line), card);
    name->setObjectName(QStringLiteral("cartItemName"));
    name->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 15px;"));
    details->addWidget(name);
    // Starts with the general name; the label is kept in a member so that nameConditionsFrom() can
    // replace the text later.
    auto *condition = new QLabel(conditionName(conditionOf(m_line)), card);
    m_condition = condition;
    condition->setObjectName(QStringLiteral("cartItemCondition"));
    QColor tint = primary;
    // 28 of 255 is about 11 % of the primary colour, light enough for the same colour to be read
    // on it.
    tint.setAlpha(28);
    condition->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 4px; padding: 1px 6px;"
                                            " font-size: 11px;")
                                 .arg(colour(primary), colour(tint)));
    // Keeps the label's height when the condition has no name and the text is empty.
    condition->setMinimumHeight(16);
    details->addWidget(condition, 0, Qt::AlignLeft);
    const QString tag = tagOf(m_line);
    if (!tag.isEmpty()) {
        auto *tagLabel = new QLabel(tag, card);
        tagLabel->setObjectName(QStringLiteral("cartItemTag"));
        tagLabel->setStyleSheet(QStringLiteral("color: white; background: %1; border-radius: 4px; padding: 1px 6px;"
                                               " font-size: 11px;")
                                    .arg(colour(kCartItemTileOrange)));
        details->addWidget(tagLabel, 0, Qt::AlignLeft);
    }
    if (extraView != nullptr) {
        extraView->setParent(card);
        details->addWidget(extraView);
    }
    // Takes up spare height, so the texts stay at the top when the picture or the right column is
    // taller.
    details->addStretch(1);
    mainRow->addLayout(details, 1);

    auto *right = new QVBoxLayout;
    right->setSpacing(6);
    auto *price = new QLabel(card);
    price->setObjectName(QStringLiteral("cartItemPriceLine"));
    price->setTextFormat(Qt::RichText);
    // Has to be set before the next call, which writes through this member.
    m_price = price;
    showPriceLine();
    price->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    right->addWidget(price, 0, Qt::AlignRight);

    auto *stepper = new QHBoxLayout;
    stepper->setSpacing(6);
    stepper->addStretch(1);
    // The button is a child within the tile and cannot outlive it, so capturing the tile is
    // enough. An action that was not given makes the press do nothing.
    auto *minus = new CartAudioFeedbackFloatingActionButton(
        [this] {
            if (m_decrement)
                m_decrement();
        },
        cartActionIcon(CartActionIcon::remove, Qt::white), card);
    minus->setObjectName(QStringLiteral("cartItemDecrement"));
    minus->setToolTip(QStringLiteral("Remove one"));
    stepper->addWidget(minus);
    if (quantityView != nullptr) {
        quantityView->setParent(card);
        quantityView->setFixedWidth(35);
        stepper->addWidget(quantityView);
    } else {
        // Fills the place of the missing quantity field with the same 35 px, so minus and plus
        // stay apart.
        stepper->addSpacing(35);
    }
    auto *plus = new CartAudioFeedbackFloatingActionButton(
        [this] {
            if (m_increment)
                m_increment();
        },
        cartActionIcon(CartActionIcon::add, Qt::white), card);
    plus->setObjectName(QStringLiteral("cartItemIncrement"));
    plus->setToolTip(QStringLiteral("Add one"));
    stepper->addWidget(plus);
    // The link exists only with an edit action, which is why its handler calls the action without
    // a test.
    if (m_edit) {
        auto *editLink = new QToolButton(card);
        editLink->setObjectName(QStringLiteral("cartItemEdit"));
        editLink->setText(QStringLiteral("Edit"));
        editLink->setAutoRaise(true);
        editLink->setCursor(Qt::PointingHandCursor);
        editLink->setStyleSheet(
            QStringLiteral("QToolButton { color: %1; font-weight: bold; border: none; }").arg(primary.name()));
        connect(editLink, &QToolButton::clicked, this, [this] { m_edit(); });
        stepper->addWidget(editLink);
    }
    right->addLayout(stepper);
    right->addStretch(1);
    mainRow->addLayout(right);

    if (serialView != nullptr) {
        serialView->setParent(card);
        cardLayout->addWidget(serialView);
        // Decided once, from the serial numbers at construction; a line that gains its first or
        // loses its last one needs a new tile.
        serialView->setVisible(!m_line.sn.isEmpty());
    }

    // A child of the tile and in no layout, so that it can overlap the card's corner; inside the
    // card it would be clipped there.
    auto *removeButton = new QToolButton(this);
    removeButton->setObjectName(QStringLiteral("cartItemRemove"));
    removeButton->setToolTip(QStringLiteral("Remove"));
    removeButton->setIcon(cartActionIcon(CartActionIcon::close, QColor(0xd3, 0x2f, 0x2f)));
    removeButton->setIconSize(QSize(14, 14));
    removeButton->setFixedSize(kRemoveButton, kRemoveButton);
    removeButton->setCursor(Qt::PointingHandCursor);
    removeButton->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: %2px; }")
                                    .arg(colour(kLightRed))
                                    .arg(kRemoveButton / 2));
    removeButton->move(0, 0);
    // Puts the button above the card, which would otherwise cover part of it if stacked later.
    removeButton->raise();
    connect(removeButton, &QToolButton::clicked, this, [this] {
        if (m_remove)
            m_remove();
    });
}

EmptyCart::EmptyCart(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("emptyCart"));
    auto *layout = new QVBoxLayout(this);
    // Together with the equal stretch at the end, this centres icon and text vertically.
    layout->addStretch(1);
    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("emptyCartIcon"));
    icon->setPixmap(cartActionIcon(CartActionIcon::cart, QColor(0x9e, 0x9e, 0x9e)).pixmap(96, 96));
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);
    auto *text = new QLabel(QStringLiteral("Add the first product to the cart"), this);
    text->setObjectName(QStringLiteral("emptyCartText"));
    text->setAlignment(Qt::AlignCenter);
    text->setStyleSheet(QStringLiteral("color: #9e9e9e; font-size: 15px;"));
    layout->addWidget(text);
    layout->addStretch(1);
}

CartItemCountBubble::CartItemCountBubble(ValueStreamView<CartModel> cartStream, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("cartItemCountBubble"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("cartItemCount"));
    m_label->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_label);
    // Built and hidden before the subscription below, so showCart() has its label whenever the
    // first cart comes, and nothing shows until then.
    m_label->hide();
    m_subscription = cartStream.subscribe(this, [this](const CartModel &cart) { showCart(cart); });
}

// Adds up quantities, not lines: lines of 2, 1.5 and 0 give 3.5. A negative quantity is skipped
// and does not lower the count.
double CartItemCountBubble::itemCount(const CartModel &cart)
{
    double count = 0;
    for (const auto &[key, line] : cart.items) {
        const double quantity = line.quantity.toDouble();
        if (quantity > 0)
            count += quantity;
    }
    return count;
}

QString CartItemCountBubble::countText(double count)
{
    // The negated test also turns a value that is not a number into an empty text, which hides the
    // bubble.
    if (!(count > 0))
        return QString();
    // 99 is still written out, while anything above it, even 99.5, becomes "99+".
    if (count > 99)
        return QStringLiteral("99+");
    return QString::number(wholeOf(count));
}

QString CartItemCountBubble::shownText() const
{
    // Asks whether the label was hidden, not whether it is on screen, so the text is also right
    // while the window is not shown.
    return m_label->isHidden() ? QString() : m_label->text();
}

void CartItemCountBubble::showCart(const CartModel &cart)
{
    const double count = itemCount(cart);
    const QString text = countText(count);
    // The old text stays in the hidden label; shownText() therefore goes by the hidden state.
    if (text.isEmpty()) {
        m_label->hide();
        return;
    }
    // Less room round two digits and more.
    const int margin = count > 9 ? 5 : 8;
    m_label->setText(text);
    m_label->setStyleSheet(QStringLiteral("QLabel { background: #f44336; color: white; font-weight: bold;"
                                          " padding: %1px; border-radius: %2px; }")
                               .arg(margin)
                               .arg((m_label->fontMetrics().height() + 2 * margin) / 2));
    // The larger of text width and height sets the side. With a font 16 px high, one narrow digit
    // gives 16 + 2 * 8 = 32 and a radius of 16, a full circle; a text 24 px wide gives 24 + 2 * 5
    // = 34 with a radius of 13, a rounded square.
    const int side = qMax(m_label->fontMetrics().horizontalAdvance(text), m_label->fontMetrics().height()) + 2 * margin;
    m_label->setMinimumSize(side, side);
    m_label->show();
}

} // namespace pos
