#pragma once

// Small helpers shared by the benchmark programs: running a child process and reading its CPU time
// and peak memory, running command-line tools, and medians.

#include <QString>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace bench {

struct ChildUsage {
    bool ok = false;
    double wallSeconds = 0;
    double cpuSeconds = 0; // user + system
    long peakKiB = 0;
};

// Runs `program` with `args` (stdout and stderr to `logFile`), stops it with SIGTERM after
// `stopAfterSeconds` when that is positive, and reports its own resource usage.
inline ChildUsage runChild(const QString& program, const QStringList& args,
                           double stopAfterSeconds = 0, const QString& logFile = "/dev/null") {
    std::vector<QByteArray> storage{program.toLocal8Bit()};
    for (const QString& a : args)
        storage.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray log = logFile.toLocal8Bit();
    posix_spawn_file_actions_addopen(&actions, 1, log.constData(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const auto start = std::chrono::steady_clock::now();
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ChildUsage usage;
    if (spawned != 0)
        return usage;
    int status = 0;
    rusage ru{};
    if (stopAfterSeconds > 0) {
        const auto deadline = start + std::chrono::duration<double>(stopAfterSeconds);
        while (std::chrono::steady_clock::now() < deadline) {
            if (wait4(pid, &status, WNOHANG, &ru) == pid)
                goto done;
            usleep(20000);
        }
        kill(pid, SIGTERM);
    }
    wait4(pid, &status, 0, &ru);
done:
    usage.wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    usage.cpuSeconds = ru.ru_utime.tv_sec + ru.ru_utime.tv_usec / 1e6 + ru.ru_stime.tv_sec +
                       ru.ru_stime.tv_usec / 1e6;
    usage.peakKiB = ru.ru_maxrss;
    usage.ok = stopAfterSeconds > 0 || (WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return usage;
}

// Runs a tool to completion; true when it exits with 0.
inline bool runTool(const QString& program, const QStringList& args) {
    return runChild(program, args).ok;
}

inline double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Prints "ratio NAME VALUE (target TARGET[; median of N rounds])", the line scripts/run-bench
// judges: TARGET starts with a comparison and a number ("<= 1.1", "< 1.5", ">= 4", "== 1"; a bare
// number means equal), or with "report" for a figure that has none. A median says how many rounds
// it comes from (`rounds`), since such a figure is noisy by nature.
inline void printRatio(const char* name, double value, const char* target, int rounds = 0) {
    if (rounds > 0)
        std::printf("ratio %s %.2f (target %s; median of %d rounds)\n", name, value, target,
                    rounds);
    else
        std::printf("ratio %s %.2f (target %s)\n", name, value, target);
    std::fflush(stdout);
}

} // namespace bench
