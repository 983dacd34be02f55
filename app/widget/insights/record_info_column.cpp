/*
 * Builds a scrolling card with an optional picture on top and fact rows added one at a time
 * beneath it. The constructor lays out the body once and ends it with a stretch, and addLine then
 * inserts above that stretch, so rows keep their call order and stay packed at the top. Both work
 * on the same body widget and column layout.
 */
#include "widget/insights/record_info_column.h"

#include "platform/intent.h"
#include "widget/network_image.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace pos {

RecordInfoColumn::RecordInfoColumn(const QString &image, const QString &pictureName, QWidget *parent)
    : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_body = new QWidget(scroll);
    m_column = new QVBoxLayout(m_body);
    // An empty image leaves out the picture and its download button, so the column then starts
    // with the stretch alone.
    if (!image.isEmpty()) {
        m_column->addSpacing(8);
        auto *picture = new NetworkImage(image, QSize(180, 180), m_body);
        picture->setObjectName(pictureName);
        picture->setFit(NetworkImage::Fit::contain);
        m_column->addWidget(picture, 0, Qt::AlignHCenter);
        auto *download = new QPushButton(QStringLiteral("Download Image"), m_body);
        download->setObjectName(QStringLiteral("downloadImage"));
        download->setFlat(true);
        download->setCursor(Qt::PointingHandCursor);
        // The lambda holds its own copy of the image text, since the constructor's reference is
        // gone by the time of a click.
        connect(download, &QPushButton::clicked, this, [image] { openUrl(image); });
        m_column->addWidget(download, 0, Qt::AlignHCenter);
    }
    m_column->addStretch(1);
    scroll->setWidget(m_body);
    outer->addWidget(scroll);
}

QLabel *RecordInfoColumn::addLine(QStyle::StandardPixmap icon, const QString &value, const QString &label,
                                  const QColor &valueColor)
{
    auto *row = new QHBoxLayout;
    auto *image = new QLabel(m_body);
    image->setPixmap(style()->standardIcon(icon).pixmap(24, 24));
    row->addWidget(image, 0, Qt::AlignTop);
    // An invalid colour keeps the label's own text colour; red gives "<b style='color:#ff0000'>".
    const QString bold =
        valueColor.isValid() ? QStringLiteral("<b style='color:%1'>").arg(valueColor.name()) : QStringLiteral("<b>");
    // Both texts are escaped because the label renders HTML: a value such as "<5 g" would
    // otherwise be read as a tag.
    auto *text = new QLabel(bold + value.toHtmlEscaped() + QStringLiteral("</b><br><span style='color:grey'>") +
                                label.toHtmlEscaped() + QStringLiteral("</span>"),
                            m_body);
    text->setWordWrap(true);
    row->addWidget(text, 1);
    // Above the closing stretch.
    m_column->insertLayout(m_column->count() - 1, row);
    return text;
}

} // namespace pos
