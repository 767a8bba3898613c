// The backend-neutral drawing core: per-screen command lists for the frame being built.
#pragma once

#include <vector>

#include "core/command.h"
#include "platform/c2d.h"
#include "platform/c3d.h"

namespace platform {

class DrawCore {
public:
    void setMaxObjects(size_t n) { maxObjects = n; }
    void beginFrame();
    bool inFrame() const { return building; }
    void drawOn(C3D_RenderTarget* target) { current = target; }
    // Inside a frame: a clear of this frame; outside: the first command of the next one.
    void clear(C3D_RenderTarget* target, u32 color);
    bool rect(float x, float y, float z, float w, float h, u32 color);
    bool image(C2D_Image const& img, C2D_DrawParams const& params, C2D_ImageTint const* tint);
    bool text(C2D_Text const& text, u32 flags, float x, float y, float z, float sx, float sy,
              u32 color);
    // Ends the frame: both lists, each stably sorted by depth with the clears first.
    // Valid until the next frame ends (storage is reused, so a steady frame allocates
    // nothing).
    Frame const& endFrame();
    // The most recently ended frame.
    Frame const& last() const { return done; }
    // A deleted target's pending clears and selection are dropped.
    void forget(C3D_RenderTarget* target);

private:
    TargetList* selected();
    bool take(size_t objects);
    void sortList(TargetList& list, std::vector<std::pair<float, u32>>& order);

    bool building = false;
    C3D_RenderTarget* current = nullptr;
    std::vector<std::pair<C3D_RenderTarget*, u32>> pendingClears;
    Frame frame; // being built
    Frame done;  // the last one ended
    // Each screen's last sort order (depth, position), kept across frames.
    std::vector<std::pair<float, u32>> topOrder, bottomOrder;
    std::vector<Command> sorted;
    size_t maxObjects = 4096;
    size_t used = 0;
};

} // namespace platform
