#include "beta_screen.h"
#include "screen/alpha/alpha_screen.h"
