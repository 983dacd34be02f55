#include "screen/transfer_stock/sent/stock_transfer_sent_home.h"
