#pragma once

#include <QString>

namespace pos {

class ProductModel;
class ProductBatchModel;

// The key under which a cart files a line taken from a product's batch: one line per product and batch.
class CartUniqueKeyGenerator
{
public:
    // The product's id, "#", then the batch's id.
    static QString generate(const ProductModel &product, const ProductBatchModel &batch);
};

} // namespace pos
