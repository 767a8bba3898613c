// For the browser test. Without arguments: the frame that shows a finished 20-line sprint's
// result, then the input script that plays it from the main menu (clock at 1000 ms), from the
// kept plan. With RECORDED GOAL: the presses that finish the sprint of GOAL lines that the
// session recorded in RECORDED (--record-input) has just built, one line a piece.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "e2e/gameplay_plan.h"
#include "support/support.h"

namespace {

int finished20() {
    int result = 0;
    std::string const script = gameplay::finishedSprintScript(result);
    if (result == 0) {
        std::fprintf(stderr, "sprintplan: no kept plan of a finished sprint\n");
        return 1;
    }
    std::printf("%d\n%s", result, script.c_str());
    return 0;
}

int continued(std::string const& recorded, int goal) {
    std::string const text = testsupport::readFile(recorded);
    // The recording names the wall clock it started from on its second line.
    std::string const option = "--clock-ms ";
    size_t const at = text.find(option);
    if (at == std::string::npos) {
        std::fprintf(stderr, "sprintplan: %s names no clock\n", recorded.c_str());
        return 1;
    }
    long const clockMs = std::atol(text.c_str() + at + option.size());
    // The planner's input goes on after the recording's last rule.
    std::vector<std::string> lines = testsupport::splitLines(text);
    int next = 0;
    for (std::string const& line : lines) {
        if (!line.empty() && line[0] >= '0' && line[0] <= '9') {
            next = std::atoi(line.c_str()) + 1;
        }
    }
    testsupport::TempDir dir;
    gameplay::SprintPlan plan;
    plan.script = gameplay::Script(std::move(lines), next);
    gameplay::continueSprint(dir, plan, goal, clockMs);
    if (plan.lines < goal) {
        std::fprintf(stderr, "sprintplan: the planner cleared %d of %d lines\n", plan.lines, goal);
        return 1;
    }
    for (auto const& presses : plan.moves) {
        std::string line;
        for (std::string const& p : presses) {
            line += (line.empty() ? "" : " ") + p;
        }
        std::printf("%s\n", line.c_str());
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3) {
        return continued(argv[1], std::atoi(argv[2]));
    }
    if (argc != 1) {
        std::fprintf(stderr, "usage: blokfal_sprint_plan [RECORDED GOAL]\n");
        return 2;
    }
    return finished20();
}
