#pragma once

// The name to show for a person record: customers and staff made at the till leave the one-field name empty and
// give first and last names.

#include <QString>

namespace pos {

QString personName(const QString &name, const QString &firstName, const QString &lastName);

} // namespace pos
