/*
 * Tells callers that look-up by screen position finds nothing here.
 */
#include "platform/widget_lookup.h"

namespace pos {

bool widgetsFoundByScreenPosition()
{
    return false;
}

} // namespace pos
