// A flaky shop network to put between the application and the sandbox when trying the till by hand: the loopback
// fault proxy of the tests, as a program.
//
//   fault-proxy --upstream <port> [--port <port>] [--port-file <file>] [--rule METHOD:PATH:FAULT[:TIMES[:MS]]]...
//
// FAULT is one of delay, dropAnswer, resetBeforeForward, closeAfterFirstByte, deliverTwice; TIMES how many matching
// requests it takes (default 1, -1 for all of them); MS the delay. Each request the proxy sees is printed.

#include "support/fault_proxy.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <chrono>
#include <cstdio>

namespace {

// Finds the fault by an exact, case-sensitive match on its name. An unknown name returns false and
// leaves fault as it was, so the caller can turn the rule down.
bool readFault(const QString &name, pos::test::NetworkFault &fault)
{
    using pos::test::NetworkFault;
    // A new NetworkFault value needs a row here to be usable in a rule, and a case in faultName to
    // be printed.
    const std::pair<const char *, NetworkFault> names[] = {
        {"none", NetworkFault::none},
        {"delay", NetworkFault::delay},
        {"dropAnswer", NetworkFault::dropAnswer},
        {"resetBeforeForward", NetworkFault::resetBeforeForward},
        {"closeAfterFirstByte", NetworkFault::closeAfterFirstByte},
        {"deliverTwice", NetworkFault::deliverTwice},
    };
    for (const auto &[text, value] : names) {
        if (name == QLatin1String(text)) {
            fault = value;
            return true;
        }
    }
    return false;
}

// Gives the words for the line printed per request. Each result is a string literal, so the
// pointer stays valid without an owner.
const char *faultName(pos::test::NetworkFault fault)
{
    switch (fault) {
    case pos::test::NetworkFault::none:
        return "passed";
    case pos::test::NetworkFault::delay:
        return "delayed";
    case pos::test::NetworkFault::dropAnswer:
        return "answer dropped";
    case pos::test::NetworkFault::resetBeforeForward:
        return "reset before forwarding";
    case pos::test::NetworkFault::closeAfterFirstByte:
        return "closed after the first byte";
    case pos::test::NetworkFault::deliverTwice:
        return "delivered twice";
    }
    // Reached only by a value without a case above. With no default label, compilers can warn when
    // an enumerator is left out.
    return "?";
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A loopback proxy that plays a flaky network"));
    parser.addHelpOption();
    const QCommandLineOption upstream(QStringLiteral("upstream"), QStringLiteral("Port on 127.0.0.1 to forward to"),
                                      QStringLiteral("port"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port to listen on (default: any)"),
                                  QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption portFile(QStringLiteral("port-file"), QStringLiteral("Writes the port it listens on here"),
                                      QStringLiteral("file"));
    const QCommandLineOption rule(QStringLiteral("rule"), QStringLiteral("METHOD:PATH:FAULT[:TIMES[:MS]]"),
                                  QStringLiteral("rule"));
    parser.addOptions({upstream, port, portFile, rule});
    // On --help or an unknown option, process() prints its message and ends the program, so the
    // code below sees only options declared above.
    parser.process(app);

    bool ok = false;
    const int upstreamPort = parser.value(upstream).toInt(&ok);
    // A missing option has an empty value, which toInt reports as not ok, so one check covers
    // missing, non-numeric and out-of-range ports. The upper bound keeps the cast to quint16
    // exact: 65536 would become 0.
    if (!ok || upstreamPort <= 0 || upstreamPort > 65535) {
        std::fprintf(stderr, "--upstream needs the port to forward to\n");
        return 2;
    }
    pos::test::FaultProxy proxy{static_cast<quint16>(upstreamPort)};
    for (const QString &text : parser.values(rule)) {
        const QStringList parts = text.split(QLatin1Char(':'));
        pos::test::FaultRule entry;
        // The size is tested first because parts.at(2) needs three parts. Exit code 2 stands for a
        // bad command line, 1 for a failure while starting.
        if (parts.size() < 3 || !readFault(parts.at(2), entry.fault)) {
            std::fprintf(stderr, "Not a rule: %s\n", qPrintable(text));
            return 2;
        }
        entry.method = parts.at(0);
        entry.pathContains = parts.at(1);
        // "GET:/orders:delay:-1:500" delays each GET whose path contains /orders by 500 ms;
        // "POST:/orders:dropAnswer" has three parts and so takes one request with no delay.
        entry.times = parts.size() > 3 ? parts.at(3).toInt() : 1;
        entry.delay = std::chrono::milliseconds(parts.size() > 4 ? parts.at(4).toInt() : 0);
        proxy.addRule(entry);
    }
    // The rules are in place before the proxy listens, so the first request already meets them.
    // The returned port is the real one, also when 0 asked for any free port.
    const quint16 listening = proxy.start(quint16(parser.value(port).toUInt()));
    if (listening == 0) {
        std::fprintf(stderr, "The proxy could not listen on 127.0.0.1\n");
        return 1;
    }
    QObject::connect(&proxy, &pos::test::FaultProxy::requestSeen, &app, [](const pos::test::ProxiedRequest &request) {
        std::printf("%s %s: %s\n", qPrintable(request.method), qPrintable(request.path), faultName(request.fault));
        // stdout is buffered in blocks when it goes to a pipe or a file; without the flush,
        // requests would show up late there.
        std::fflush(stdout);
    });
    if (parser.isSet(portFile)) {
        QFile file(parser.value(portFile));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 1;
        // Written only once the proxy listens, and from the returned port, so a script that starts
        // the proxy with port 0 can learn where to connect.
        file.write(QByteArray::number(listening));
    }
    std::printf("Fault proxy on http://127.0.0.1:%u/ in front of 127.0.0.1:%d\n", listening, upstreamPort);
    std::fflush(stdout);
    return QCoreApplication::exec();
}
