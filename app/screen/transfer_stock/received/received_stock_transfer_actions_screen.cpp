#include "screen/transfer_stock/received/received_stock_transfer_actions_screen.h"
