// The sandbox backend as a program: `sandbox --help` lists its options. tools/run-app starts it with the emulators.

#include "sandbox_seed.h"
#include "sandbox_seed_office.h"
#include "sandbox_server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>
#include <QTimer>

#include <QCoroTask>

#include <cstdio>

namespace {

// Starts the server and then announces it. The coroutine may be suspended in start() after its
// caller has returned, so portFile is taken by value, while the server behind the pointer must
// outlive it.
QCoro::Task<void> run(pos::sandbox::SandboxServer *server, QString portFile)
{
    // A failed start arrives as an exception. It is caught here because nobody awaits this task;
    // exit(1) then ends the event loop and becomes the program's result.
    try {
        co_await server->start();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "sandbox: %s\n", error.what());
        QCoreApplication::exit(1);
        co_return;
    }
    QTextStream out(stdout);
    out << "Sandbox backend on " << server->baseUrl() << " (printer on 127.0.0.1:" << server->printerPort()
        << ", database " << server->options().databaseFile << ")\n";
    out.flush();
    // The file appears only after start() has finished, so a script can wait for it and then
    // connect. QSaveFile writes to a temporary file and renames it on commit, so a reader never
    // finds half a number.
    if (!portFile.isEmpty()) {
        QSaveFile file(portFile);
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray::number(server->port()) + '\n') < 0 ||
            !file.commit()) {
            std::fprintf(stderr, "sandbox: could not write %s\n", qPrintable(portFile));
            QCoreApplication::exit(1);
        }
    }
}

} // namespace

// The result is 0 after printing the credentials, 2 for an unusable port option and 1 when the
// server can't start or the port file can't be written; otherwise it is that of the event loop.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("sandbox"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("A loopback stand-in for the backend API and the cloud services, for running the application "
                       "on this machine. The document-database and sign-in emulators are named by "
                       "FIRESTORE_EMULATOR_HOST and FIREBASE_AUTH_EMULATOR_HOST."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Port on 127.0.0.1 (default: any free one)."),
                                        QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption dbOption(QStringLiteral("db"), QStringLiteral("The SQLite database file."),
                                      QStringLiteral("file"), pos::sandbox::SandboxOptions::defaultDatabaseFile());
    const QCommandLineOption resetOption(QStringLiteral("reset"), QStringLiteral("Forget all state and seed afresh."));
    const QCommandLineOption largeOption(
        QStringLiteral("large"),
        QStringLiteral("Seed a big store's scale (10,000 products, 50,000 invoices) when seeding afresh."));
    const QCommandLineOption printerOption(QStringLiteral("printer-port"),
                                           QStringLiteral("Port of the loopback printer (default: any free one)."),
                                           QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption printerDirOption(
        QStringLiteral("printer-dir"), QStringLiteral("Folder for printed documents (default: beside the database)."),
        QStringLiteral("folder"));
    const QCommandLineOption portFileOption(QStringLiteral("port-file"),
                                            QStringLiteral("Write the port to this file once the sandbox answers."),
                                            QStringLiteral("file"));
    const QCommandLineOption credentialsOption(QStringLiteral("demo-credentials"),
                                               QStringLiteral("Print the demo account and staff PINs, then exit."));
    parser.addOptions({portOption, dbOption, resetOption, largeOption, printerOption, printerDirOption, portFileOption,
                       credentialsOption});
    parser.process(app);

    // The environment comes first and the command line is laid over it. Ports, database file,
    // printer folder, reset and large are overwritten below even when their option is not given,
    // so for these the parser's defaults win; the administrator's account keeps its value from
    // here.
    pos::sandbox::SandboxOptions options = pos::sandbox::SandboxOptions::fromEnvironment();
    // Answered before a server is constructed, so the credentials can be printed while another
    // sandbox is running.
    if (parser.isSet(credentialsOption)) {
        QTextStream out(stdout);
        out << "Administrator: " << options.adminEmail << " / " << options.adminPassword << "\n";
        out << "Staff PINs on the terminal of " << pos::sandbox::kStoreId << ":\n";
        for (const pos::sandbox::DemoStaff &member : pos::sandbox::demoStaff())
            out << "  " << member.name << ": " << member.pin << "\n";
        out << "  Self Checkout (the kiosk account): " << pos::sandbox::kKioskPin << "\n";
        out << "Staff PIN on the terminal of " << pos::sandbox::kSecondStoreId << ":\n";
        out << "  " << pos::sandbox::kSecondStoreManager.name << ": " << pos::sandbox::kSecondStoreManager.pin << "\n";
        return 0;
    }
    bool ok = false;
    // toUShort does the range check: "70000", "-1" and "abc" all clear ok and end with code 2,
    // while "0", the default, passes and asks for any free port.
    options.port = parser.value(portOption).toUShort(&ok);
    if (!ok) {
        std::fprintf(stderr, "sandbox: --port needs a port number\n");
        return 2;
    }
    options.printerPort = parser.value(printerOption).toUShort(&ok);
    if (!ok) {
        std::fprintf(stderr, "sandbox: --printer-port needs a port number\n");
        return 2;
    }
    options.databaseFile = parser.value(dbOption);
    options.printerOutputDir = parser.value(printerDirOption);
    options.reset = parser.isSet(resetOption);
    options.large = parser.isSet(largeOption);

    // Lives on main's stack until exec() returns, which keeps the pointer held by run() valid for
    // as long as events are handled.
    pos::sandbox::SandboxServer server(options);
    // The start waits for the event loop, since QCoreApplication::exit() has no effect before
    // exec() runs. The references captured are to main's locals, which outlive the loop. The
    // returned task is dropped on purpose: a QCoro coroutine goes on running without it.
    QTimer::singleShot(0, &app, [&server, &parser, &portFileOption] { run(&server, parser.value(portFileOption)); });
    return app.exec();
}
