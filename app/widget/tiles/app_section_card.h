#pragma once

// The titled card of the dashboards (AppSectionCard) with its header (SectionHeader), and the statistic chip
// (StatChip) that shows one labelled figure in a status colour.

#include <QColor>
#include <QFrame>
#include <QIcon>
#include <QList>
#include <QString>
#include <QWidget>

namespace pos {

class ElidedLabel;
class FlowLayout;

// A round badge with the icon, then the title on one line.
class SectionHeader : public QWidget
{
public:
    SectionHeader(QString title, QIcon icon, QWidget *parent = nullptr);
    QString title() const { return m_title; }

private:
    QString m_title;
};

// A white card with corners of 16: the header, a divider, and the body as a wrapping row. The card takes ownership
// of the header and of the body's widgets.
class AppSectionCard : public QWidget
{
public:
    AppSectionCard(QList<QWidget *> body, int bodyInset, int outerMargin, SectionHeader *header,
                   QWidget *parent = nullptr);

    SectionHeader *header() const { return m_header; }
    FlowLayout *bodyLayout() const { return m_body; }

private:
    SectionHeader *m_header;
    FlowLayout *m_body;
};

// A white chip with corners of 20 sized to its content: icon, label and value in the chip's colour.
class StatChip : public QFrame
{
public:
    StatChip(QString label, QString value, QColor color, QIcon icon, QWidget *parent = nullptr);

    QString label() const { return m_label; }
    QString value() const { return m_value; }
    QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_label;
    QString m_value;
    QColor m_color;
};

// The icon drawn in a single colour at the given size (the shape of the icon's own pixmap).
QPixmap tintedIconPixmap(const QIcon &icon, const QColor &color, int size, qreal devicePixelRatio = 1.0);

} // namespace pos
