#pragma once

// Read rules of the document readers: required document fields, and what stores and businesses share. Include
// from .cpp files only.

#include "model/document_snapshot.h"
#include "model/json_read.h"

namespace pos::read {

// A required field of a document: the document must contain it, with a value of the type.
template<typename T>
T documentRequired(const DocumentSnapshot &document, std::string_view key)
{
    document.requirePresent(key);
    return required<T>(document.data(), key);
}

// The creator's id: `creatorUid`, or the first administrator when it is absent or null; fails when neither gives a
// text.
QString creatorUid(const Json &data, const QStringList &admin);

// A document's barcode prefix: "SKU" when the document has no such field; a present field must be a text.
QString documentBarcodeSuffix(const Json &data);

// A document's previous barcode prefix: the empty text when the document has no such field; null reads as none.
std::optional<QString> documentOldBarcodeSuffix(const Json &data);

} // namespace pos::read
