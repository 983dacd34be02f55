/*
 * Wraps a combo box in a frame that paints its own outline, with an optional label set into the
 * top edge. The constructor fixes the heights and styles, outline() gives the box below the
 * label's overhang, and paintEvent leaves a gap in the line where the label stands. The label lies
 * outside the layout, so its size and place are handled by hand.
 */
#include "widget/controls/drop_down_widget.h"

#include "platform/platform_helpers.h"
#include "widget/app_theme.h"
#include "widget/controls/responsive_helper.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace pos {

namespace {

// How far the label reaches above the outline's top edge.
constexpr int kLabelOverhang = 8;

} // namespace

// The box has no parent yet; DropDownWidget becomes its owner when it is passed there.
QComboBox *makeChoiceBox(const QString &objectName, const QList<QPair<QString, QString>> &items, const QString &value)
{
    auto *box = new QComboBox;
    box->setObjectName(objectName);
    for (const auto &[label, data] : items)
        box->addItem(label, data);
    // findData gives -1 for an unknown value, which becomes the first item. If several items share
    // the value, the first of them is shown.
    box->setCurrentIndex(qMax(0, box->findData(value)));
    return box;
}

DropDownWidget::DropDownWidget(QComboBox *control, QString labelText, std::optional<QColor> labelColor,
                               bool coloredLabel, int height, QWidget *parent)
    : QFrame(parent)
    , m_control(control)
    , m_height(height)
{
    setObjectName(QStringLiteral("dropDownWidget"));
    setFrameShape(QFrame::NoFrame);
    auto *layout = new QHBoxLayout(this);
    const int top = labelText.isEmpty() ? 0 : kLabelOverhang;
    // The margins leave one pixel for the outline above and below the control. With a label and a
    // height of 40 the widget is 48 high: 9 above, 38 for the control and 1 below.
    layout->setContentsMargins(10, top + 1, 6, 1);
    // The outline is ours: the control draws no frame or underline of its own.
    m_control->setFrame(false);
    m_control->setParent(this);
    m_control->setFixedHeight(height - 2);
    layout->addWidget(m_control, 1);
    setFixedHeight(height + top);

    if (!labelText.isEmpty()) {
        m_label = new QLabel(labelText, this);
        m_label->setObjectName(QStringLiteral("dropDownLabel"));
        QFont font = m_label->font();
        font = scaledFont(font, 0.85);
        m_label->setFont(font);
        // The grey also applies when a coloured label is asked for without giving a colour.
        const QColor color = coloredLabel && labelColor ? *labelColor : QColor(0x61, 0x61, 0x61);
        m_label->setStyleSheet(QStringLiteral("QLabel { color: %1; background: transparent; padding: 0 4px; }")
                                   .arg(color.name(QColor::HexArgb)));
        // No layout sizes the label, and paintEvent cuts its gap from the label's geometry.
        m_label->adjustSize();
    }
    // The control draws only its text and arrow; the text is in the primary colour under a label.
    m_control->setStyleSheet(
        QStringLiteral("QComboBox { border: none; background: transparent; padding-left: 2px;%1 }")
            .arg(m_label ? QStringLiteral(" color: %1;").arg(getPrimaryColor().name()) : QString()));
    if (coloredLabel) {
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        m_control->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    } else {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
}

// The layout knows nothing of the label, so its width is added here with 10 pixels on either side.
QSize DropDownWidget::minimumSizeHint() const
{
    QSize hint = QFrame::minimumSizeHint();
    if (m_label)
        hint.setWidth(std::max(hint.width(), 10 + m_label->sizeHint().width() + 10));
    return hint;
}

QSize DropDownWidget::sizeHint() const
{
    QSize hint = QFrame::sizeHint();
    hint.setWidth(std::max(hint.width(), minimumSizeHint().width()));
    return hint;
}

QRectF DropDownWidget::outline() const
{
    const int top = m_label ? kLabelOverhang : 0;
    // The half pixels centre the one-pixel pen on whole pixels, which keeps the straight edges
    // sharp. With a label and a height of 40 the line runs from 8.5 to 47.5.
    return QRectF(0.5, top + 0.5, width() - 1.0, m_height - 1.0);
}

void DropDownWidget::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    if (m_label)
        m_label->move(10, 0);
}

void DropDownWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x9e, 0x9e, 0x9e), 1));
    painter.setBrush(Qt::NoBrush);
    if (m_label) {
        // The outline breaks where the label sits in it.
        QRegion area(rect());
        // The label's background is transparent, so without this clip the line would run through
        // its text.
        painter.setClipRegion(area.subtracted(QRegion(m_label->geometry())));
    }
    const double radius = RoundedCorner::elevatedButton();
    painter.drawRoundedRect(outline(), radius, radius);
}

} // namespace pos
