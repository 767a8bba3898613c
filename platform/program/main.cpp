// The desktop program: host options and device set-up around the game's entry.
#include "blokfal.h"
#include "commit.h"
#include "platform/host.h"
#include "replay/verify.h"

int main(int argc, char** argv) {
    return host::main(argc, argv, BLOKFAL_VERSION "-" BLOKFAL_COMMIT, blokfalMain, verifyReplay);
}
