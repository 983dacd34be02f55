/*
 * Runs the built host program as a child process from a throwaway install folder and checks what
 * reaches the application library and what comes back. Settings travel in environment variables,
 * the probe library writes what its entry received to a file, and the tests compare that file, the
 * exit code and the standard error text with what they expect. An Install is built first, then
 * run, and probeLines reads what that run wrote. The last two tests start no process: one loads
 * the real library directly, the other compares the compiled-in update key with a file.
 */
#include "app_entry.h"
#include "platform/update_signature.h"

#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A fresh install folder: the host executable with `library` (if any) as data/libapp.so beside it.
struct Install
{
    QTemporaryDir dir;

    explicit Install(const QString &library)
    {
        EXPECT_TRUE(dir.isValid());
        EXPECT_TRUE(QFile::copy(POS_HOST_EXECUTABLE, host()));
        // The copy must be executable or QProcess cannot start it, so the permissions of the built
        // host are set on it explicitly.
        QFile::setPermissions(host(), QFile::permissions(POS_HOST_EXECUTABLE));
        if (!library.isEmpty()) {
            // QFile::copy does not create folders, so data must exist before the library is copied
            // into it.
            QDir(dir.path()).mkpath("data");
            EXPECT_TRUE(QFile::copy(library, dir.filePath(POS_APP_LIBRARY_RELATIVE_PATH)));
        }
    }
    QString host() const { return dir.filePath("marvessa"); }
    QString probeOut() const { return dir.filePath("probe.txt"); }

    // Runs the host to its end; returns the exit code, or -1 when it did not end in time.
    int run(const QStringList &arguments, bool failEntry = false)
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("POS_PROBE_OUT", probeOut());
        env.insert("POS_PROBE_FAIL", failEntry ? "1" : "0");
        process.setProcessEnvironment(env);
        process.start(host(), arguments);
        // waitForFinished also returns false when the host could not be started, so -1 covers that
        // case too. The second wait lets the killed process end before its folder is removed.
        if (!process.waitForFinished(20000)) {
            process.kill();
            process.waitForFinished();
            return -1;
        }
        stderrText = QString::fromUtf8(process.readAllStandardError());
        // A crash gives -2, which no test expects, so it cannot pass for an ordinary exit code.
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    }

    QStringList probeLines() const
    {
        // An empty list means the probe left no file. An empty argument still shows up, because
        // its line holds the "arg:" prefix and is not skipped.
        QFile f(probeOut());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    QString stderrText;
};

// Undoes the probe's encoding: "arg:6c617374" gives "last", and a bare "arg:" gives the empty
// string.
QStringList decodedArguments(const QStringList &lines)
{
    QStringList args;
    for (const QString &line : lines) {
        if (line.startsWith("arg:"))
            args.append(QString::fromUtf8(QByteArray::fromHex(line.mid(4).toLatin1())));
    }
    return args;
}

} // namespace

TEST(Host, PassesEveryArgumentInOrderAsUtf8AndExitsZeroWhenTheWindowCloses)
{
    Install install(POS_PROBE_APP_LIBRARY);
    const QStringList arguments{
        "first", "", "with spaces inside", QString::fromUtf8("caf\u00e9 \u20ac \u65e5\u672c"), "-style", "last"};
    ASSERT_EQ(install.run(arguments), 0) << install.stderrText.toStdString();

    const QStringList lines = install.probeLines();
    EXPECT_TRUE(lines.contains("title:" + QByteArray("Point of Sales").toHex()));
    // The entry runs before the window is shown.
    EXPECT_TRUE(lines.contains("visible:0"));
    EXPECT_TRUE(lines.contains("size:1280x720"));
    EXPECT_TRUE(lines.contains("argc:6"));
    // The window carries the application's mark at every size the Windows icon has.
    EXPECT_TRUE(lines.contains("icon:16x16,32x32,48x48,64x64,128x128,256x256,")) << lines.join(' ').toStdString();
    // Qt's own options ("-style") are passed on too: the host hands over the command line untouched.
    EXPECT_EQ(decodedArguments(lines), arguments);
}

TEST(Host, NoArgumentsGiveAnEmptyList)
{
    Install install(POS_PROBE_APP_LIBRARY);
    ASSERT_EQ(install.run({}), 0);
    EXPECT_TRUE(install.probeLines().contains("argc:0"));
}

TEST(Host, ExitsWithOneAndNoWindowWhenTheLibraryOrItsEntryIsMissingOrFails)
{
    {
        Install install(QString{});
        EXPECT_EQ(install.run({"x"}), 1);
        EXPECT_TRUE(install.stderrText.contains("cannot load")) << install.stderrText.toStdString();
    }
    {
        Install install(POS_PROBE_NO_ENTRY_LIBRARY);
        EXPECT_EQ(install.run({"x"}), 1);
        EXPECT_TRUE(install.stderrText.contains("has no entry")) << install.stderrText.toStdString();
    }
    {
        Install install(POS_PROBE_APP_LIBRARY);
        // The probe's entry returns 2 here while the host has to exit with 1, so the entry's own
        // code is not passed on.
        EXPECT_EQ(install.run({"x"}, /*failEntry=*/true), 1);
        EXPECT_TRUE(install.stderrText.contains("failed to start"));
    }
}

TEST(Host, TheRealApplicationLibraryOffersTheEntry)
{
    QLibrary library(POS_REAL_APP_LIBRARY);
    ASSERT_TRUE(library.load()) << library.errorString().toStdString();
    EXPECT_NE(library.resolve(POS_APP_ENTRY_SYMBOL), nullptr);
    EXPECT_TRUE(QString(POS_REAL_APP_LIBRARY).endsWith("bin/data/libapp.so"));
}

TEST(Host, TheLibrarysUpdateKeyIsTheFileTheWindowsResourceIsBuiltFrom)
{
    // The Windows tests compare the executable's resource with the same file.
    const QString path = QStringLiteral(POS_UPDATE_KEY_PEM);
    if (path.isEmpty()) {
        EXPECT_TRUE(pos::compiledUpdatePublicKeyPem().isEmpty()) << "a build without a key carries none";
        return;
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_EQ(pos::compiledUpdatePublicKeyPem(), bytes);
    // Removing the CR LF pairs leaves a line feed behind just where one had no carriage return
    // before it.
    EXPECT_FALSE(QByteArray(bytes).replace("\r\n", "").contains('\n')) << "every line ends in CR LF";
}
