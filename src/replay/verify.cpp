// Verifying a replay: decode, play every frame without drawing, compare with the record.
#include "replay/verify.h"

#include <cstdio>
#include <utility>

#include "platform/apt.h"
#include "replay/player.h"
#include "replay/replay.h"

int verifyReplay(char const* data, size_t size, char const* name) {
    Replay replay;
    String why;
    if (Replay::decode(data, size, replay, why) != Replay::Decoded::OK) {
        std::fprintf(stderr, "blokfal: %s: not a replay this program can play: %s\n", name,
                     why.c_str());
        return 2;
    }
    SavedGame const record = replay.record;
    uint32_t const pieces = replay.pieces;

    ReplayPlayer player(std::move(replay));
    // However long the replay, a request to close (SIGTERM, SIGINT) ends the check.
    while (aptMainLoop() && player.step()) {
    }
    if (!aptMainLoop()) {
        std::fprintf(stderr, "blokfal: %s: the check was stopped before the replay's end\n", name);
        return 2;
    }

    bool const same = player.matchesRecord();
    std::printf("time %.17g s, pieces %u, pps %.17g\n", player.time(), unsigned(player.pieces()),
                player.pps());
    if (same) {
        std::printf("matches the record\n");
        return 0;
    }
    std::printf("differs from the record: %stime %.17g s, pieces %u, pps %.17g\n",
                player.finished() ? "" : "the goal was not reached; ", record.time,
                unsigned(pieces), record.pps);
    return 1;
}
