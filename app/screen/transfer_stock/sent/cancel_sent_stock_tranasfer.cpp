#include "screen/transfer_stock/sent/cancel_sent_stock_tranasfer.h"
