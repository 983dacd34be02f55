// The batch timeline's reader for the contract test, apart from the headers that clash with its own.

#include "model/product_batch_history.h"

#include "model/json.h"

namespace pos::test {

void readBatchTimeline(const Json &data)
{
    (void)ProductBatchTimeLineHistoryModel::fromJson(data);
}

} // namespace pos::test
