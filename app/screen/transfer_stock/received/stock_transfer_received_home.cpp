#include "screen/transfer_stock/received/stock_transfer_received_home.h"
