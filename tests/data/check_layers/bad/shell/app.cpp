#include "screen/alpha/alpha_screen.h"
#include "screen/beta/beta_screen.h"
#include "pos/build_config.h"
