/*
 * Styles a flat push button in the primary colour and runs the callback stored at construction on
 * each click.
 */
#include "widget/controls/text_button_widget.h"

#include "platform/platform_helpers.h"
#include "widget/controls/responsive_helper.h"

namespace pos {

TextButtonWidget::TextButtonWidget(const QString &label, std::function<void()> onTap, QWidget *parent)
    : QPushButton(label, parent)
    , m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("textButtonWidget"));
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none; "
                                 "border-radius: %2px; padding: 8px 12px; font-weight: bold; }"
                                 "QPushButton:hover { background: rgba(13, 71, 161, 20); }"
                                 "QPushButton:disabled { color: #9e9e9e; }")
                      .arg(getPrimaryColor().name())
                      .arg(RoundedCorner::elevatedButton()));
    // An empty std::function converts to false, so a button built without a callback starts
    // disabled and takes the grey of the :disabled rule.
    setEnabled(static_cast<bool>(m_onTap));
    connect(this, &QPushButton::clicked, this, [this] {
        // Tested again because setEnabled(true) can be called on the button later, and calling an
        // empty std::function throws.
        if (m_onTap)
            m_onTap();
    });
}

} // namespace pos
