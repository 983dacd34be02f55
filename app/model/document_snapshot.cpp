/*
 * Represents a document, found or not, as one value whose checks throw when a reader needs more
 * than it has.
 */
#include "model/document_snapshot.h"

#include "model/json_read.h"

namespace pos {

// Data that is not a map becomes the empty map, so data() can be searched by key; the document
// still counts as existing.
DocumentSnapshot::DocumentSnapshot(QString path, JsonValue data)
    : m_path(std::move(path))
    , m_exists(true)
    , m_data(data.get().is_object() ? std::move(data) : JsonValue::emptyObject())
{
}

DocumentSnapshot DocumentSnapshot::missing(QString path)
{
    DocumentSnapshot snapshot;
    snapshot.m_path = std::move(path);
    return snapshot;
}

QString DocumentSnapshot::id() const
{
    return m_path.section(QLatin1Char('/'), -1);
}

const Json &DocumentSnapshot::data() const
{
    return m_data.get();
}

void DocumentSnapshot::requireExists() const
{
    if (!m_exists)
        throw RecordReadError(m_path, QStringLiteral("the document does not exist"));
}

void DocumentSnapshot::requirePresent(std::string_view field) const
{
    // Comes first so that a missing document is reported as such, not as a missing field.
    requireExists();
    if (read::find(data(), field) == nullptr)
        read::fail(field, QStringLiteral("field does not exist within the document"));
}

} // namespace pos
