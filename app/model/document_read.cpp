/*
 * Supplies the substitutes for absent fields: the first administrator for the creator, and fixed
 * texts for the barcode prefixes.
 */
#include "model/document_read.h"

namespace pos::read {

QString creatorUid(const Json &data, const QStringList &admin)
{
    if (!isMissing(data, "creatorUid"))
        return required<QString>(data, "creatorUid");
    // QStringList::first() must not be called on an empty list, so this case has to fail first.
    if (admin.isEmpty())
        fail("creatorUid", QStringLiteral("is required when admin names nobody"));
    return admin.first();
}

QString documentBarcodeSuffix(const Json &data)
{
    return ifPresent<QString>(data, "barcodeSuffix", QStringLiteral("SKU"));
}

std::optional<QString> documentOldBarcodeSuffix(const Json &data)
{
    if (find(data, "oldBarcodeSuffix") == nullptr)
        return QString();
    return optional<QString>(data, "oldBarcodeSuffix");
}

} // namespace pos::read
