#pragma once

// The chat's answers in HTML: a strict tag filter over an HTML5 parser (our own serialiser, every text and
// attribute value escaped), the answer's plain text for reading aloud, and the test whether a text looks like HTML.

#include <QDateTime>
#include <QString>

namespace pos {

// Keeps p, br, b, strong, i, em, u, ul, ol, li and span without attributes, and a with its href only; every other
// element is replaced by its content (a script's text stays as text). The body's content, serialised.
QString sanitizeHtml(const QString &html);
// The text content of the body, trimmed; without a parse, the text with every tag replaced by a blank.
QString stripHtml(const QString &html);
// The text holds something of the form "<", optional blanks, letters, anything but ">", ">".
bool looksLikeHtml(const QString &text);
// "12:05 AM", "12:30 PM", "1:07 PM".
QString formatChatTime(const QTime &time);

} // namespace pos
