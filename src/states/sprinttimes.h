// SprintTimes: the stored sprint records, sorted by goal and time, three rows at a time.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "config/games.h"
#include "gui/button.h"
#include "gui/gui.h"
#include "gui/panel.h"
#include "gui/text.h"
#include "replay/replays.h"
#include "state.h"
#include "util/string.h"

class SprintTimes : public State {
public:
    // Rows in the table.
    static constexpr uint32_t CELLS = 3;

    // Shows the records as the store holds them, in the table's order.
    SprintTimes();
    void update(double dt) override;
    void draw(bool bottom) const override;

    // Rebuilds the cell texts of the visible rows.
    void genValues();
    // Rebuilds the bottom screen's details from one record.
    void updateInfoText(SavedGame const& record);
    // Rebuilds "selected/count" below the table.
    void updateSelectedText();

    uint32_t getFirstRow() const { return firstRow; }
    uint32_t getSelected() const { return selected; }

private:
    String infoFormat;
    GUI gui;
    // Drawn on the top screen by this screen, not by the GUI.
    Panel table;
    Button& back;
    Text timeHeader;
    Text dateHeader;
    Text linesHeader;
    uint32_t firstRow = 0;
    uint32_t selected = 0;
    // The visible rows' cells (time, date, lines per row); the first valueCount are shown.
    std::array<Text, CELLS * 3> values;
    size_t valueCount = 0;
    // The store's own list, read only: a record pushed meanwhile shows at once.
    Records const& records;
    Text title;
    Text emptyNotice;
    Text info;
    Text position;
    String line; // the last formatted info or position text

    // Replays: which records (in list order) have one, the mark drawn in each table row
    // of such a record, and the bottom screen's tip (A) or its notice when one cannot be
    // played.
    enum ReplayState : uint8_t { NO_REPLAY, REPLAY, BROKEN_REPLAY };
    void updateReplays();
    void watchReplay();
    // The replay state of the record at this position of the list.
    ReplayState replayOf(uint32_t row) const;
    Replays::Index replayIndex;
    std::vector<uint32_t> broken; // positions whose replay would not load
    std::vector<Text> marks;
    Text replayTip;
    Text replayBroken;
    // Shown while the store's latest save failed: the newest records are not on the card.
    Text notSaved;
};
