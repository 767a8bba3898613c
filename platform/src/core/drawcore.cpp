// Recording draw calls into per-screen lists and ordering them at the frame's end.
#include "core/drawcore.h"

#include <algorithm>
#include <limits>

#include "core/textbuf.h"

namespace platform {

namespace {

// Anything but the bottom screen goes to the top list. The target is dereferenced, so callers rule
// out null first.
TargetList& listFor(Frame& frame, C3D_RenderTarget const* target) {
    return target->screen == GFX_BOTTOM ? frame.bottom : frame.top;
}

Command clearCommand(u32 color) {
    Command c;
    c.kind = CommandKind::Clear;
    c.color = color;
    return c;
}

// Clears come first, whatever their depth.
float sortKey(Command const& c) {
    // All clears share one key, so several clears of a screen compare equal and keep their call
    // order.
    return c.kind == CommandKind::Clear ? -std::numeric_limits<float>::infinity() : c.depth;
}

} // namespace

// Lists mostly arrive in depth order: then nothing moves. Otherwise a sort of
// (depth, position) pairs, whose ties keep call order, and one pass of moves. A
// screen mostly draws the same depths in the same order frame after frame: then
// the last sort's order holds again and is reused.
void DrawCore::sortList(TargetList& list, std::vector<std::pair<float, u32>>& order) {
    std::vector<Command>& commands = list.commands;
    bool const inOrder =
        std::is_sorted(commands.begin(), commands.end(),
                       [](Command const& a, Command const& b) { return sortKey(a) < sortKey(b); });
    if (inOrder) {
        return;
    }
    // The saved order holds again only if each command still has the depth recorded for its
    // position. The size is compared first, which also keeps entry.second within the list.
    bool const sameDepths = order.size() == commands.size() &&
                            std::all_of(order.begin(), order.end(), [&](auto const& entry) {
                                return sortKey(commands[entry.second]) == entry.first;
                            });
    if (!sameDepths) {
        order.clear();
        for (size_t i = 0; i < commands.size(); ++i) {
            order.emplace_back(sortKey(commands[i]), u32(i));
        }
        // Pairs compare by depth, then by position, so a plain sort is stable here: depths 0.5,
        // 0.2, 0.5 become (0.2, 1), (0.5, 0), (0.5, 2).
        std::sort(order.begin(), order.end());
    }
    sorted.clear();
    for (auto const& [key, index] : order) {
        sorted.push_back(std::move(commands[index]));
    }
    // The moved-from commands stay in the scratch list until the next sort clears it, which keeps
    // its storage for reuse.
    commands.swap(sorted);
}

void DrawCore::beginFrame() {
    // A second call inside a frame must not wipe what has already been recorded.
    if (building) {
        return;
    }
    building = true;
    used = 0;
    // After the swap in endFrame these lists still hold an older frame, so they are emptied here,
    // before the pending clears go in.
    for (TargetList* list : {&frame.top, &frame.bottom}) {
        list->commands.clear();
        list->glyphs.clear();
        list->reserveTypical();
    }
    for (auto const& [target, color] : pendingClears) {
        listFor(frame, target).commands.push_back(clearCommand(color));
    }
    pendingClears.clear();
}

void DrawCore::clear(C3D_RenderTarget* target, u32 color) {
    if (target == nullptr) {
        return;
    }
    if (building) {
        listFor(frame, target).commands.push_back(clearCommand(color));
    } else {
        pendingClears.emplace_back(target, color);
    }
}

TargetList* DrawCore::selected() {
    if (!building || current == nullptr) {
        return nullptr;
    }
    return &listFor(frame, current);
}

// One budget covers both screens. A refused request uses up nothing: at 4090 of 4096, a text of 10
// glyphs fails but one of 6 still fits.
bool DrawCore::take(size_t objects) {
    if (used + objects > maxObjects) {
        return false;
    }
    used += objects;
    return true;
}

bool DrawCore::rect(float x, float y, float z, float w, float h, u32 color) {
    TargetList* list = selected();
    if (list == nullptr || !take(1)) {
        return false;
    }
    list->commands.push_back(rectCommand(x, y, w, h, z, color));
    return true;
}

bool DrawCore::image(C2D_Image const& img, C2D_DrawParams const& params,
                     C2D_ImageTint const* tint) {
    TargetList* list = selected();
    SheetData const* data = img.sheet != nullptr ? sheetData(img.sheet) : nullptr;
    // The budget is asked last, so a call refused for another reason costs nothing.
    if (list == nullptr || data == nullptr || img.index >= data->images.size() || !take(1)) {
        return false;
    }
    // Built in place: a block is drawn hundreds of times a frame.
    Command& c = list->commands.emplace_back();
    c.kind = CommandKind::Image;
    // The centre is an offset inside the image: position 100 with centre 8 records x as 92.
    c.x = params.pos.x - params.center.x;
    c.y = params.pos.y - params.center.y;
    c.w = params.pos.w;
    c.h = params.pos.h;
    c.depth = params.depth;
    c.sheet = sheetShared(img.sheet);
    c.index = img.index;
    if (tint != nullptr) {
        // Only the first corner's tint is kept, and it stands for the whole image.
        c.tinted = true;
        c.tintColor = tint->corners[0].color;
        c.tintBlend = tint->corners[0].blend;
    }
    return true;
}

bool DrawCore::text(C2D_Text const& text, u32 flags, float x, float y, float z, float sx, float sy,
                    u32 color) {
    TargetList* list = selected();
    if (list == nullptr || text.buf == nullptr) {
        return false;
    }
    std::vector<GlyphRef> const& entries = textEntries(text.buf);
    // Both ends are clamped to the buffer's present size: with 5 entries, a range 3 to 8 becomes 3
    // to 5, and 7 to 8 becomes empty.
    size_t end = std::min(text.end, entries.size());
    size_t begin = std::min(text.begin, end);
    size_t glyphs = 0;
    for (size_t i = begin; i < end; ++i) {
        // Line breaks are copied but cost nothing: "AB\nC" takes 3 objects and records 4 entries.
        glyphs += entries[i].cp != '\n';
    }
    // A text is recorded whole or not at all.
    if (!take(glyphs)) {
        return false;
    }
    Command c;
    c.kind = CommandKind::Text;
    c.x = x;
    c.y = y;
    c.depth = z;
    c.sx = sx;
    c.sy = sy;
    c.flags = flags;
    // Without the colour flag the text is opaque black, whatever colour was passed.
    c.color = (flags & C2D_WithColor) != 0 ? color : 0xFF000000u;
    // The range is an offset into the list's own copy of the glyphs, taken before they are
    // appended, so it survives growth of the vector and later changes to the text buffer.
    c.glyphBegin = u32(list->glyphs.size());
    c.glyphCount = u32(end - begin);
    list->glyphs.insert(list->glyphs.end(), entries.begin() + long(begin),
                        entries.begin() + long(end));
    list->commands.push_back(std::move(c));
    return true;
}

Frame const& DrawCore::endFrame() {
    building = false;
    // The selection ends with the frame, so drawing in the next one needs a new drawOn.
    current = nullptr;
    sortList(frame.top, topOrder);
    sortList(frame.bottom, bottomOrder);
    // Swapping hands the finished lists to last() without copying and gives the older storage to
    // the next frame.
    std::swap(frame, done);
    return done;
}

// Pending clears hold raw pointers that beginFrame dereferences, so a target must be forgotten
// before it is freed. Commands already recorded do not refer to it and stay.
void DrawCore::forget(C3D_RenderTarget* target) {
    std::erase_if(pendingClears, [&](auto const& p) { return p.first == target; });
    if (current == target) {
        current = nullptr;
    }
}

} // namespace platform
