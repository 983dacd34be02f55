#pragma once

// The shared drop-down: the caller's selection control in an outlined box (corners of 5) of a given height. With a
// label the outline carries the label in its top edge and the control's text is drawn in the primary colour.

#include <QColor>
#include <QFrame>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

class QComboBox;
class QLabel;

namespace pos {

// A drop-down's control of (label, value) items, showing `value` (the first item when no item has it).
QComboBox *makeChoiceBox(const QString &objectName, const QList<QPair<QString, QString>> &items, const QString &value);

class DropDownWidget : public QFrame
{
    Q_OBJECT
public:
    // Takes ownership of `control`. With `coloredLabel` the label is drawn in `labelColor` and the field is only
    // as wide as its content; otherwise it takes a flexible share of its row.
    explicit DropDownWidget(QComboBox *control, QString label = {}, std::optional<QColor> labelColor = std::nullopt,
                            bool coloredLabel = false, int height = 40, QWidget *parent = nullptr);

    QComboBox *control() const { return m_control; }
    // Null when the label is empty.
    QLabel *label() const { return m_label; }
    int boxHeight() const { return m_height; }

    // Never narrower than its label: a label is the only name the choice has on screen.
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QRectF outline() const;

    QComboBox *m_control;
    QLabel *m_label = nullptr;
    int m_height;
};

} // namespace pos
