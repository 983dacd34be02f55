/*
 * Paints the bill illustration and lays it out with the e-mail form, in one of two arrangements
 * chosen by the window's width. Both arrangements share the same two widgets, which arrange()
 * moves between a plain row and a scrolling column. Resize events choose the arrangement, and in
 * the column the heights are worked out again whenever the window or the scroll viewport changes
 * size. The painting works in units of the card's height, so it scales with the widget.
 */
#include "screen/sign_in/authentication_screen.h"

#include "platform/platform_helpers.h"
#include "screen/sign_in/email_login_screen.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace pos {

BillIllustration::BillIllustration(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("signInIllustration"));
    // This is 16:9 as well, and at this size one drawing unit is one pixel.
    setMinimumSize(160, 90);
}

void BillIllustration::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    // The 16:9 card, centred in the widget.
    QSizeF size(width(), width() * 9.0 / 16.0);
    // The full width is tried first, and the height decides if that is too tall. A 320 by 120
    // widget would need a height of 180, so the card becomes about 213 by 120 with some 53 pixels
    // free on either side.
    if (size.height() > height())
        size = QSizeF(height() * 16.0 / 9.0, height());
    const QRectF card(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    // The card is therefore 160 by 90 units, and every offset below is given in them.
    const qreal u = card.height() / 90.0; // one unit of the drawing

    const QColor primary = getPrimaryColor();
    QLinearGradient sky(card.topLeft(), card.bottomRight());
    sky.setColorAt(0, QColor(0xE3, 0xEC, 0xFA));
    sky.setColorAt(1, QColor(0xBB, 0xD0, 0xF2));
    p.setPen(Qt::NoPen);
    p.setBrush(sky);
    p.drawRoundedRect(card, 4 * u, 4 * u);

    // Soft rings behind the bill.
    QColor ring = primary;
    ring.setAlphaF(0.08);
    p.setBrush(ring);
    const QPointF centre = card.center();
    // The offsets and radii keep all three circles inside the card: the furthest reach is 38 of
    // the 45 units above and below the centre. Nothing clips them.
    p.drawEllipse(centre, 38 * u, 38 * u);
    p.drawEllipse(centre + QPointF(-48 * u, 22 * u), 16 * u, 16 * u);
    p.drawEllipse(centre + QPointF(52 * u, -26 * u), 12 * u, 12 * u);

    // The bill: a paper slip with a torn lower edge.
    const QRectF slip(centre.x() - 20 * u, card.top() + 12 * u, 40 * u, 64 * u);
    QPainterPath paper;
    paper.moveTo(slip.topLeft());
    paper.lineTo(slip.topRight());
    paper.lineTo(slip.right(), slip.bottom());
    const int teeth = 8;
    // Walks the lower edge from right to left in steps of 5 units. Odd points sit 3 units higher,
    // and the eighth lands exactly on the bottom left corner, so closing the path draws the
    // straight left edge.
    for (int i = 1; i <= teeth; ++i) {
        const qreal x = slip.right() - slip.width() * i / teeth;
        const qreal y = slip.bottom() - ((i % 2) ? 3 * u : 0);
        paper.lineTo(x, y);
    }
    paper.closeSubpath();
    // The shadow goes first, shifted right and down, so the white slip covers all but its edge.
    p.setBrush(QColor(0, 0, 0, 30));
    p.drawPath(paper.translated(1.5 * u, 2 * u));
    p.setBrush(Qt::white);
    p.drawPath(paper);

    // Header band, text lines and the total.
    p.setBrush(primary);
    p.drawRoundedRect(QRectF(slip.left() + 6 * u, slip.top() + 6 * u, 28 * u, 5 * u), 1.5 * u, 1.5 * u);
    p.setBrush(QColor(0xCF, 0xD6, 0xE4));
    for (int i = 0; i < 5; ++i) {
        // The rows start 17, 24, 31, 38 and 45 units down; the last ends at 47.6, clear of the
        // dashed line at 52.
        const qreal y = slip.top() + (17 + i * 7) * u;
        p.drawRoundedRect(QRectF(slip.left() + 6 * u, y, 17 * u, 2.6 * u), 1.3 * u, 1.3 * u);
        p.drawRoundedRect(QRectF(slip.right() - 13 * u, y, 7 * u, 2.6 * u), 1.3 * u, 1.3 * u);
    }
    p.setPen(QPen(QColor(0xCF, 0xD6, 0xE4), 0.8 * u, Qt::DashLine));
    p.drawLine(QPointF(slip.left() + 6 * u, slip.top() + 52 * u), QPointF(slip.right() - 6 * u, slip.top() + 52 * u));
    // The pen was needed only for the dashed line; left on, it would outline the total's bars.
    p.setPen(Qt::NoPen);
    p.setBrush(primary);
    p.drawRoundedRect(QRectF(slip.left() + 6 * u, slip.top() + 55 * u, 12 * u, 3.2 * u), 1.6 * u, 1.6 * u);
    p.drawRoundedRect(QRectF(slip.right() - 16 * u, slip.top() + 55 * u, 10 * u, 3.2 * u), 1.6 * u, 1.6 * u);

    // A paid stamp on the corner of the slip.
    const QPointF stamp(slip.right() + 2 * u, slip.top() + 12 * u);
    p.setBrush(QColor(0x2E, 0x7D, 0x32));
    p.drawEllipse(stamp, 8 * u, 8 * u);
    p.setPen(QPen(Qt::white, 1.8 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath tick;
    tick.moveTo(stamp + QPointF(-3.5 * u, 0));
    tick.lineTo(stamp + QPointF(-1 * u, 2.8 * u));
    tick.lineTo(stamp + QPointF(4 * u, -2.8 * u));
    p.drawPath(tick);
}

// The illustration and the form start without a parent; the first arrange() adds them to a layout,
// which makes them children of that layout's widget. The stack and the row both sit in the outer
// column, and one of them is hidden at any time.
AuthenticationScreen::AuthenticationScreen(CloudAuth *auth, QWidget *parent)
    : QWidget(parent)
    , m_illustration(new BillIllustration())
    , m_form(new EmailLoginScreen(auth))
    , m_stack(new QScrollArea(this))
    , m_stackContent(new QWidget())
    , m_row(new QWidget(this))
{
    setObjectName(QStringLiteral("authenticationScreen"));
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, Qt::white);
    setPalette(background);

    m_stack->setObjectName(QStringLiteral("authenticationStack"));
    m_stack->setWidgetResizable(true);
    m_stack->setFrameShape(QFrame::NoFrame);
    m_stack->setWidget(m_stackContent);
    // The viewport narrows when the scroll bar appears; the picture follows it.
    m_stack->viewport()->installEventFilter(this);
    auto *column = new QVBoxLayout(m_stackContent);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);

    m_row->setObjectName(QStringLiteral("authenticationRow"));
    auto *row = new QHBoxLayout(m_row);
    row->setContentsMargins(24, 24, 24, 24);
    row->setSpacing(24);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_stack);
    outer->addWidget(m_row);

    // The width may not be final yet; resizeEvent() switches the arrangement later if needed.
    arrange(width() > kTabletLastWidth);
}

void AuthenticationScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A width of 991 still stacks, 992 stands side by side.
    const bool sideBySide = event->size().width() > kTabletLastWidth;
    if (sideBySide != m_sideBySide || !m_arranged)
        arrange(sideBySide);
    if (!m_sideBySide)
        sizeStackedParts();
}

bool AuthenticationScreen::eventFilter(QObject *watched, QEvent *event)
{
    // Only watches: the base class's result is returned, so the viewport still handles its own
    // resize.
    if (watched == m_stack->viewport() && event->type() == QEvent::Resize && !m_sideBySide)
        sizeStackedParts();
    return QWidget::eventFilter(watched, event);
}

// Can be called repeatedly, since it empties both layouts before filling one of them.
void AuthenticationScreen::arrange(bool sideBySide)
{
    m_arranged = true;
    m_sideBySide = sideBySide;
    auto *row = static_cast<QHBoxLayout *>(m_row->layout());
    auto *column = static_cast<QVBoxLayout *>(m_stackContent->layout());
    for (QLayout *layout : {static_cast<QLayout *>(row), static_cast<QLayout *>(column)}) {
        // Deleting a layout item leaves its widget alive. The stretch goes too, otherwise one more
        // would pile up on each return to the column.
        while (QLayoutItem *item = layout->takeAt(0))
            delete item;
    }
    if (sideBySide) {
        // Undoes the fixed height and the form's minimum left by sizeStackedParts(), so both can
        // follow the row's height.
        m_illustration->setMinimumHeight(90);
        m_illustration->setMaximumHeight(QWIDGETSIZE_MAX);
        m_form->setMinimumHeight(0);
        row->addWidget(m_illustration, 3);
        row->addWidget(m_form, 2);
        m_stack->hide();
        m_row->show();
    } else {
        column->addWidget(m_illustration);
        column->addWidget(m_form);
        column->addStretch();
        m_row->hide();
        m_stack->show();
        sizeStackedParts();
    }
}

void AuthenticationScreen::sizeStackedParts()
{
    // The illustration keeps a 16:9 box at the column's width; the form takes its full height, so the whole
    // column scrolls as one.
    const int inner = qMax(160, m_stack->viewport()->width() - 32);
    // The 32 taken off above are the column's two side margins. A viewport of 800 gives 768 by
    // 432, and the floor of 160 gives a height of 90.
    const int height = inner * 9 / 16;
    // A new height can make the scroll bar come or go, which resizes the viewport and leads back
    // here; an unchanged height is not set again.
    if (m_illustration->minimumHeight() != height || m_illustration->maximumHeight() != height)
        m_illustration->setFixedHeight(height);
    m_form->setMinimumHeight(m_form->contentHeightHint());
}

} // namespace pos
