// Records: the sprint records in the table's order, in shared chunks that never change.
#include "config/records.h"

#include <algorithm>
#include <utility>

Records::const_iterator& Records::const_iterator::operator++() {
    if (++offset == owner->chunks[chunk]->size()) {
        ++chunk;
        offset = 0;
    }
    return *this;
}

SavedGame const& Records::operator[](size_t index) const {
    size_t const k = size_t(std::upper_bound(ends.begin(), ends.end(), index) - ends.begin());
    return (*chunks[k])[index - (k == 0 ? 0 : ends[k - 1])];
}

void Records::insert(SavedGame const& game) {
    if (chunks.empty()) {
        append({game});
        return;
    }
    // The first chunk that ends with a record the new one comes before; else the last.
    auto const at = std::upper_bound(
        chunks.begin(), chunks.end() - 1, game,
        [](SavedGame const& g, std::shared_ptr<Chunk const> const& c) { return g < c->back(); });
    size_t const k = size_t(at - chunks.begin());
    Chunk const& old = *chunks[k];
    auto const place = std::upper_bound(old.begin(), old.end(), game);
    // A new chunk in its place: a saver may be reading the old one.
    Chunk grown;
    grown.reserve(old.size() + 1);
    grown.insert(grown.end(), old.begin(), place);
    grown.push_back(game);
    grown.insert(grown.end(), place, old.end());
    for (size_t j = k; j < ends.size(); ++j) {
        ++ends[j];
    }
    if (grown.size() < 2 * CHUNK) {
        chunks[k] = std::make_shared<Chunk const>(std::move(grown));
        return;
    }
    auto const half = grown.begin() + std::ptrdiff_t(CHUNK);
    chunks[k] = std::make_shared<Chunk const>(grown.begin(), half);
    chunks.insert(chunks.begin() + std::ptrdiff_t(k) + 1,
                  std::make_shared<Chunk const>(half, grown.end()));
    ends.insert(ends.begin() + std::ptrdiff_t(k), ends[k] - (grown.size() - CHUNK));
}

void Records::append(std::vector<SavedGame> list) {
    if (list.empty()) {
        return;
    }
    size_t const start = size();
    if (list.size() <= CHUNK) {
        // Taken whole: the loader hands over its chunks this way without a copy.
        size_t const count = list.size();
        chunks.push_back(std::make_shared<Chunk const>(std::move(list)));
        ends.push_back(start + count);
        return;
    }
    for (size_t from = 0; from < list.size(); from += CHUNK) {
        size_t const to = std::min(list.size(), from + CHUNK);
        chunks.push_back(std::make_shared<Chunk const>(list.begin() + std::ptrdiff_t(from),
                                                       list.begin() + std::ptrdiff_t(to)));
        ends.push_back(start + to);
    }
}
