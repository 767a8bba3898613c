// PieceQueue: front at index 0; a take shifts the rest down, a dozen values at most.
#include "game/piecequeue.h"

#include <algorithm>

bool PieceQueue::push_back(PieceType type) {
    if (count == CAPACITY) {
        return false;
    }
    items[count++] = type;
    return true;
}

void PieceQueue::pop_front() {
    if (count == 0) {
        return;
    }
    std::copy(items.begin() + 1, items.begin() + count, items.begin());
    --count;
}

bool PieceQueue::operator==(PieceQueue const& other) const {
    return std::equal(begin(), end(), other.begin(), other.end());
}
