#pragma once

// Records the printing tests share: a terminal whose printers are both on 127.0.0.1, a store, a golden file reader.

#include "model/store.h"
#include "model/terminal.h"
#include "support/test_paths.h"

#include <QByteArray>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QRegularExpression>
#include <QString>

#include "support/escpos_decoder.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Readable failure messages for texts and lists of texts.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace pos::test {

inline TerminalModel loopbackTerminal(int receiptPort = 9100, int labelPort = 9100)
{
    TerminalModel terminal;
    terminal.id = QStringLiteral("terminal-1");
    terminal.name = QStringLiteral("Till 1");
    terminal.receiptThermalPrinterIP = QStringLiteral("127.0.0.1");
    terminal.labelThermalPrinterIP = QStringLiteral("127.0.0.1");
    terminal.receiptThermalPrinterPort = receiptPort;
    terminal.labelThermalPrinterPort = labelPort;
    return terminal;
}

inline StoreModel printStore()
{
    StoreModel store;
    store.name = QStringLiteral("Phone Shop");
    store.address = QStringLiteral("1 High Street");
    store.phone = QStringLiteral("01234 567890");
    store.email = QStringLiteral("shop@example.com");
    store.trn = QStringLiteral("GB123456789");
    store.currencySymbol = QStringLiteral("£");
    store.decimal = 2;
    store.barcodeSuffix = QStringLiteral("RM");
    return store;
}

// The decoded lines of a printed document on a strip of paper, to be grabbed and looked at.
inline std::unique_ptr<QLabel> paperOf(const QStringList &decodedLines)
{
    auto paper = std::make_unique<QLabel>(decodedLines.join(QLatin1Char('\n')));
    paper->setStyleSheet(QStringLiteral("QLabel { background: white; color: black; padding: 12px; }"));
    paper->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    paper->resize(paper->sizeHint());
    return paper;
}

inline QByteArray goldenPrintFile(const QString &name)
{
    QFile file(testDataDir() + QStringLiteral("/print/") + name);
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "missing golden file " << name.toStdString();
    return file.readAll();
}

// The printed text of each decoded line, cells separated by " | " and commands left out.
inline QStringList printedLines(const QByteArray &bytes)
{
    static const QRegularExpression position(QStringLiteral("\\{pos \\d+\\}"));
    static const QRegularExpression command(QStringLiteral("\\{[^}]*\\}"));
    QStringList lines;
    for (QString line : decodeEscPos(bytes)) {
        line.replace(position, QStringLiteral(" | "));
        line.remove(command);
        if (line.startsWith(QStringLiteral(" | ")))
            line = line.mid(3);
        lines.append(line.trimmed());
    }
    return lines;
}

inline QByteArray hexBytes(const char *hex)
{
    return QByteArray::fromHex(QByteArray(hex).replace(' ', ""));
}

} // namespace pos::test
