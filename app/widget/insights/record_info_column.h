#pragma once

// The record card of the dashboards (a product's, a category's): its picture with "Download Image" when it has one,
// then one line per fact, an icon beside the value in bold over its label in grey, in a scrolling column.

#include <QColor>
#include <QStyle>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace pos {

class RecordInfoColumn : public QWidget
{
    Q_OBJECT
public:
    // `pictureName` names the picture's widget (for tests and styles).
    RecordInfoColumn(const QString &image, const QString &pictureName, QWidget *parent = nullptr);

    // Adds a line below the others; the value is drawn in `valueColor` when it is valid. Returns the line's text.
    QLabel *addLine(QStyle::StandardPixmap icon, const QString &value, const QString &label,
                    const QColor &valueColor = QColor());

private:
    QWidget *m_body = nullptr;
    QVBoxLayout *m_column = nullptr;
};

} // namespace pos
