// Records: the sprint records in the table's order, held in shared chunks that never change,
// so that the saver's copy shares them instead of copying records, and an insert copies one
// chunk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

struct SavedGame {
    double time = 0;
    double pps = 0;
    int64_t date = 0;
    uint16_t lines = 20;

    // By goal, then by time.
    bool operator<(SavedGame const& other) const {
        return lines < other.lines || (lines == other.lines && time < other.time);
    }
};

class Records {
    using Chunk = std::vector<SavedGame>;

public:
    // Records a chunk is filled with when built; an insert splits one that reaches twice
    // this, so an insert copies at most 64 KiB whatever the count.
    static constexpr size_t CHUNK = 1024;

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = SavedGame;
        using difference_type = std::ptrdiff_t;
        using pointer = SavedGame const*;
        using reference = SavedGame const&;

        const_iterator() = default;
        reference operator*() const { return (*owner->chunks[chunk])[offset]; }
        pointer operator->() const { return &**this; }
        const_iterator& operator++();
        const_iterator operator++(int) {
            const_iterator was = *this;
            ++*this;
            return was;
        }
        bool operator==(const_iterator const& other) const {
            return chunk == other.chunk && offset == other.offset;
        }

    private:
        friend class Records;
        const_iterator(Records const* owner, size_t chunk) : owner(owner), chunk(chunk) {}
        Records const* owner = nullptr;
        size_t chunk = 0;
        size_t offset = 0;
    };

    Records() = default;
    // The list as given (the caller keeps the table's order).
    explicit Records(std::vector<SavedGame> list) { append(std::move(list)); }

    size_t size() const { return ends.empty() ? 0 : ends.back(); }
    bool empty() const { return ends.empty(); }
    // O(log chunks).
    SavedGame const& operator[](size_t index) const;
    SavedGame const& front() const { return chunks.front()->front(); }
    SavedGame const& back() const { return chunks.back()->back(); }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, chunks.size()}; }

    // Inserts where the table's order puts it: after its equals.
    void insert(SavedGame const& game);
    // Adds records that come after every one held, in their order.
    void append(std::vector<SavedGame> list);

private:
    std::vector<std::shared_ptr<Chunk const>> chunks; // none empty
    std::vector<size_t> ends;                         // records in chunks[0..k], for each k
};
