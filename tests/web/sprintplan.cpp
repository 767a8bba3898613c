// For the browser test: the frame that shows a finished 20-line sprint's result, then the
// input script that plays it from the main menu (clock at 1000 ms), from the e2e planner.
#include <cstdio>
#include <string>

#include "e2e/gameplay_plan.h"
#include "support/support.h"

int main() {
    testsupport::TempDir dir;
    int result = 0;
    std::string const script = gameplay::finishedSprintScript(dir, result);
    if (result == 0) {
        std::fprintf(stderr, "sprintplan: the planner finished no sprint\n");
        return 1;
    }
    std::printf("%d\n%s", result, script.c_str());
    return 0;
}
