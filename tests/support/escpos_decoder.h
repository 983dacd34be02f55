#pragma once

// Turns ESC/POS bytes into readable lines, one per line feed: commands in braces ("{init}", "{align center}",
// "{bold on}", "{size 2x2}", "{pos 251}", "{table 16}", "{code39 h60 w2 text below *SKU1*}", "{cut}") and text as
// it prints, bytes above 0x7F as "\xA3". Unknown bytes show as "{0x..}".

#include <QByteArray>
#include <QStringList>

namespace pos::test {

QStringList decodeEscPos(const QByteArray &bytes);

} // namespace pos::test
