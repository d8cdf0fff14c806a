#pragma once
// The peak memory of a piece of work, measured in a child process of its own.
#include <fstream>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace ym::bench {

// A "VmRSS:"-like figure of this process in KiB; -1 unknown.
inline long statusKb(const char* key)
{
    std::ifstream in("/proc/self/status");
    std::string k;
    long v = -1;
    while (in >> k) {
        if (k == key) {
            in >> v;
            return v;
        }
        in.ignore(1 << 16, '\n');
    }
    return -1;
}

// Peak memory of the work above the process's size before it, in a child process; -1 unknown.
inline long peakKb(const std::function<void()>& work)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        long result = -1;
        std::ofstream reset("/proc/self/clear_refs");
        reset << "5" << std::flush; // resets the high-water mark
        if (reset.good()) {
            const long base = statusKb("VmRSS:");
            work();
            result = statusKb("VmHWM:") - base;
        }
        (void)!write(fds[1], &result, sizeof result);
        _exit(0);
    }
    close(fds[1]);
    long result = -1;
    if (read(fds[0], &result, sizeof result) != sizeof result)
        result = -1;
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    return result;
}

} // namespace ym::bench
