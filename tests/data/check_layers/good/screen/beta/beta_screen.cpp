#include "beta_screen.h"
#include "model/record.h"
