/*
 * Joins the two ids with "#": product "12" and batch "7" give "12#7".
 */
#include "bloc/cart_unique_key_generator.h"

#include "model/product/product_model.h"
#include "model/product_batch_model.h"

namespace pos {

QString CartUniqueKeyGenerator::generate(const ProductModel &product, const ProductBatchModel &batch)
{
    return product.id + QLatin1Char('#') + batch.id;
}

} // namespace pos
