// A cold start: the built host program launched as a user launches it (a new process, which loads the application
// library and its symbols), with a profile that has never signed in, offscreen, timed from the launch to the shell
// routing to the sign-in page. The shell names each location it reaches on its "pos.shell" log category, which the
// launch turns on; the first "location : /login" ends the clock, and the process is then stopped.
//
// Every service address points at a closed loopback port: nothing leaves the machine, and no start waits on one.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern char **environ;

namespace {

constexpr const char *kSignInLine = "location : /login";
constexpr auto kLimit = std::chrono::seconds(30);

std::vector<std::string> launchEnvironment(const std::string &profile)
{
    const char *dropped[] = {"QT_QPA_PLATFORM",
                             "QT_LOGGING_RULES",
                             "HOME",
                             "XDG_CONFIG_HOME",
                             "XDG_DATA_HOME",
                             "XDG_CACHE_HOME",
                             "XDG_STATE_HOME",
                             "DBUS_SESSION_BUS_ADDRESS",
                             "POS_",
                             "FIRE"};
    std::vector<std::string> environment;
    for (char **entry = environ; *entry != nullptr; ++entry) {
        const std::string text(*entry);
        bool keep = true;
        for (const char *name : dropped)
            keep = keep && text.rfind(name, 0) != 0;
        if (keep)
            environment.push_back(text);
    }
    const std::string closed = "127.0.0.1:1";
    for (const std::string &set : {
             std::string("QT_QPA_PLATFORM=offscreen"),
             std::string("QT_LOGGING_RULES=pos.shell.debug=true"),
             "HOME=" + profile,
             "XDG_CONFIG_HOME=" + profile + "/config",
             "XDG_DATA_HOME=" + profile + "/data",
             "XDG_CACHE_HOME=" + profile + "/cache",
             "XDG_STATE_HOME=" + profile + "/state",
             // No session bus: the secret store is not there, as on a machine without one.
             "DBUS_SESSION_BUS_ADDRESS=unix:path=" + profile + "/no-bus",
             "FIRESTORE_EMULATOR_HOST=" + closed,
             "FIREBASE_AUTH_EMULATOR_HOST=" + closed,
             std::string("POS_FIREBASE_PROJECT_ID=demo-pos"),
             std::string("POS_FIREBASE_API_KEY=bench"),
             std::string("POS_FIREBASE_STORAGE_BUCKET=demo-pos.appspot.com"),
             "POS_API_BASE_URL=http://" + closed + "/api/",
             "POS_DEDICATED_SERVER_URL=http://" + closed + "/dedicated/",
             "POS_STORAGE_BASE_URL=http://" + closed + "/storage/",
             "POS_CRASH_REPORT_DSN=http://bench@" + closed + "/crash/1",
             std::string("POS_UPDATE_FEED_URL="),
         })
        environment.push_back(set);
    return environment;
}

// Launches the host and returns the seconds until it logged the sign-in location, or a negative value when it
// did not within the limit (or ended first).
double launchToSignIn(const std::string &profile)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);

    const std::vector<std::string> environment = launchEnvironment(profile);
    std::vector<char *> envp;
    for (const std::string &entry : environment)
        envp.push_back(const_cast<char *>(entry.c_str()));
    envp.push_back(nullptr);
    std::string program = POS_HOST_PROGRAM;
    char *argv[] = {program.data(), nullptr};

    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        return -1;
    }

    double seconds = -1;
    std::string seen;
    char chunk[4096];
    while (seconds < 0) {
        const auto left = kLimit - (std::chrono::steady_clock::now() - start);
        if (left <= std::chrono::steady_clock::duration::zero())
            break;
        pollfd wanted{pipeEnds[0], POLLIN, 0};
        if (poll(&wanted, 1, int(std::chrono::duration_cast<std::chrono::milliseconds>(left).count()) + 1) <= 0)
            break;
        const ssize_t got = read(pipeEnds[0], chunk, sizeof chunk);
        if (got <= 0)
            break;
        seen.append(chunk, std::size_t(got));
        if (seen.find(kSignInLine) != std::string::npos)
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Only the tail can still hold the start of the line.
        if (seen.size() > 8192)
            seen.erase(0, seen.size() - 256);
    }
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(pipeEnds[0]);
    return seconds;
}

void BM_ColdStartToSignInPage(benchmark::State &state)
{
    for (auto _ : state) {
        char pattern[] = "/tmp/pos-cold-start-XXXXXX";
        const char *profile = mkdtemp(pattern);
        if (profile == nullptr) {
            state.SkipWithError("no temporary profile folder");
            break;
        }
        const double seconds = launchToSignIn(profile);
        std::error_code ignored;
        std::filesystem::remove_all(profile, ignored);
        if (seconds < 0) {
            state.SkipWithError("the host did not reach the sign-in page");
            break;
        }
        state.SetIterationTime(seconds);
    }
}

} // namespace

BENCHMARK(BM_ColdStartToSignInPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
