/*
 * Shows a text in at most a set number of lines, cutting the last with an ellipsis when the rest
 * does not fit. Painting, height queries and displayedText() take their lines from linesFor(),
 * which answers from a small cache or has layOut() fill one of its slots. A new text or font
 * empties that cache; a new colour only repaints.
 */
#include "widget/tiles/elided_label.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace pos {

// At least one line is kept, because layOut() cuts the text once m_maxLines - 1 lines are done, a
// count that 0 or less would never match.
ElidedLabel::ElidedLabel(QString text, int maxLines, QWidget *parent)
    : QWidget(parent)
    , m_text(std::move(text))
    , m_maxLines(std::max(1, maxLines))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setToolTip(m_text);
}

void ElidedLabel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    // Cached lines are looked up by width alone, so they have to go with the old text.
    m_laidOut = {};
    setToolTip(m_text);
    updateGeometry();
    update();
}

void ElidedLabel::setTextColor(const QColor &color)
{
    m_color = color;
    update();
}

QColor ElidedLabel::textColor() const
{
    return m_color.isValid() ? m_color : palette().color(QPalette::WindowText);
}

QStringList ElidedLabel::linesFor(int width, bool *elided) const
{
    // Empty slots carry width -1, so a width of at least 1 cannot match one by mistake.
    width = std::max(1, width);
    if (font() != m_laidOutFont) {
        m_laidOutFont = font();
        m_laidOut = {};
    }
    auto kept = std::find_if(m_laidOut.begin(), m_laidOut.end(), [width](const Lines &l) { return l.width == width; });
    if (kept == m_laidOut.end()) {
        // The slots are refilled in turn: from an empty cache, widths 100 and 200 take one each
        // and 300 then overwrites the lines for 100.
        kept = m_laidOut.begin() + m_nextSlot;
        m_nextSlot = (m_nextSlot + 1) % int(m_laidOut.size());
        layOut(width, *kept);
    }
    if (elided)
        *elided = kept->elided;
    return kept->lines;
}

void ElidedLabel::layOut(int width, Lines &into) const
{
    into = Lines{width, {}, false};
    QStringList &lines = into.lines;
    bool *elided = &into.elided;
    if (m_text.isEmpty())
        return;
    const QFontMetrics metrics(font());
    if (m_maxLines == 1) {
        // Line breaks become spaces first, and the cut text is compared with this version, so a
        // replaced break alone does not count as elided.
        const QString single = QString(m_text).replace(QLatin1Char('\n'), QLatin1Char(' '));
        const QString shown = metrics.elidedText(single, Qt::ElideRight, width);
        *elided = shown != single;
        lines.append(shown);
        return;
    }
    QTextLayout layout(m_text, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        const int start = line.textStart();
        // With m_maxLines at 3, two finished lines bring the loop here, and the third is cut from
        // everything after them.
        if (lines.size() == m_maxLines - 1) {
            // The last line that fits takes the rest of the text, cut with an ellipsis.
            const QString rest = m_text.mid(start).replace(QLatin1Char('\n'), QLatin1Char(' '));
            const QString shown = metrics.elidedText(rest, Qt::ElideRight, width);
            *elided = shown != rest;
            lines.append(shown);
            break;
        }
        lines.append(m_text.mid(start, line.textLength()).trimmed());
    }
    layout.endLayout();
}

QString ElidedLabel::displayedText() const
{
    return linesFor(contentsRect().width()).join(QLatin1Char('\n'));
}

bool ElidedLabel::isElided() const
{
    bool elided = false;
    linesFor(contentsRect().width(), &elided);
    return elided;
}

QSize ElidedLabel::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int natural = metrics.horizontalAdvance(QString(m_text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    // A text 700 wide asks for 402 and for the height its lines need at that width.
    const int width = std::min(natural, 400) + 2;
    return QSize(width, heightForWidth(width));
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(QStringLiteral("...")) + 2, metrics.height());
}

int ElidedLabel::heightForWidth(int width) const
{
    const QFontMetrics metrics(font());
    // An empty text has no lines but still takes the height of one.
    const qsizetype lines = std::max<qsizetype>(1, linesFor(width).size());
    return int(lines) * metrics.lineSpacing();
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(textColor());
    painter.setFont(font());
    const QFontMetrics metrics(font());
    const QRect area = contentsRect();
    int y = area.top();
    for (const QString &line : linesFor(area.width())) {
        painter.drawText(QRect(area.left(), y, area.width(), metrics.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter,
                         line);
        y += metrics.lineSpacing();
    }
}

void ElidedLabel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange) {
        // QFont's == ignores the resolution a font is for, so the comparison in linesFor cannot be the only guard.
        m_laidOut = {};
        m_nextSlot = 0;
        m_laidOutFont = font();
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}

} // namespace pos
