// Games: placeholder with an empty record list until the file store lands.
#include "config/games.h"

Games::Games() = default;
Games::~Games() = default;

std::vector<SavedGame>& Games::all() {
    return records;
}

void Games::push(SavedGame&& game) {
    records.push_back(game);
}

void Games::save() {}
