#pragma once

#include <sys/prctl.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <thread>

// While it lives, whatever the processes started from here leave running (a
// detached updater) becomes a child of this process, so that a test can wait
// for it to end instead of looking after a while.
class LeftProcesses {
public:
    LeftProcesses() { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }
    ~LeftProcesses() { ::prctl(PR_SET_CHILD_SUBREAPER, 0); }
    LeftProcesses(const LeftProcesses&) = delete;
    LeftProcesses& operator=(const LeftProcesses&) = delete;

    // Waits until every process started from here has ended; false when one
    // still runs at the deadline.
    static bool all_ended(std::chrono::seconds deadline = std::chrono::seconds(30)) {
        const auto give_up = std::chrono::steady_clock::now() + deadline;
        for (;;) {
            int status = 0;
            const pid_t ended = ::waitpid(-1, &status, WNOHANG);
            if (ended < 0 && errno == ECHILD) {
                return true;
            }
            if (ended > 0) {
                continue;
            }
            if (std::chrono::steady_clock::now() > give_up) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
};
