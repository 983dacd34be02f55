// A folder the layer table does not know.
#include "shell/app.h"
