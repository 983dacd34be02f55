#pragma once

// The supplier creation's own e-mail check and the form in which a new supplier's address is stored.

#include <QString>

namespace pos {

// An address with one "@", a local part of 1 to 64 characters without blanks, and a domain of at least two
// dot-separated labels of letters, digits and hyphens (none starting or ending with a hyphen), 254 characters at
// most in all.
bool isEmailAddress(const QString &text);

// Lower-cased; a gmail.com or googlemail.com address also loses the dots and any "+" suffix of its local part and is
// written under gmail.com, the one mailbox both names reach. Other addresses are only lower-cased.
QString normalizeEmailAddress(const QString &text);

} // namespace pos
