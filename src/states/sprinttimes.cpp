// SprintTimes: the stored sprint records, sorted by goal and time, three rows at a time.
#include "states/sprinttimes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <utility>

#include "game.h"
#include "gui/screensize.h"
#include "platform/hid.h"
#include "replay/replays.h"
#include "sound.h"
#include "states/replayview.h"
#include "util/calendar.h"
#include "util/log.h"

namespace {

// Table geometry on the top screen.
constexpr float TABLE_X = 25.0f;
constexpr float TABLE_Y = 40.0f;
constexpr float TABLE_WIDTH = 350.0f;
constexpr float ROW_HEIGHT = 40.0f;
// One row more than CELLS, for the header: 40 * (3 + 1) = 160, so the table runs from y 40 to y
// 200.
constexpr float TABLE_HEIGHT = ROW_HEIGHT * (SprintTimes::CELLS + 1);
constexpr float LINE_THICKNESS = 2.0f;
constexpr uint32_t SELECTION_COLOUR = 0xFFFFFFFF;

struct Column {
    float x;
    float width;
};
// The columns use screen coordinates and fill the table without gaps: 25 + 116 = 141, 141 + 156 =
// 297, and 297 + 78 = 375, which is TABLE_X + TABLE_WIDTH. Changing one width means moving its
// neighbours.
constexpr Column TIME_COLUMN{25.0f, 116.0f};
constexpr Column DATE_COLUMN{141.0f, 156.0f};
constexpr Column LINES_COLUMN{297.0f, 78.0f};

constexpr Vector2<float> TOP_AREA{float(TOP_SCREEN.x), float(TOP_SCREEN.y)};
constexpr Vector2<float> BOTTOM_AREA{float(BOTTOM_SCREEN.x), float(BOTTOM_SCREEN.y)};
// Marks a row whose record has a replay.
constexpr char const* REPLAY_MARK = "\xE2\x96\xB6"; // U+25B6

// strftime of a record's date in local time; empty for a date that cannot be converted
// (the records file may hold any 64-bit value).
template <size_t N>
void formatDate(char (&out)[N], int64_t date, char const* format) {
    // Emptied first, since genValues() passes a buffer that still holds the time text, which would
    // otherwise show as the date.
    out[0] = '\0';
    std::tm local{};
    if (localCalendar(date, local)) {
        std::strftime(out, N, format, &local);
    }
}

// A cell text fitted to its placement: centred in (column, row y, column width, row height).
// The text's own buffers are reused, so scrolling allocates nothing.
void setCell(Text& value, char const* text, float scale, Column column, float y) {
    value.copyText(StringView(text, std::strlen(text)));
    value.setScale({scale, scale});
    value.align(Text::CENTER, {column.x, y}, {column.width, ROW_HEIGHT}, false);
}

// Headers take the table's first row; the records begin one ROW_HEIGHT lower, at y 80.
void placeHeader(Text& header, Column column) {
    header.scale(column.width, 1.0f);
    header.align(Text::CENTER, {column.x, TABLE_Y}, {column.width, ROW_HEIGHT}, false);
}

} // namespace

SprintTimes::SprintTimes()
    : infoFormat(text("sprint.times.info")), gui(BOTTOM_SCREEN.x, BOTTOM_SCREEN.y),
      table(gui, {TABLE_X, TABLE_Y}, {TABLE_WIDTH, TABLE_HEIGHT}, true, GUI::getTheme().panel,
            GUI::getTheme().panelOutline),
      back(gui.add<Button>(Vector2<float>{0, float(gui.getHeight() - 50)}, Vector2<float>{100, 40},
                           text("back"), true)),
      timeHeader(text("sprint.times.table.time")), dateHeader(text("sprint.times.table.date")),
      linesHeader(text("sprint.times.table.lines")), records(game.getGames().all()),
      title(text("results.sprint.times"), {0.0f, 5.0f}),
      emptyNotice(text("sprint.times.nogames"), {0.0f, 0.0f}, {0.75f, 0.75f}),
      info(String::empty(), {10.0f, 10.0f}, {0.8f, 0.8f}),
      position(String::empty(), {0.0f, 210.0f}, {0.65f, 0.65f}),
      replayTip(text("sprint.times.replay"), {0.0f, 155.0f}, {0.7f, 0.7f}),
      replayBroken(text("replay.broken"), {0.0f, 155.0f}, {0.7f, 0.7f}),
      notSaved(text("notsaved"), {0.0f, 130.0f}) {
    // Up and down scroll the table.
    gui.setFocusDirections(false);
    notSaved.scale(BOTTOM_AREA.x - 20.0f, 0.6f);
    notSaved.align(Text::CENTER_H, {0.0f, 0.0f}, BOTTOM_AREA, true);
    // records[selected] needs at least one record, so an empty list stops here with valueCount 0
    // and no marks. update() and draw() make the same test before they read a record.
    if (records.empty()) {
        emptyNotice.align(Text::SCREEN_CENTER, false);
        return;
    }
    title.align(Text::CENTER_H, {0.0f, 0.0f}, TOP_AREA, false);
    placeHeader(timeHeader, TIME_COLUMN);
    placeHeader(dateHeader, DATE_COLUMN);
    placeHeader(linesHeader, LINES_COLUMN);
    genValues();
    updateInfoText(records[selected]);
    updateSelectedText();
    updateReplays();
}

// A position in broken outranks the index: the replay may be listed and still have failed to load.
// The row must be below records.size().
SprintTimes::ReplayState SprintTimes::replayOf(uint32_t row) const {
    if (std::find(broken.begin(), broken.end(), row) != broken.end()) {
        return BROKEN_REPLAY;
    }
    return replayIndex.has(records[row]) ? REPLAY : NO_REPLAY;
}

void SprintTimes::updateReplays() {
    // Looked up for the rows shown only, when they are drawn.
    replayIndex = Replays::index();
    // One mark per table row, at the right end of its date cell, for the rows that have one.
    for (uint32_t r = 0; r < CELLS; ++r) {
        Text mark(String(REPLAY_MARK), {0.0f, 0.0f}, {0.6f, 0.6f});
        Vector2<float> const wh = mark.getWH();
        // The mark ends 6 short of the date column's right edge, at 141 + 156 - 6 = 291, and is
        // centred in the row's height. The r + 1 skips the header row.
        mark.setPos({DATE_COLUMN.x + DATE_COLUMN.width - wh.x - 6.0f,
                     TABLE_Y + (r + 1) * ROW_HEIGHT + (ROW_HEIGHT - wh.y) * 0.5f});
        // Marks are only ever appended, so this method is meant to run once, from the constructor.
        marks.push_back(std::move(mark));
    }
    // Both tips may share one place, because draw() shows at most one of them.
    for (Text* tip : {&replayTip, &replayBroken}) {
        tip->scale(float(BOTTOM_SCREEN.x), 0.7f);
        tip->align(Text::CENTER_H, {0.0f, 0.0f}, BOTTOM_AREA, true);
    }
}

// Opens the viewer on the selected record. If loading fails, the position is remembered, so
// replayOf() reports it as broken from then on: A no longer tries it and draw() shows the notice
// instead of the tip.
void SprintTimes::watchReplay() {
    Replay replay;
    String why;
    if (Replays::load(records[selected], replay, why) != Replay::Decoded::OK) {
        LOG(ERROR, "Cannot play %s: %s", Replays::pathOf(records[selected]).c_str(), why.c_str());
        broken.push_back(selected);
        return;
    }
    game.pushState(std::make_unique<ReplayView>(std::move(replay)), false, false);
}

// Must follow each change of firstRow, since the cells hold finished texts. With 2 records
// valueCount is 6, and the last three cells are not drawn. The rows read stay inside the list
// because update() never moves firstRow past the last full window.
void SprintTimes::genValues() {
    valueCount = std::min<size_t>(CELLS, records.size()) * 3;
    for (uint32_t r = 0; r < valueCount / 3; ++r) {
        SavedGame const& record = records[firstRow + r];
        float const y = TABLE_Y + (r + 1) * ROW_HEIGHT;
        char cellText[48];
        std::snprintf(cellText, sizeof cellText, "%.3fs", record.time);
        setCell(values[3 * r], cellText, 0.8f, TIME_COLUMN, y);
        formatDate(cellText, record.date, "%F");
        setCell(values[3 * r + 1], cellText, 0.7f, DATE_COLUMN, y);
        std::snprintf(cellText, sizeof cellText, "%u", unsigned(record.lines));
        setCell(values[3 * r + 2], cellText, 0.7f, LINES_COLUMN, y);
    }
}

void SprintTimes::updateInfoText(SavedGame const& record) {
    char date[60];
    formatDate(date, record.date, "%F %T");
    // The language file's format has to take lines, time, pps and date in this order. The date is
    // empty if it could not be converted.
    line.setFormatted(infoFormat.c_str(), int(record.lines), record.time, record.pps, date);
    info.copyText(line);
}

void SprintTimes::updateSelectedText() {
    // Positions count from 0 but are shown from 1: the first of 12 records reads 1/12. The new
    // text may differ in width, so it is centred again.
    line.setFormatted("%u/%u", unsigned(selected + 1), unsigned(records.size()));
    position.copyText(line);
    position.align(Text::CENTER_H, {0.0f, 0.0f}, TOP_AREA, false);
}

void SprintTimes::update(double dt) {
    gui.update(dt);
    u32 const down = hidKeysDown();
    // Tested before the check for an empty list, so that an empty table can still be left.
    if (back.pressed() || (down & KEY_B)) {
        Sound::get().play(Sound::BACK);
        game.popState(false, false);
        return;
    }
    if (records.empty()) {
        return;
    }
    // A does nothing on a record without a replay or with a broken one.
    if ((down & KEY_A) && replayOf(selected) == REPLAY) {
        watchReplay();
        return;
    }
    // At least 1 here, so n - 1 below cannot wrap round.
    auto const n = static_cast<uint32_t>(records.size());
    if (down & KEY_DOWN) {
        // Down on the last record wraps to the first and takes the window along: with 5 records,
        // selected goes from 4 to 0 and firstRow from 2 to 0.
        if (selected >= n - 1) {
            selected = 0;
            firstRow = 0;
            genValues();
        } else {
            ++selected;
            // The selection left the window of CELLS rows.
            if (selected - firstRow > CELLS - 1) {
                // One row is enough, as the selection moved by one: selected 3 with firstRow 0
                // gives 3 > 2, and the window then shows positions 1 to 3.
                ++firstRow;
                genValues();
            }
        }
    } else if (down & KEY_UP) {
        // Up on the first record wraps to the last, at the bottom of the last window: 5 records
        // give selected 4 and firstRow 2. With 2 records firstRow is 0, as the unsigned 2 - 3
        // would wrap round.
        if (selected == 0) {
            selected = n - 1;
            firstRow = n >= CELLS ? n - CELLS : 0;
            genValues();
        } else {
            --selected;
            if (selected < firstRow) {
                --firstRow;
                genValues();
            }
        }
    } else {
        // The selection did not move, so its texts still hold.
        return;
    }
    updateInfoText(records[selected]);
    updateSelectedText();
}

void SprintTimes::draw(bool bottom) const {
    Theme const& theme = game.getTheme();
    if (bottom) {
        clear(true);
        if (!records.empty()) {
            info.draw(1.0f);
            if (ReplayState const state = replayOf(selected); state != NO_REPLAY) {
                (state == REPLAY ? replayTip : replayBroken).draw(1.0f);
            }
        }
        // Asked on each draw, because a save can fail or succeed while this screen is open.
        if (game.getGames().unsaved()) {
            notSaved.draw(1.0f);
        }
        gui.draw();
        return;
    }
    clear(false);
    if (records.empty()) {
        emptyNotice.draw(1.0f);
        return;
    }
    title.draw(1.0f);
    table.draw();
    // Grid lines for all three rows, even with fewer records.
    for (uint32_t r = 1; r <= CELLS; ++r) {
        GUI::drawHLine({TABLE_X, TABLE_Y + r * ROW_HEIGHT}, TABLE_WIDTH, LINE_THICKNESS, theme.grid,
                       0.5f);
    }
    // The time column needs no line of its own, as it starts at the table's left edge.
    for (Column column : {DATE_COLUMN, LINES_COLUMN}) {
        GUI::drawVLine({column.x, TABLE_Y}, TABLE_HEIGHT, LINE_THICKNESS, theme.grid, 0.5f);
    }
    timeHeader.draw(1.0f);
    dateHeader.draw(1.0f);
    linesHeader.draw(1.0f);
    for (size_t i = 0; i < valueCount; ++i) {
        values[i].draw(1.0f);
    }
    // The second test keeps replayOf() inside the list when there are fewer records than marks.
    for (uint32_t r = 0; r < marks.size() && firstRow + r < records.size(); ++r) {
        if (replayOf(firstRow + r) == REPLAY) {
            marks[r].draw(1.0f);
        }
    }
    // The selection's row within the window, plus one for the header: selected 4 with firstRow 2
    // gives y = 40 + 3 * 40 = 160, the bottom row.
    GUI::drawOutline({TABLE_X, TABLE_Y + (selected - firstRow + 1) * ROW_HEIGHT},
                     {TABLE_WIDTH, ROW_HEIGHT - 2.0f}, LINE_THICKNESS, SELECTION_COLOUR, 1.0f);
    position.draw(1.0f);
}
