// The platform helpers: opening addresses through a recording opener, errors as toasts, the tap sound and the
// picture file dialog (offscreen).

#include "platform/intent.h"
#include "platform/platform_helpers.h"
#include "platform/url_opener.h"

#include "platform/cloud_service.h"
#include "support/recording_toast_sink.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileDialog>
#include <QPointer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <QWidget>

#include <optional>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace pos {
namespace {

// Collects debug-log lines while alive.
class HelperDebugLog
{
public:
    // Qt takes a plain function as its message handler, with no room for an object, so the lines
    // are static. Clearing them here keeps one test's messages from satisfying the next; two live
    // instances would share the same list.
    HelperDebugLog()
    {
        s_lines.clear();
        m_previous = qInstallMessageHandler(&HelperDebugLog::handle);
    }
    ~HelperDebugLog() { qInstallMessageHandler(m_previous); }
    static const QStringList &lines() { return s_lines; }
    static bool contains(const QString &text)
    {
        return std::any_of(s_lines.cbegin(), s_lines.cend(), [&](const QString &l) { return l.contains(text); });
    }

private:
    // Nothing is passed on to the previous handler, so messages stay off the console while a log
    // is alive.
    static void handle(QtMsgType, const QMessageLogContext &, const QString &message) { s_lines.append(message); }
    static inline QStringList s_lines;
    QtMessageHandler m_previous;
};

// Takes the place of the process-wide opener for as long as it lives, so no real browser starts.
// The destructor passes null, which puts the desktop's own opener back.
class RecordingUrlOpener : public UrlOpener
{
public:
    RecordingUrlOpener() { setUrlOpener(this); }
    ~RecordingUrlOpener() override { setUrlOpener(nullptr); }

    bool canOpen(const QUrl &url) override
    {
        // Recorded before the throw, so a test can tell whether an address was offered at all,
        // even when the opener fails.
        asked.append(url.toString());
        if (throws)
            throw std::runtime_error("opener broke");
        return openable;
    }
    bool open(const QUrl &url) override
    {
        opened.append(url.toString());
        return true;
    }

    bool openable = true;
    bool throws = false;
    QStringList asked;
    QStringList opened;
};

TEST(OpenUrlTest, OpensOnlyWebAddressesAndTakesASchemelessOneAsHttps)
{
    const struct
    {
        const char *address;
        const char *opened; // nullptr: refused
    } cases[] = {
        {"example.com/report?id=4", "https://example.com/report?id=4"},
        {"  www.example.com  ", "https://www.example.com"},
        {"localhost:8080/docs", "https://localhost:8080/docs"},
        {"HTTP://x.example", "http://x.example"},
        {"Https://shop.example/a", "https://shop.example/a"},
        {"http://127.0.0.1:8080/a b", "http://127.0.0.1:8080/a b"},
        {"javascript:alert(document.cookie)", nullptr},
        {"JavaScript://%0Aalert(1)", nullptr},
        {"file:///etc/passwd", nullptr},
        {"mailto:ann@example.com", nullptr},
        {"ftp://files.example/x", nullptr},
        {"", nullptr},
        {"https://", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.address);
        // A new opener for each address, so both lists start empty.
        RecordingUrlOpener opener;
        openUrl(QString::fromUtf8(c.address));
        if (c.opened) {
            EXPECT_EQ(opener.opened, QStringList{QString::fromUtf8(c.opened)});
        } else {
            EXPECT_TRUE(opener.opened.isEmpty()) << opener.opened.join(' ').toStdString();
            EXPECT_TRUE(opener.asked.isEmpty()) << "a refused address is not even offered to the platform";
        }
    }
}

TEST(OpenUrlTest, NeverFailsAndLogsNoCredentialOfARefusedAddress)
{
    HelperDebugLog log;
    RecordingUrlOpener opener;
    // The opener declines an acceptable address, which is the path that writes the address to the
    // log.
    opener.openable = false;
    EXPECT_NO_THROW(
        openUrl(QStringLiteral("https://reports.example/pdf?authorization=secret-token&authorizationMode=staff")));
    EXPECT_TRUE(opener.opened.isEmpty());
    ASSERT_TRUE(HelperDebugLog::contains(
        QStringLiteral("Could not launch https://reports.example/pdf?authorization=[Filtered]")))
        << HelperDebugLog::lines().join('\n').toStdString();
    EXPECT_FALSE(HelperDebugLog::lines().join('\n').contains(QStringLiteral("secret-token")));

    // The exception now comes out of canOpen; it must end inside openUrl and openTel, whose
    // callers do not expect one.
    opener.throws = true;
    EXPECT_NO_THROW(openUrl(QStringLiteral("https://example.com")));
    EXPECT_NO_THROW(openTel(QStringLiteral("123")));
}

// A report address carries the ID token in its query: with no browser on the machine, the desktop's own opener must
// not hand it to the toolkit, which writes the whole address out ("Unable to detect a web browser to launch ...").
TEST(OpenUrlTest, AReportAddressWithNoBrowserWritesNoTokenToTheLogOrTheConsole)
{
    // An existing but empty folder as PATH, so the lookup of any browser by name fails without
    // touching the machine's own programs.
    QTemporaryDir emptyPath;
    ASSERT_TRUE(emptyPath.isValid());
    const QByteArray path = qgetenv("PATH");
    const QByteArray browser = qgetenv("BROWSER");
    const QByteArray defaultBrowser = qgetenv("DEFAULT_BROWSER");
    // No program can be found, so nothing is ever started.
    qputenv("PATH", emptyPath.path().toUtf8());
    qunsetenv("BROWSER");
    qunsetenv("DEFAULT_BROWSER");
    // qgetenv gives an empty value for an unset variable, so the two browser variables are put
    // back only when they held something.
    const auto restore = qScopeGuard([&] {
        qputenv("PATH", path);
        if (!browser.isEmpty())
            qputenv("BROWSER", browser);
        if (!defaultBrowser.isEmpty())
            qputenv("DEFAULT_BROWSER", defaultBrowser);
    });
    // Standard error into a file meanwhile.
    QTemporaryDir folder;
    const QString errFile = folder.filePath(QStringLiteral("stderr.txt"));
    // Flushed first, so text buffered earlier goes to the real console and not into the file under
    // test.
    std::fflush(stderr);
    const int saved = dup(2);
    const int redirected = ::open(QFile::encodeName(errFile).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(redirected, 0);
    // Redirecting the descriptor, and not just a stream object, also catches output that bypasses
    // Qt's message handler and output of child processes, which inherit descriptor 2.
    dup2(redirected, 2);
    {
        HelperDebugLog log;
        // Null selects the desktop's own opener, the code this test is about.
        setUrlOpener(nullptr);
        openUrl(QStringLiteral("https://api.example/report/pdf?from=1&authorization=eyJhbGciOiJSUzI1NiJ9.eyJzdWIiOiJh"
                               "ZG1pbiJ9.c2ln&authorizationMode=id_token"));
        const QString all = HelperDebugLog::lines().join('\n');
        // The token's first two parts both begin with "eyJ", so this short text finds either of
        // them, even in a shortened address.
        EXPECT_FALSE(all.contains(QStringLiteral("eyJ"))) << all.toStdString();
        EXPECT_TRUE(all.contains(QStringLiteral("Could not launch https://api.example/report/pdf?from=1&authorization="
                                                "[Filtered]")))
            << all.toStdString();
    }
    // Flushed again before the descriptor is switched back; otherwise buffered text would miss the
    // file and escape the check.
    std::fflush(stderr);
    dup2(saved, 2);
    ::close(saved);
    ::close(redirected);
    QFile written(errFile);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The message handler above sees only Qt's log, so this covers whatever was written straight
    // to standard error.
    EXPECT_FALSE(written.readAll().contains("eyJ"));
}

// The browser named by $BROWSER gets the address as one argument of its own (no shell, whatever the query holds),
// and what the browser itself prints (a launcher with no handler prints the address) never reaches our console.
TEST(OpenUrlTest, AReportAddressGoesToTheBrowserAsOneArgumentAndItsOutputIsDropped)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString seen = folder.filePath(QStringLiteral("seen.txt"));
    const QString script = folder.filePath(QStringLiteral("browser.sh"));
    {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The script stores the number of its arguments and then each one on its own line, and
        // prints the address to both output streams as a talkative browser would. It writes under
        // a ".part" name and renames at the end, so the test never reads half a file.
        file.write("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + QFile::encodeName(seen) +
                   ".part'\n"
                   "echo \"no method available for opening $*\" >&2\necho \"$*\"\n"
                   "mv '" +
                   QFile::encodeName(seen) + ".part' '" + QFile::encodeName(seen) + "'\n");
        file.close();
        ASSERT_TRUE(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }
    const QByteArray browser = qgetenv("BROWSER");
    const QByteArray defaultBrowser = qgetenv("DEFAULT_BROWSER");
    qunsetenv("DEFAULT_BROWSER");
    // The variable holds a command with an option, so the opener has to split it and put the
    // address after the option.
    qputenv("BROWSER", QFile::encodeName(script) + " --new-window");
    const auto restore = qScopeGuard([&] {
        qunsetenv("BROWSER");
        if (!browser.isEmpty())
            qputenv("BROWSER", browser);
        if (!defaultBrowser.isEmpty())
            qputenv("DEFAULT_BROWSER", defaultBrowser);
    });
    // One file takes both streams, as the script prints the address once to each.
    const QString errFile = folder.filePath(QStringLiteral("stderr.txt"));
    std::fflush(stderr);
    std::fflush(stdout);
    const int savedErr = dup(2);
    const int savedOut = dup(1);
    const int redirected = ::open(QFile::encodeName(errFile).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(redirected, 0);
    dup2(redirected, 2);
    dup2(redirected, 1);
    // A shell would end the command at the semicolon and run the $(id). Passed as a plain
    // argument, both are just characters of the query.
    const QString address =
        QStringLiteral("https://api.example/report/pdf?name=a;touch%20x$(id)&authorization=eyJhbGciOiJSUzI1NiJ9"
                       ".c2ln&authorizationMode=id_token");
    setUrlOpener(nullptr);
    openUrl(address);
    // Waits up to 500 times 10 ms, five seconds in all, and stops as soon as the renamed file
    // appears.
    for (int i = 0; i < 500 && !QFile::exists(seen); ++i)
        QThread::msleep(10);
    std::fflush(stderr);
    std::fflush(stdout);
    dup2(savedErr, 2);
    dup2(savedOut, 1);
    ::close(savedErr);
    ::close(savedOut);
    ::close(redirected);

    QFile arguments(seen);
    ASSERT_TRUE(arguments.open(QIODevice::ReadOnly)) << "the browser was not started";
    const QList<QByteArray> lines = arguments.readAll().split('\n');
    // Count, option and address make three lines; the final newline adds an empty fourth, hence
    // "at least".
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], "2");
    EXPECT_EQ(lines[1], "--new-window");
    // The browser gets the percent-encoded form, so the comparison encodes the address in the same
    // way.
    EXPECT_EQ(lines[2], QUrl(address).toEncoded());
    QFile written(errFile);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The script prints before it renames, so once the result file exists its output would already
    // be in here.
    EXPECT_FALSE(written.readAll().contains("eyJ"));
}

TEST(OpenTelTest, OpensOnlyTelephoneNumbers)
{
    // The accepted numbers keep their spaces and brackets. "+-()" has only permitted characters
    // but no digit, so it is refused as well.
    const struct
    {
        const char *number;
        const char *opened;
    } cases[] = {
        {"+44 (20) 7946-0000", "tel:+44 (20) 7946-0000"},
        {"07946000000", "tel:07946000000"},
        {"123;rm -rf /", nullptr},
        {"javascript:alert(1)", nullptr},
        {"12?body=x", nullptr},
        {"", nullptr},
        {"+-()", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.number);
        RecordingUrlOpener opener;
        openTel(QString::fromUtf8(c.number));
        if (c.opened)
            EXPECT_EQ(opener.opened, QStringList{QString::fromUtf8(c.opened)});
        else
            EXPECT_TRUE(opener.opened.isEmpty());
    }
}

TEST(HandleErrorTest, ShowsTheErrorsMessageAsAnErrorToast)
{
    test::RecordingToastSink toasts;
    // Only the message may reach the user; the service name and the code stay out of the toast.
    handleError(CloudError(QStringLiteral("firestore"), QStringLiteral("NOT_FOUND"), QStringLiteral("No such store")));
    handleError(std::runtime_error("Could not read the file"));
    // An int is no std::exception and has no text, so the general message is shown. The next call
    // shows that a pointer to a standard exception does get unwrapped.
    handleError(std::make_exception_ptr(42));
    handleError(std::make_exception_ptr(std::invalid_argument("Bad input")));

    EXPECT_EQ(toasts.messages(),
              (QStringList{QStringLiteral("No such store"), QStringLiteral("Could not read the file"),
                           QStringLiteral("An unknown error occurred"), QStringLiteral("Bad input")}));
    for (const auto &shown : toasts.shown())
        EXPECT_EQ(shown.toast.type, CustomToastType::error);
}

TEST(TapSoundTest, ShipsAShortPcmWaveAndLogsAPlaybackError)
{
    QFile asset(QStringLiteral(":/assets/ontap.wav"));
    EXPECT_EQ(tapSoundUrl(), QUrl(QStringLiteral("qrc:/assets/ontap.wav")));
    ASSERT_TRUE(asset.open(QIODevice::ReadOnly)) << "the tap sound is embedded in the application";
    const QByteArray wave = asset.readAll();
    // A plain PCM wave has a 44-byte header, so anything longer has samples, and the fixed offsets
    // below lie within the data.
    ASSERT_GT(wave.size(), 44);
    EXPECT_EQ(wave.left(4), "RIFF");
    EXPECT_EQ(wave.mid(8, 8), "WAVEfmt ");
    // Wave numbers are little-endian. The cast to quint8 matters because a plain char may be
    // signed, and a byte of 0x80 or more would then spoil the sum.
    const auto u16 = [&](int at) { return quint8(wave[at]) | quint8(wave[at + 1]) << 8; };
    const auto u32 = [&](int at) { return quint32(u16(at)) | quint32(u16(at + 2)) << 16; };
    EXPECT_EQ(u16(20), 1) << "PCM";
    // Length is sample bytes divided by the byte rate stored at offset 28. For example, 8,864
    // bytes at 88,200 bytes per second give (8864 - 44) / 88200 = 0.1 seconds.
    const double seconds = double(wave.size() - 44) / u32(28); // bytes per second
    EXPECT_GT(seconds, 0.005);
    EXPECT_LT(seconds, 0.3) << "a tap is short";

    HelperDebugLog log;
    EXPECT_NO_THROW(playAsset());
    // A missing sound is reported only to the log, and possibly later, hence the wait below.
    playSound(QUrl(QStringLiteral("qrc:/assets/no-such-sound.wav")));
    EXPECT_TRUE(test::waitUntil([] {
        return HelperDebugLog::contains(QStringLiteral("Could not play qrc:/assets/no-such-sound.wav"));
    })) << HelperDebugLog::lines().join('\n').toStdString();
    // A wave whose chunk claims more bytes than the file holds is refused, never read past its end.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile broken(folder.filePath(QStringLiteral("broken.wav")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // The length of 20 is given because the text holds zero bytes, at which a plain C string would
    // end. The format chunk claims 0x7fffffff bytes, about 2 GB, while just 16 follow.
    broken.write(QByteArray("RIFF\x24\x00\x00\x00WAVEfmt \xff\xff\xff\x7f", 20) + QByteArray(16, '\x01'));
    broken.close();
    const QUrl brokenUrl = QUrl::fromLocalFile(broken.fileName());
    playSound(brokenUrl);
    // Checked without a wait, so a broken local file has to be refused before playSound returns.
    EXPECT_TRUE(HelperDebugLog::contains(QStringLiteral("Could not play %1").arg(brokenUrl.toString())));
    // The asset itself loads: no error for it, given time to load.
    EXPECT_FALSE(
        test::waitUntil([] { return HelperDebugLog::contains(QStringLiteral("Could not play qrc:/assets/ontap.wav")); },
                        std::chrono::milliseconds(300)));
}

class PickImageTest : public ::testing::Test
{
protected:
    // Runs the event loop until the picker is visible. The result is null if no dialog with that
    // name appears under the window in time, so callers check it before use.
    QFileDialog *openDialog()
    {
        QFileDialog *dialog = nullptr;
        test::waitUntil([&] {
            dialog = window.findChild<QFileDialog *>(QStringLiteral("imageFileDialog"));
            return dialog && dialog->isVisible();
        });
        return dialog;
    }

    // Parent of the pickers; openDialog searches only its children.
    QWidget window;
};

TEST_F(PickImageTest, ReturnsTheChosenFileWithItsBytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shelf.png"));
    {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("png bytes");
    }
    window.show();
    // The task starts at once and opens the dialog, then stays suspended until the dialog is
    // closed. It is kept and finished later, so the test can act as the user in between.
    auto task = pickImageFromFiles(&window);
    QFileDialog *dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->nameFilters(), QStringList{imageFileFilter()});
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    dialog->setDirectory(dir.path());
    dialog->selectFile(path);
    // QFileDialog makes accept() protected, while its base class QDialog has it public; the cast
    // picks the public one, and the call still reaches the override.
    static_cast<QDialog *>(dialog)->accept(); // as the Open button does

    const std::optional<ImageFile> picked = test::runTask(std::move(task));
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->name, "shelf.png");
    EXPECT_EQ(picked->bytes, "png bytes");
    // Compared in canonical form, because the temporary folder may be reached through a symbolic
    // link and the dialog may return either spelling.
    EXPECT_EQ(QFileInfo(picked->path).canonicalFilePath(), QFileInfo(path).canonicalFilePath());
}

TEST_F(PickImageTest, GivesNothingWhenCancelledOrWhenTheScreenGoes)
{
    window.show();
    auto cancelled = pickImageFromFiles(&window);
    QFileDialog *dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    // Cancelling is no error: the task ends with an empty result.
    dialog->reject();
    EXPECT_FALSE(test::runTask(std::move(cancelled)));

    auto *screen = new QWidget(&window);
    screen->show();
    auto orphaned = pickImageFromFiles(screen);
    ASSERT_TRUE(test::waitUntil([&] { return screen->findChild<QFileDialog *>() != nullptr; }));
    // Deleting the screen also deletes the dialog, its child, with neither accept nor reject being
    // called. The task must still finish, or its caller would wait for ever.
    delete screen;
    EXPECT_FALSE(test::runTask(std::move(orphaned)));
}

// The screen closes while its picker is open: the picker's caller goes on only once the dialog is entirely gone
// (resuming from inside the dialog's destructor touched a half-destroyed dialog).
TEST_F(PickImageTest, ClosingTheScreenUnderAnOpenPickerGivesNothingAfterTheDialogIsGone)
{
    window.show();
    auto *screen = new QWidget(&window);
    screen->show();
    // Clears itself when the dialog is destroyed, which lets the coroutine ask whether the dialog
    // still exists without touching it.
    QPointer<QFileDialog> dialog;
    // Empty means the caller was never resumed; false means it was resumed while the dialog still
    // existed.
    std::optional<bool> dialogGoneWhenResumed;
    // Takes everything as parameters and captures nothing, because the lambda is a temporary that
    // is gone once the coroutine first suspends. The two references point to locals that outlive
    // the task, and through them the coroutine sees the dialog assigned later.
    auto watched = [](QWidget *context, const QPointer<QFileDialog> &open,
                      std::optional<bool> &gone) -> QCoro::Task<std::optional<ImageFile>> {
        std::optional<ImageFile> picked = co_await pickImageFromFiles(context);
        gone = open.isNull();
        co_return picked;
    }(screen, dialog, dialogGoneWhenResumed);
    // Waits until the picker exists and stores it in the pointer the suspended coroutine refers
    // to. Without this the pointer would be null from the start and the test would prove nothing.
    ASSERT_TRUE(test::waitUntil([&] {
        dialog = screen->findChild<QFileDialog *>();
        return !dialog.isNull();
    }));

    delete screen;
    EXPECT_FALSE(test::runTask(std::move(watched)));
    EXPECT_EQ(dialogGoneWhenResumed, std::optional<bool>(true));
}

} // namespace
} // namespace pos
