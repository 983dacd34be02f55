// marvessa: the host program. It owns the main window, loads the application library from the folder "data"
// beside the executable and hands it the command line, then runs the event loop until the window closes.

#include "app_entry.h"
#include "core/host_core.h"
#include "core/version.h"

#include <QApplication>
#include <QDir>
#include <QLibrary>
#include <QMainWindow>
#include <QPainter>
#include <QStringDecoder>
#include <QSvgRenderer>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// One argument as UTF-8; bytes that are not valid UTF-8 give the empty text, so the count and order of the other
// arguments stay as they were.
std::string argumentAsUtf8(const char *raw)
{
    if (raw == nullptr)
        return {};
    QByteArray bytes(raw);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return {};
    return text.toStdString();
}

std::vector<std::string> collectLaunchArguments(int argc, char **argv)
{
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(argumentAsUtf8(argv[i]));
    return arguments;
}

// The application's mark at the sizes the Windows executable carries too.
QIcon applicationIcon()
{
    QSvgRenderer mark(QStringLiteral(":/host/marvessa.svg"));
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        mark.render(&painter, QRectF(0, 0, size, size));
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

int main(int argc, char **argv)
{
    // Taken before QApplication, which removes the arguments it understands itself.
    const std::vector<std::string> arguments = collectLaunchArguments(argc, argv);

    // The names form the per-user folder of the preference file.
    QApplication::setOrganizationName(QStringLiteral(POS_COMPANY_NAME));
    QApplication::setApplicationName(QStringLiteral(POS_PRODUCT_NAME));
    QApplication::setApplicationVersion(QStringLiteral(POS_VERSION_TEXT));
    QApplication application(argc, argv);
    // The desktop entry's name, so the desktop matches the window to its entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("marvessa"));
    QApplication::setWindowIcon(applicationIcon());

    const QString libraryPath =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(POS_APP_LIBRARY_RELATIVE_PATH));
    // Never unloaded: the window's contents run code from the library until the process ends.
    QLibrary library(libraryPath);
    if (!library.load()) {
        std::fprintf(stderr, "marvessa: cannot load %s: %s\n", qPrintable(libraryPath),
                     qPrintable(library.errorString()));
        return 1;
    }
    auto entry = reinterpret_cast<PosAppEntry>(library.resolve(POS_APP_ENTRY_SYMBOL));
    if (entry == nullptr) {
        std::fprintf(stderr, "marvessa: %s has no entry %s\n", qPrintable(libraryPath), POS_APP_ENTRY_SYMBOL);
        return 1;
    }

    QMainWindow window;
    window.setWindowTitle(QString::fromUtf8(pos::host::kMainWindowTitle));
    // Logical pixels: Qt itself scales them by the monitor's DPI.
    const pos::host::WindowPlacement placement =
        pos::host::scaledPlacement(pos::host::kMainWindowPlacement, pos::host::kLogicalDpi);
    window.move(placement.x, placement.y);
    window.resize(placement.width, placement.height);
    window.setWindowIcon(QApplication::windowIcon());

    std::vector<const char *> argumentPointers;
    argumentPointers.reserve(arguments.size() + 1);
    for (const std::string &argument : arguments)
        argumentPointers.push_back(argument.c_str());
    argumentPointers.push_back(nullptr);

    if (entry(&window, static_cast<int>(arguments.size()), argumentPointers.data()) != 0) {
        std::fprintf(stderr, "marvessa: the application failed to start\n");
        return 1;
    }

    window.show();
    application.exec();
    return 0;
}
