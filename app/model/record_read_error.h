#pragma once

#include <QString>

#include <stdexcept>

namespace pos {

// A record read that failed: the key it failed on (a dotted path for nested records, "invoice.customerData.name")
// and why. The one exception type of every record reader.
class RecordReadError : public std::runtime_error
{
public:
    RecordReadError(const QString &key, const QString &reason);

    const QString &key() const { return m_key; }
    const QString &reason() const { return m_reason; }

    // The same failure one level further out: "<outer>.<key>".
    RecordReadError nestedIn(const QString &outerKey) const;

private:
    QString m_key;
    QString m_reason;
};

} // namespace pos
