// The windowed host on a private X server: it opens its window, keeps running, and a
// SIGTERM or SIGINT (like closing the window) ends it through the game's normal exit.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "support/support.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;

// Starts a program with the given environment; open descriptors are inherited.
pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    std::vector<char*> argv, envp;
    std::vector<std::string> a = args, e = env;
    for (std::string& s : a) {
        argv.push_back(s.data());
    }
    argv.push_back(nullptr);
    for (std::string& s : e) {
        envp.push_back(s.data());
    }
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Exit status, or -1 if the process did not end within `limit`.
int waitFor(pid_t pid, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(20ms);
    }
    return -1;
}

class HostWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (access("/usr/bin/Xvfb", X_OK) != 0) {
            GTEST_SKIP() << "Xvfb is not installed";
        }
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        std::vector<std::string> env(environ, environ + countEnv());
        xvfb = spawn({"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                      "1024x1024x24", "-nolisten", "tcp"},
                     env);
        close(fds[1]);
        ASSERT_GT(xvfb, 0);
        pollfd p{fds[0], POLLIN, 0};
        char buf[16] = {};
        if (poll(&p, 1, 10000) == 1) {
            ssize_t n = read(fds[0], buf, sizeof buf - 1);
            buf[n > 0 ? n : 0] = '\0';
        }
        close(fds[0]);
        display = std::string(":") + std::to_string(std::atoi(buf));
        ASSERT_NE(buf[0], '\0') << "Xvfb did not report a display";
    }
    void TearDown() override {
        if (xvfb > 0) {
            kill(xvfb, SIGTERM);
            if (waitFor(xvfb, 5000ms) < 0) {
                kill(xvfb, SIGKILL);
                waitpid(xvfb, nullptr, 0);
            }
        }
    }
    static size_t countEnv() {
        size_t n = 0;
        while (environ[n] != nullptr) {
            ++n;
        }
        return n;
    }
    pid_t startGame() {
        std::vector<std::string> env;
        for (size_t i = 0; environ[i] != nullptr; ++i) {
            std::string v = environ[i];
            if (!v.starts_with("DISPLAY=") && !v.starts_with("SDL_VIDEODRIVER=")) {
                env.push_back(v);
            }
        }
        env.push_back("DISPLAY=" + display);
        return spawn({BLOKFAL_BINARY, "--sdmc", sd.path(), "--romfs", testsupport::buildRomfs(),
                      "--scale", "1"},
                     env);
    }
    pid_t xvfb = -1;
    std::string display;
    testsupport::TempDir sd;
};

TEST_F(HostWindow, RunsUntilTheSystemAsksItToClose) {
    for (int sig : {SIGTERM, SIGINT}) {
        std::remove((sd / "3ds/blokfal/log.log").c_str()); // each start writes it anew
        pid_t game = startGame();
        ASSERT_GT(game, 0);
        // Up and running (the game has started its log), and still there a moment later.
        const std::string log = sd / "3ds/blokfal/log.log";
        for (int i = 0; i < 1000 && !testsupport::fileExists(log); ++i) {
            if (waitFor(game, 20ms) != -1) {
                break;
            }
        }
        EXPECT_TRUE(testsupport::fileExists(log));
        EXPECT_EQ(waitFor(game, 500ms), -1) << strsignal(sig);
        kill(game, sig);
        int status = waitFor(game, 10000ms);
        if (status < 0) {
            kill(game, SIGKILL);
            waitpid(game, nullptr, 0);
        }
        EXPECT_EQ(status, 0) << strsignal(sig);
    }
}

} // namespace
