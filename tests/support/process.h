// Other programs started from tests: one way to start them, wait for them and stop them.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace testsupport {

struct Spawn {
    std::vector<std::string> command; // searched on PATH unless given with a path
    // Changes to this process's environment: "NAME=value" sets a variable, "NAME" removes it.
    std::vector<std::string> env = {};
    std::string cwd = {};          // empty: this one
    std::string out = "/dev/null"; // stdout and stderr go to these files; stdin is /dev/null
    std::string err = "/dev/null";
};

// Starts the program, which inherits this process's other open descriptors; -1 when it
// cannot start.
pid_t spawn(Spawn const& how);
// Its exit status (128 + signal number when a signal ended it) once it ends.
int waitFor(pid_t pid);
// The same, or -1 when it has not ended within `limit`.
int waitFor(pid_t pid, std::chrono::milliseconds limit);
// Asks it to end (SIGTERM), and kills it when it has not within five seconds.
void stop(pid_t pid);

} // namespace testsupport
