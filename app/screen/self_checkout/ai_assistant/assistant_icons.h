#pragma once

// The assistant's line icons, drawn in code.

#include <QColor>
#include <QIcon>

namespace pos {

enum class AssistantIcon { robot, addToCart, forward, category, picture, speaker, send, list, print, settings };

QIcon assistantIcon(AssistantIcon icon, const QColor &color);

} // namespace pos
