/*
 * Emits only on a real change, so followers setting it don't loop.
 */
#include "widget/controls/search_text_controller.h"

namespace pos {

void SearchTextController::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged(m_text);
}

} // namespace pos
