/*
 * Provides the shared parts of the listing tiles: a painted card that wraps its content in a
 * tappable ink well, a square picture with rounded corners, and a cart button. A tile derives from
 * TileCard, lays its widgets out on content() and passes the same callback to the card and the
 * button. TileImage stacks two children, the network image and above it an overlay that hides the
 * corners.
 */
#include "widget/tiles/tile_card.h"

#include "widget/controls/audio_feedback.h"
#include "widget/network_image.h"
#include "widget/tiles/tile_colors.h"
#include "widget/tiles/tile_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace pos {

namespace {

QColor tileErrorColor()
{
    return tileColors::red;
}

} // namespace

TileCard::TileCard(std::function<void()> onTap, QWidget *parent)
    : QFrame(parent)
{
    auto *layout = new QVBoxLayout(this);
    // One pixel on each side keeps the ink well off the border that paintEvent draws.
    layout->setContentsMargins(1, 1, 1, 1);
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("tileContent"));
    m_inkWell = new AudioFeedBackInkWell(std::move(onTap), m_content, this);
    layout->addWidget(m_inkWell);
}

// Draws the whole card without calling QFrame::paintEvent, so QFrame's own frame settings have no
// effect here.
void TileCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::white);
    painter.setPen(QPen(QColor(0xD0, 0xD0, 0xD0), 1));
    // A one-pixel pen is centred on its path, so the half-pixel inset puts the line on whole
    // pixels: on a card 100 wide it runs from 0.5 to 99.5 and is not cut off at the edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

namespace {

// The stand-in picture of a line: a light grey square with a picture sign.
QPixmap placeholderPixmap(QSize size, TileIcon icon)
{
    QPixmap pixmap(size);
    pixmap.fill(QColor(0xEE, 0xEE, 0xEE));
    QPainter painter(&pixmap);
    // Centres the 32-pixel icon: for 100 by 100 the box starts at 50 - 16 = 34, the offset the
    // error picture below also uses.
    const QRect iconBox(QPoint(size.width() / 2 - 16, size.height() / 2 - 16), QSize(32, 32));
    tileIcon(icon, QColor(0x9E, 0x9E, 0x9E)).paint(&painter, iconBox);
    return pixmap;
}

// Rounds the picture's corners by painting the card's white over what lies outside the rounded square.
class RoundedCorners : public QWidget
{
public:
    RoundedCorners(int radius, QWidget *parent)
        : QWidget(parent)
        , m_radius(radius)
    {
        // The overlay covers the whole picture, so mouse events have to pass through it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath outside;
        outside.addRect(QRectF(rect()));
        QPainterPath inside;
        inside.addRoundedRect(QRectF(rect()), m_radius, m_radius);
        // The square minus the rounded square leaves just the four corners. The white must match
        // the brush in TileCard::paintEvent, or the corners show against the card.
        painter.fillPath(outside.subtracted(inside), Qt::white);
    }

private:
    int m_radius;
};

} // namespace

TileImage::TileImage(QString address, TileImageFit fit, TileImageFailure failure, QWidget *parent)
    : QWidget(parent)
    , m_address(std::move(address))
{
    const QSize size(100, 100);
    setFixedSize(size);
    m_image = new NetworkImage(this);
    m_image->setObjectName(QStringLiteral("tileNetworkImage"));
    m_image->setImageSize(size);
    m_image->setGeometry(QRect(QPoint(0, 0), size));
    m_image->setFit(fit == TileImageFit::cover ? NetworkImage::Fit::cover : NetworkImage::Fit::fill);
    const QPixmap placeholder = placeholderPixmap(size, TileIcon::brokenImage);
    m_image->setPlaceholder(placeholder);
    m_image->setPlaceholderFit(NetworkImage::Fit::cover);
    if (failure == TileImageFailure::placeholder) {
        m_image->setErrorPixmap(placeholder);
    } else {
        QPixmap error(size);
        error.fill(Qt::white);
        QPainter painter(&error);
        tileIcon(TileIcon::brokenImage, tileErrorColor()).paint(&painter, QRect(QPoint(34, 34), QSize(32, 32)));
        // Ends the painting before the pixmap is handed over, while `painter` is still in scope.
        painter.end();
        m_image->setErrorPixmap(error);
    }
    m_image->setAddress(m_address);
    auto *corners = new RoundedCorners(12, this);
    corners->setGeometry(rect());
    // Keeps the overlay above the network image, which would otherwise hide it.
    corners->raise();
}

QToolButton *makeAddToCartButton(std::function<void()> onTap, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("addToCartButton"));
    button->setToolTip(QStringLiteral("Add to cart"));
    button->setAccessibleName(QStringLiteral("Add to cart"));
    button->setIcon(tileIcon(TileIcon::addShoppingCart, QColor(0x42, 0x42, 0x42)));
    button->setIconSize(QSize(24, 24));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    // The lambda owns the callback. With the button as context object too, the connection and the
    // callback go when the button does.
    QObject::connect(button, &QToolButton::clicked, button, [onTap = std::move(onTap)] { runWithTapSound(onTap); });
    return button;
}

} // namespace pos
