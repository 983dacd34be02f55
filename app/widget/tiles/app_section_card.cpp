/*
 * Builds the dashboard card, its header and the statistic chip as trees of child widgets, and
 * paints their rounded shapes by hand. The badge and the card surface read the theme at each
 * paint, while texts, the divider and chip icons take their colours once, in the constructors. The
 * header and body widgets come from the caller and are moved under the card's surface, so Qt's
 * parent ownership deletes them with the card. Badge and chip icons go through one tinting
 * function, which keeps an icon's shape and replaces its colours.
 */
#include "widget/tiles/app_section_card.h"

#include "widget/app_theme.h"
#include "widget/tiles/elided_label.h"
#include "widget/tiles/flow_layout.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

namespace pos {

namespace {

// The colour is a copy, so the caller's stays as it was. The opacity runs from 0 to 1 and replaces
// the alpha the colour had; it is not multiplied with it.
QColor withOpacity(QColor color, qreal opacity)
{
    color.setAlphaF(opacity);
    return color;
}

// The widget owns the effect and can hold just one, so a second call replaces the first shadow. An
// alpha of 20 out of 255 is about 8 % black.
void addFaintShadow(QWidget *widget, int blur)
{
    auto *shadow = new QGraphicsDropShadowEffect(widget);
    shadow->setBlurRadius(blur);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor(0, 0, 0, 20));
    widget->setGraphicsEffect(shadow);
}

// The round badge of a section header: the primary colour fading to 55 % opacity, the icon on it.
class HeaderBadge : public QWidget
{
public:
    HeaderBadge(QIcon icon, QWidget *parent)
        : QWidget(parent)
        , m_icon(std::move(icon))
    {
        setFixedSize(38, 38);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor primary = appColorScheme().primary;
        QLinearGradient gradient(QPointF(0, 0), QPointF(width(), height()));
        gradient.setColorAt(0, primary);
        gradient.setColorAt(1, withOpacity(primary, 0.55));
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawEllipse(rect());
        // The 20 px icon in the 38 px badge leaves (38 - 20) / 2 = 9 px on each side.
        const int size = 20;
        const QPixmap glyph = tintedIconPixmap(m_icon, appColorScheme().onPrimary, size, devicePixelRatioF());
        painter.drawPixmap(QRect((width() - size) / 2, (height() - size) / 2, size, size), glyph);
    }

private:
    QIcon m_icon;
};

// The white rounded body of the section card with its thin outline.
class CardSurface : public QFrame
{
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Qt::white);
        painter.setPen(QPen(withOpacity(appColorScheme().outline, 0.35), 1));
        // The half-pixel inset centres the 1 px pen inside the edge pixels: on a card 100 px wide
        // the outline runs from 0.5 to 99.5, so it is neither cut off at the border nor smeared
        // over two pixels.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    }
};

} // namespace

// SourceIn keeps the fill only where the pixmap already has alpha, so the glyph's smooth edges
// survive and its own colours are lost.
QPixmap tintedIconPixmap(const QIcon &icon, const QColor &color, int size, qreal devicePixelRatio)
{
    QPixmap pixmap = icon.pixmap(QSize(size, size), devicePixelRatio);
    // An icon without a picture gives a null pixmap, which a painter cannot be opened on.
    if (pixmap.isNull())
        return pixmap;
    QPainter painter(&pixmap);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // The pixmap's size is in device pixels: 20 at ratio 2 gives up to 40 by 40, so the fill
    // reaches over the whole picture in the painter's logical units.
    painter.fillRect(QRect(QPoint(0, 0), pixmap.size()), color);
    return pixmap;
}

SectionHeader::SectionHeader(QString title, QIcon icon, QWidget *parent)
    : QWidget(parent)
    , m_title(std::move(title))
{
    setObjectName(QStringLiteral("sectionHeader"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto *badge = new HeaderBadge(std::move(icon), this);
    badge->setObjectName(QStringLiteral("sectionHeaderIcon"));
    row->addWidget(badge);
    auto *text = new ElidedLabel(m_title, 1, this);
    text->setObjectName(QStringLiteral("sectionHeaderTitle"));
    QFont font = appTextTheme().titleMedium;
    font.setWeight(QFont::ExtraBold);
    text->setFont(font);
    text->setTextColor(appColorScheme().onSurface);
    row->addWidget(text, 1, Qt::AlignVCenter);
}

// The header may be null; the card then begins with the divider, and header() returns null.
AppSectionCard::AppSectionCard(QList<QWidget *> body, int bodyInset, int outerMargin, SectionHeader *header,
                               QWidget *parent)
    : QWidget(parent)
    , m_header(header)
{
    setObjectName(QStringLiteral("appSectionCard"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(outerMargin, outerMargin, outerMargin, outerMargin);
    // The surface is a separate child so that the outer margin stays unpainted around it and
    // leaves the shadow a place to fall.
    auto *surface = new CardSurface(this);
    surface->setObjectName(QStringLiteral("appSectionCardSurface"));
    addFaintShadow(surface, 12);
    outer->addWidget(surface);

    auto *column = new QVBoxLayout(surface);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (m_header) {
        auto *headerBox = new QHBoxLayout;
        headerBox->setContentsMargins(12, 12, 12, 8);
        m_header->setParent(surface);
        headerBox->addWidget(m_header);
        column->addLayout(headerBox);
    }
    auto *divider = new QFrame(surface);
    divider->setObjectName(QStringLiteral("appSectionCardDivider"));
    divider->setFixedHeight(1);
    // The form with alpha is needed here, as the plain colour name would turn a translucent
    // divider opaque.
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(appColorScheme().divider.name(QColor::HexArgb)));
    column->addWidget(divider);

    auto *bodyBox = new QWidget(surface);
    bodyBox->setObjectName(QStringLiteral("appSectionCardBody"));
    m_body = new FlowLayout(bodyBox);
    m_body->setContentsMargins(bodyInset, bodyInset, bodyInset, bodyInset);
    for (QWidget *widget : body) {
        widget->setParent(bodyBox);
        m_body->addWidget(widget);
    }
    column->addWidget(bodyBox);
}

StatChip::StatChip(QString label, QString value, QColor color, QIcon icon, QWidget *parent)
    : QFrame(parent)
    , m_label(std::move(label))
    , m_value(std::move(value))
    , m_color(color)
{
    setObjectName(QStringLiteral("statChip"));
    // Fixed in both directions, the chip stays at its size hint and is not stretched by the layout
    // it is put in.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    addFaintShadow(this, 8);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(0);
    auto *iconLabel = new QLabel(this);
    iconLabel->setObjectName(QStringLiteral("statChipIcon"));
    iconLabel->setPixmap(tintedIconPixmap(icon, m_color, 16, devicePixelRatioF()));
    iconLabel->setFixedSize(16, 16);
    row->addWidget(iconLabel);
    row->addSpacing(6);
    const QString colorCss = QStringLiteral("color: %1;").arg(m_color.name());
    auto *labelText = new QLabel(m_label, this);
    labelText->setObjectName(QStringLiteral("statChipLabel"));
    QFont font = labelText->font();
    font.setWeight(QFont::DemiBold);
    labelText->setFont(font);
    labelText->setStyleSheet(colorCss);
    row->addWidget(labelText);
    row->addSpacing(8);
    auto *valueText = new QLabel(m_value, this);
    valueText->setObjectName(QStringLiteral("statChipValue"));
    // The value reuses the label's font, so the two differ in weight alone.
    font.setWeight(QFont::ExtraBold);
    valueText->setFont(font);
    valueText->setStyleSheet(colorCss);
    row->addWidget(valueText);
}

void StatChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::white);
    painter.setPen(QPen(withOpacity(m_color, 0.28), 1));
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A chip 28 px high has a box of 27 and a radius of 13.5, which makes its ends half circles;
    // the limit of 20 takes over from a height of 41 px.
    const qreal radius = std::min<qreal>(20, box.height() / 2);
    painter.drawRoundedRect(box, radius, radius);
}

} // namespace pos
