#pragma once

// One document of the cloud document database as the record readers take it: its id (the last segment of its
// path), whether it exists, and its fields decoded into plain JSON (texts, numbers, bools, maps, lists, null;
// time stamps as epoch milliseconds).

#include "model/json_value.h"

#include <QString>

#include <string_view>

namespace pos {

class DocumentSnapshot
{
public:
    DocumentSnapshot() = default;
    // An existing document at `path` ("Terminal/abc") with the given fields (a JSON map).
    DocumentSnapshot(QString path, JsonValue data);
    // A snapshot of a document that does not exist.
    static DocumentSnapshot missing(QString path);

    const QString &path() const { return m_path; }
    // The document id: the last segment of the path.
    QString id() const;
    bool exists() const { return m_exists; }
    // The fields; an empty map for a missing document.
    const Json &data() const;

    // The "present" rule of document readers: the field must be in the document (null counts as present), else
    // the read fails with the store's missing-field error. Also fails for a document that does not exist.
    void requirePresent(std::string_view field) const;
    // Fails the read when the document does not exist.
    void requireExists() const;

    bool operator==(const DocumentSnapshot &other) const = default;

private:
    QString m_path;
    bool m_exists = false;
    JsonValue m_data = JsonValue::emptyObject();
};

} // namespace pos
