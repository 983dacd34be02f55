#include "model/cart_item_model.h"

namespace pos {

ProductUnitType CartItemModel::_parseProductUnitType(const QString &text)
{
    QString name = text.toLower();
    const QString qualifiedPrefix = QStringLiteral("productunittype.");
    if (name.startsWith(qualifiedPrefix))
        name = name.mid(qualifiedPrefix.size());
    return enumFromName<ProductUnitType>(name).value_or(ProductUnitType::unit);
}

} // namespace pos
