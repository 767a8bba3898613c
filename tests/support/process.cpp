// Starting, waiting for and stopping other programs through posix_spawn.
#include "support/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <thread>

// Builds a child's arguments, environment and redirections, launches it, and hands back a pid that
// the caller later passes to a wait or to stop. A successful wait reaps the child, so its status
// can be collected just once. Failures come back as -1, not as exceptions.
extern char** environ;

namespace testsupport {

namespace {

// The variable's name with its '=' (or the whole entry, when it only names one).
std::string nameOf(std::string const& entry) {
    size_t const equals = entry.find('=');
    // Keeping the '=' stops a change to "PATH" from also matching "PATHEXT=x".
    return equals == std::string::npos ? entry + "=" : entry.substr(0, equals + 1);
}

std::vector<std::string> environment(std::vector<std::string> const& changes) {
    std::vector<std::string> out;
    for (std::string const& change : changes) {
        if (change.find('=') != std::string::npos) {
            out.push_back(change);
        }
    }
    // Inherited entries named by a change are dropped, so "A=1" replaces the old A and a bare "A"
    // just removes it.
    for (char** e = environ; *e != nullptr; ++e) {
        std::string const entry = *e;
        bool changed = false;
        for (std::string const& change : changes) {
            changed = changed || entry.starts_with(nameOf(change));
        }
        if (!changed) {
            out.push_back(entry);
        }
    }
    return out;
}

// The pointers borrow the strings' buffers, so the vector must stay alive and unmodified until the
// spawn call returns; the closing null ends the list.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (std::string& s : strings) {
        out.push_back(s.data());
    }
    out.push_back(nullptr);
    return out;
}

int statusOf(int status) {
    // Exit code 3 gives 3; death by SIGKILL (9) gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace

pid_t spawn(Spawn const& how) {
    if (how.command.empty()) {
        return -1;
    }
    std::vector<std::string> args = how.command;
    std::vector<std::string> env = environment(how.env);
    std::vector<char*> argv = pointers(args);
    std::vector<char*> envp = pointers(env);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, how.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, how.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // File actions run in the order added, so relative out and err paths resolve against this
    // process's folder, not cwd.
    if (!how.cwd.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, how.cwd.c_str());
    }
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int waitFor(pid_t pid) {
    int status = 0;
    return waitpid(pid, &status, 0) == pid ? statusOf(status) : -1;
}

int waitFor(pid_t pid, std::chrono::milliseconds limit) {
    auto const end = std::chrono::steady_clock::now() + limit;
    int status = 0;
    // Looks at least once, so that a limit of 0 asks whether it has ended already.
    for (;;) {
        // WNOHANG makes this return 0 while the child still runs, and -1 on an error.
        pid_t const ended = waitpid(pid, &status, WNOHANG);
        if (ended == pid) {
            return statusOf(status);
        }
        if (ended < 0 || std::chrono::steady_clock::now() >= end) {
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void stop(pid_t pid) {
    // kill would take 0 or -1 as a whole group of processes, so a failed spawn's pid must stop
    // here.
    if (pid <= 0) {
        return;
    }
    kill(pid, SIGTERM);
    if (waitFor(pid, std::chrono::seconds(5)) < 0) {
        kill(pid, SIGKILL);
        // SIGKILL cannot be caught, so this wait just reaps the child.
        waitpid(pid, nullptr, 0);
    }
}

} // namespace testsupport
