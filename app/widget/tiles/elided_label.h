#pragma once

// A text of at most a few lines that ends in an ellipsis when it does not fit its width. The whole text stays
// readable through text() and the tooltip; displayedText() is what the user sees at the current width.

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>

namespace pos {

class ElidedLabel : public QWidget
{
    Q_OBJECT

public:
    explicit ElidedLabel(QString text = QString(), int maxLines = 1, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    int maxLines() const { return m_maxLines; }
    // Invalid: the palette's text colour.
    void setTextColor(const QColor &color);
    QColor textColor() const;

    // The lines shown at the current width, joined by "\n".
    QString displayedText() const;
    bool isElided() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Lines
    {
        int width = -1;
        QStringList lines;
        bool elided = false;
    };

    QStringList linesFor(int width, bool *elided = nullptr) const;
    void layOut(int width, Lines &into) const;

    QString m_text;
    int m_maxLines = 1;
    QColor m_color;
    // The lines of the last two widths asked about (the layout's and the size hint's), in the font they were laid
    // out in: a layout asks a tile's labels for their height at the same widths many times over, and each answer
    // is a text layout.
    mutable std::array<Lines, 2> m_laidOut;
    mutable int m_nextSlot = 0;
    mutable QFont m_laidOutFont;
};

} // namespace pos
