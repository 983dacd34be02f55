/*
 * Paints the cart's action buttons and switches them between a wide and a compact look. A button
 * without an action is disabled, and an exception from an action stops at the click handler. The
 * base class follows its window's size through an event filter, and updateCompact decides the
 * look, which drives the label, tooltip and size hint. The subclasses at the end supply the label,
 * colours, icon, sizes and object name. giveActionsWhenCartArrives keeps a group of buttons
 * disabled until a cart is emitted.
 */
#include "widget/cart_action_buttons/cart_action_buttons.h"

#include "platform/platform_helpers.h"
#include "widget/cart_action_buttons/cart_action_icons.h"
#include "widget/controls/responsive_helper.h"
#include "widget/responsive_breakpoints.h"

#include <QDebug>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <exception>

namespace pos {

namespace {

constexpr int kIconSize = 24;
constexpr int kPadding = 10;
constexpr int kTopGap = 8;

const QColor kGreen(0x4c, 0xaf, 0x50);
const QColor kRed(0xf4, 0x43, 0x36);
const QColor kAmber800(0xff, 0x8f, 0x00);
const QColor kPinkAccent(0xff, 0x40, 0x81);
const QColor kGrey600(0x75, 0x75, 0x75);
const QColor kDisabledFace(0xe0, 0xe0, 0xe0);
const QColor kDisabledText(0x9e, 0x9e, 0x9e);

// Lays `text` out in at most `maxLines` lines of `width`, the last one cut with an ellipsis.
QStringList wrapped(const QString &text, const QFont &font, int width, int maxLines)
{
    const QFontMetrics metrics(font);
    if (maxLines <= 1 || metrics.horizontalAdvance(text) <= width)
        return {metrics.elidedText(text, Qt::ElideRight, width)};
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (int i = 0; i < maxLines; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (i == maxLines - 1) {
            // The last allowed line takes the whole remaining text, so the ellipsis shows that
            // something was left out. With two lines, "ASSIGN TECHNICIAN" broken at its space
            // gives "ASSIGN", then the text from index 7 on.
            lines.append(metrics.elidedText(text.mid(line.textStart()), Qt::ElideRight, width));
            break;
        }
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

} // namespace

CartActionButton::CartActionButton(CartButtonAction action, int flex, Look look, const QString &name, QWidget *parent)
    : QAbstractButton(parent)
    , m_action(std::move(action))
    , m_flex(flex)
    , m_label(std::move(look.label))
    , m_background(look.background)
    , m_icon(std::move(look.icon))
    , m_labelSize(look.labelSize)
    , m_compactLabelSize(look.compactLabelSize)
    , m_compactTooltip(std::move(look.compactTooltip))
    , m_topGap(look.topGap)
{
    setObjectName(name);
    setText(m_label);
    setAccessibleName(m_label);
    setEnabled(hasAction());
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The gap is a top margin inside the widget, so contentsRect, and with it the painted face and
    // the click area, starts below it.
    setContentsMargins(0, m_topGap ? kTopGap : 0, 0, 0);
    // The largest int stands for no limit on the width.
    if (look.width != std::numeric_limits<int>::max())
        setMaximumWidth(look.width);
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(10);
    shadow->setOffset(0, 3);
    shadow->setColor(QColor(0, 0, 0, 80));
    setGraphicsEffect(shadow);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (!m_action)
            return;
        // An action that fails is shown, never passed to the event loop.
        try {
            m_action();
        } catch (const std::exception &error) {
            handleError(error);
        } catch (...) {
            qWarning() << "Cart button action failed:" << this->objectName();
        }
    });
    followWindow();
}

void CartActionButton::setAction(CartButtonAction action)
{
    m_action = std::move(action);
    setEnabled(hasAction());
}

bool CartActionButton::showsLabel() const
{
    // A button without an icon keeps its label when compact, as its face would otherwise be empty.
    return m_icon.isNull() || !m_compact;
}

int CartActionButton::labelPixelSize() const
{
    return m_compact ? m_compactLabelSize : m_labelSize;
}

QSize CartActionButton::sizeHint() const
{
    // The this-> is needed: inside its own initialiser the plain name would mean the new variable.
    QFont font = this->font();
    font.setPixelSize(labelPixelSize());
    font.setBold(m_icon.isNull());
    int width = 2 * kPadding;
    if (!m_icon.isNull())
        width += kIconSize;
    // A label 100 px wide gives 20 + 24 + 100 + 8 = 152 with an icon and 20 + 100 = 120 without; a
    // compact icon button needs 44.
    if (showsLabel())
        width += QFontMetrics(font).horizontalAdvance(m_label) + (m_icon.isNull() ? 0 : 8);
    return {width, 56 + (m_topGap ? kTopGap : 0)};
}

QStringList CartActionButton::labelLines(int width) const
{
    if (!showsLabel())
        return {};
    QFont font = this->font();
    font.setPixelSize(labelPixelSize());
    font.setBold(m_icon.isNull());
    // The face is the contents rectangle; the label sits within the padding, after the icon.
    const QMargins margins = contentsMargins();
    // A negative width means the current face; otherwise width is that of the whole widget. With
    // an icon and no side margins, 160 leaves 160 - 20 - 32 = 108 for the text.
    const int face = width < 0 ? faceRect().width() : width - margins.left() - margins.right();
    const int iconSpace = m_icon.isNull() ? 0 : kIconSize + 8;
    const int textWidth = qMax(0, face - 2 * kPadding - iconSpace);
    // Two lines at most, for a text-only label too: a word cut short ("ASSIGN TECHNIC…") names no action.
    return wrapped(m_label, font, textWidth, 2);
}

QSize CartActionButton::minimumSizeHint() const
{
    // Well below sizeHint, so a layout may squeeze the button; the label then wraps or is cut.
    return {kIconSize + 2 * 4, 40 + (m_topGap ? kTopGap : 0)};
}

QRect CartActionButton::faceRect() const
{
    return contentsRect();
}

bool CartActionButton::hitButton(const QPoint &pos) const
{
    return faceRect().contains(pos);
}

bool CartActionButton::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ParentChange:
    // Moving an ancestor to another window sends this widget no ParentChange, so the window is
    // looked up again on Show too.
    case QEvent::Show:
        followWindow();
        break;
    case QEvent::Resize:
        // The filter is not installed when the button is its own window, so its own resizes are
        // handled here.
        if (isWindow())
            updateCompact();
        break;
    default:
        break;
    }
    return QAbstractButton::event(event);
}

bool CartActionButton::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Resize)
        updateCompact();
    return QAbstractButton::eventFilter(watched, event);
}

void CartActionButton::followWindow()
{
    QWidget *top = window();
    // The filter moves along to the new window, so resizes of the old one no longer reach this
    // button.
    if (top != m_window) {
        if (m_window)
            m_window->removeEventFilter(this);
        m_window = top;
        if (m_window && m_window != this)
            m_window->installEventFilter(this);
    }
    updateCompact();
}

void CartActionButton::updateCompact()
{
    const bool compact = !ResponsiveBreakpoints::of(this).largerThan(TABLET);
    const bool changed = compact != m_compact;
    m_compact = compact;
    // The tooltip stands in for the label just where the icon has replaced it.
    setToolTip(!m_icon.isNull() && m_compact ? m_compactTooltip : QString());
    if (changed) {
        // sizeHint depends on the compact state, so the layout must ask for it again.
        updateGeometry();
        update();
    }
}

void CartActionButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect face = faceRect();
    QColor fill = isEnabled() ? m_background : kDisabledFace;
    // Pressed wins over hovered, and a disabled button shows neither.
    if (isEnabled() && isDown())
        fill = fill.darker(115);
    else if (isEnabled() && underMouse())
        fill = fill.lighter(108);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(face), RoundedCorner::elevatedButton(), RoundedCorner::elevatedButton());
    painter.fillPath(outline, fill);
    if (hasFocus()) {
        painter.setPen(QPen(QColor(255, 255, 255, 160), 2));
        painter.drawRoundedRect(QRectF(face).adjusted(2, 2, -2, -2), 4, 4);
    }

    const QColor textColour = isEnabled() ? QColor(Qt::white) : kDisabledText;
    const QRect inner = face.adjusted(kPadding, 4, -kPadding, -4);
    if (!m_icon.isNull() && !showsLabel()) {
        // QRect::center rounds down for even sizes, which the + 1 makes up for: a face 100 wide
        // starting at 0 has its centre at 49, and 49 - 12 + 1 = 38 leaves 38 px on both sides.
        const QRect iconRect(face.center().x() - kIconSize / 2 + 1, face.center().y() - kIconSize / 2 + 1, kIconSize,
                             kIconSize);
        m_icon.paint(&painter, iconRect, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
        return;
    }

    QFont font = this->font();
    font.setPixelSize(labelPixelSize());
    font.setBold(m_icon.isNull());
    painter.setFont(font);
    painter.setPen(textColour);
    const QFontMetrics metrics(font);
    const int iconSpace = m_icon.isNull() ? 0 : kIconSize + 8;
    const QStringList lines = labelLines();
    int widest = 0;
    for (const QString &line : lines)
        widest = qMax(widest, metrics.horizontalAdvance(line));
    const int blockWidth = iconSpace + widest;
    // Icon and text are centred as one block: with an inner width of 200 and a block of 32 + 100 =
    // 132 it starts 34 px in. A block that is too wide starts at the padding.
    const int left = inner.left() + qMax(0, (inner.width() - blockWidth) / 2);
    if (!m_icon.isNull()) {
        const QRect iconRect(left, face.center().y() - kIconSize / 2 + 1, kIconSize, kIconSize);
        m_icon.paint(&painter, iconRect, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
    }
    const int lineHeight = metrics.height();
    // Two lines of 20 on a face 56 high start at 27 - 20 + 1 = 8 and end at 48, which leaves 8
    // below as well.
    int y = face.center().y() - (lineHeight * int(lines.size())) / 2 + 1;
    for (const QString &line : lines) {
        painter.drawText(QRect(left + iconSpace, y, widest, lineHeight),
                         (m_icon.isNull() ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter, line);
        y += lineHeight;
    }
}

StreamSubscription giveActionsWhenCartArrives(const ValueStreamView<CartModel> &cartStream, QObject *context,
                                              QList<std::pair<QPointer<CartActionButton>, CartButtonAction>> actions)
{
    // Clearing comes before subscribing, so a cart delivered during the subscribe call finds the
    // buttons ready to receive their actions.
    for (auto &[button, action] : actions) {
        if (button)
            button->setAction(nullptr);
    }
    auto pending = std::make_shared<decltype(actions)>(std::move(actions));
    return cartStream.subscribe(context, [pending](const CartModel &) {
        for (auto &[button, action] : *pending) {
            // Later carts leave a button that has its action alone; one that lost it in between
            // gets it back. A button deleted meanwhile is skipped.
            if (button && !button->hasAction())
                button->setAction(action);
        }
    });
}

// Text-only, so the compact look just lowers the label from 20 to 16 px.
CheckoutCartButton::CheckoutCartButton(CartButtonAction action, int flex, QWidget *parent)
    : CartActionButton(std::move(action), flex,
                       Look{QStringLiteral("checkout").toUpper(), kGreen, QIcon(), 20, 16, QString(), false},
                       QStringLiteral("checkoutCartButton"), parent)
{
}

// Both label sizes are 14, so the compact look changes nothing here; topGap adds 8 px above the
// face.
ClearCartButton::ClearCartButton(CartButtonAction action, int flex, bool topGap, QWidget *parent)
    : CartActionButton(std::move(action), flex,
                       Look{QStringLiteral("empty cart").toUpper(), kRed, QIcon(), 14, 14, QString(), topGap},
                       QStringLiteral("clearCartButton"), parent)
{
}

SuspendCartButton::SuspendCartButton(CartButtonAction action, int flex, const QString &label, const QString &tooltip,
                                     QWidget *parent)
    : CartActionButton(
          std::move(action), flex,
          Look{label.toUpper(), kAmber800, cartActionIcon(CartActionIcon::checkoutCart), 14, 14, tooltip, false},
          QStringLiteral("suspendCartButton"), parent)
{
}

// A null icon falls back to the discount icon, and width caps the button's width.
DiscountCartButton::DiscountCartButton(CartButtonAction action, int flex, const QString &label, const QColor &color,
                                       int width, const QIcon &icon, QWidget *parent)
    : CartActionButton(std::move(action), flex,
                       Look{label.toUpper(), color, icon.isNull() ? cartActionIcon(CartActionIcon::discount) : icon, 20,
                            20, label.toUpper(), false, width},
                       QStringLiteral("discountCartButton"), parent)
{
}

ExtensionCartButton::ExtensionCartButton(CartButtonAction action, int flex, QWidget *parent)
    : CartActionButton(std::move(action), flex,
                       Look{QStringLiteral("Extend BuyBack").toUpper(), kPinkAccent,
                            cartActionIcon(CartActionIcon::add), 20, 20, QStringLiteral("Extend BuyBack"), false},
                       QStringLiteral("extensionCartButton"), parent)
{
}

CancelJobButton::CancelJobButton(CartButtonAction action, int flex, QWidget *parent)
    : CartActionButton(std::move(action), flex,
                       Look{QStringLiteral("Cancel job").toUpper(), kRed, QIcon(), 18, 14, QString(), false},
                       QStringLiteral("cancelJobButton"), parent)
{
}

// The primary colour is read once, at construction; an existing button does not follow a later
// change.
UpdateJobStatusButton::UpdateJobStatusButton(CartButtonAction action, int flex, QWidget *parent)
    : CartActionButton(
          std::move(action), flex,
          Look{QStringLiteral("Update Status").toUpper(), getPrimaryColor(), QIcon(), 18, 14, QString(), false},
          QStringLiteral("updateJobStatusButton"), parent)
{
}

// On a narrow face the label wraps at its space into two lines.
AssignTechnicianButton::AssignTechnicianButton(CartButtonAction action, int flex, QWidget *parent)
    : CartActionButton(std::move(action), flex,
                       Look{QStringLiteral("Assign technician").toUpper(), kGrey600, QIcon(), 18, 14, QString(), false},
                       QStringLiteral("assignTechnicianButton"), parent)
{
}

} // namespace pos
