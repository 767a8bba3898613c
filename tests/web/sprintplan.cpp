// For the browser test: the frame that shows a finished 20-line sprint's result, then the
// input script that plays it from the main menu (clock at 1000 ms), from the kept plan.
#include <cstdio>
#include <string>

#include "e2e/gameplay_plan.h"
#include "support/support.h"

int main() {
    int result = 0;
    std::string const script = gameplay::finishedSprintScript(result);
    if (result == 0) {
        std::fprintf(stderr, "sprintplan: no kept plan of a finished sprint\n");
        return 1;
    }
    std::printf("%d\n%s", result, script.c_str());
    return 0;
}
