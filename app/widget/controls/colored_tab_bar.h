#pragma once

// A tab bar on a background colour, with an optional filled button at its right end (8 from the edge). Its
// preferred size is the tab bar's own, so it can stand where a bar of fixed height is expected.

#include <QColor>
#include <QIcon>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QPushButton;
class QTabBar;

namespace pos {

class ColoredTabBar : public QWidget
{
    Q_OBJECT
public:
    struct TrailingButton
    {
        QIcon icon;
        QString label;
        std::function<void()> onPressed;
    };

    // Takes ownership of `tabBar`.
    ColoredTabBar(QColor background, QTabBar *tabBar, std::optional<TrailingButton> trailing = std::nullopt,
                  QWidget *parent = nullptr);

    QTabBar *tabBar() const { return m_tabBar; }
    // Null without a trailing button.
    QPushButton *trailingButton() const { return m_trailing; }
    QColor background() const { return m_background; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_background;
    QTabBar *m_tabBar;
    QPushButton *m_trailing = nullptr;
    std::function<void()> m_onPressed;
};

} // namespace pos
