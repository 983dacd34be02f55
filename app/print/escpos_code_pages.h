#pragma once

// The printer code tables the generator can encode text in, by the names the capability profiles use.

#include <QList>
#include <QString>

#include <array>

namespace pos::escpos {

struct CodePageTable
{
    QString name;
    // The characters of bytes 0x80 to 0xFF; 0 where the table has none. Bytes below 0x80 are ASCII.
    std::array<char16_t, 128> upper;
};

const QList<CodePageTable> &codePageTables();

} // namespace pos::escpos
