/*
 * Tells callers that widget look-up by screen position can be used.
 */
#include "platform/widget_lookup.h"

namespace pos {

bool widgetsFoundByScreenPosition()
{
    return true;
}

} // namespace pos
