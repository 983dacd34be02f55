#pragma once

// The flat dialog button ("Cancel", "Update", "Confirm"): the label in bold, corners of 5; disabled when it has
// nothing to do.

#include <QPushButton>

#include <functional>

namespace pos {

class TextButtonWidget : public QPushButton
{
    Q_OBJECT
public:
    explicit TextButtonWidget(const QString &label, std::function<void()> onTap = {}, QWidget *parent = nullptr);

private:
    std::function<void()> m_onTap;
};

} // namespace pos
