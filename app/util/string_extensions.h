#pragma once

// Reshaping of names and numbers for display, receipts and label templates. Each function takes the text first and
// returns a new text; none of them fails.

#include <QList>
#include <QString>

#include <concepts>
#include <utility>

namespace pos {

// Every space-separated word with its first character upper-cased and the rest lower-cased. Runs of spaces, and
// leading and trailing spaces, survive.
QString titleCaseChar(const QString &text);

// The first character upper-cased and all others lower-cased.
QString capitalizeFirstChar(const QString &text);

// An identifier in camel or Pascal case as words: "salesReturn" gives "Sales Return". Every ASCII capital starts a
// word, so consecutive capitals are each separated.
QString convertCamelOrPascalToTitleCase(const QString &text);

// The text split where a lower-case letter meets an upper-case one, the parts joined by spaces. Digits, capitals in
// a row and other characters never split: "PDFFile" stays whole.
QString separateCamelCase(const QString &text);

// Every run of two or more white-space characters replaced by one space.
QString replaceMorethan1WhiteSpacesWithWhiteSpace(const QString &text);

// Every character other than A-Z, a-z and 0-9 replaced by a space.
QString replaceSpecialCharactersWithWhiteSpace(const QString &text);

// Keys and values of a template's placeholders, in the order they are applied.
using PlaceholderValues = QList<std::pair<QString, QString>>;

// Every "{{key}}" replaced by its value, entry by entry in order: a value that holds a later key's placeholder is
// filled too. Placeholders without an entry stay as they are.
QString replacePlaceholders(const QString &text, const PlaceholderValues &values);

// The last |n| characters; the whole text when it is shorter.
QString lastChars(const QString &text, qint64 n);

// The characters from start up to (not including) end, both clamped to the text; empty when start is not before end.
QString substringRange(const QString &text, qint64 start, qint64 end);

// The number's shortest text without a needless ".0": 5.0 gives "5", 2.5 stays "2.5".
QString toCleanString(double value);

// The shortest text that reads back as the same double, a whole number keeping ".0": 12.0 gives "12.0", 12.5
// stays "12.5"; an exponent from 1e21 and below 1e-6.
QString shortestDoubleText(double value);

// The number cut to its whole part (12.9 gives 12, -3.7 gives -3); NaN gives 0 and values beyond 64 bits (a corrupt
// reply) are held at its ends.
qint64 wholePart(double value);
// wholePart as text.
QString wholeNumberText(double value);

template<std::integral T>
QString toCleanString(T value)
{
    return QString::number(value);
}

} // namespace pos
