/*
 * Builds a button that floats over a page outside any layout, and moves it to the page's corner.
 * Since no layout follows the page's size, placing is a separate step that the page repeats.
 */
#include "widget/controls/floating_button.h"

#include "platform/platform_helpers.h"

#include <QPushButton>

namespace pos {

QPushButton *makeFloatingButton(const QString &text, const QIcon &icon, QWidget *page)
{
    auto *button = new QPushButton(text, page);
    button->setIcon(icon);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 16px; "
                                         "padding: 10px 18px; font-weight: bold; }")
                              .arg(getPrimaryColor().name()));
    // Comes after the text, icon and style, which all count in the size that placeFloatingButton
    // relies on.
    button->adjustSize();
    return button;
}

void placeFloatingButton(QPushButton *button)
{
    constexpr int kMargin = 16;
    const QWidget *page = button->parentWidget();
    if (!page)
        return;
    // On a page of 400 by 800 a button of 160 by 40 goes to 224, 744.
    button->move(page->width() - button->width() - kMargin, page->height() - button->height() - kMargin);
    button->raise();
}

} // namespace pos
