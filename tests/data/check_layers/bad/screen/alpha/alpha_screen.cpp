#include "screen/alpha/alpha_screen.h"
#include "util/text.h"
