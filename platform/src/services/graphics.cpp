// Screens, GPU frames and render targets.
#include "core/device.h"
#include "platform/c2d.h"
#include "platform/c3d.h"
#include "platform/gfx.h"

using platform::Device;

// The window or headless canvas exists from host start-up; these keep the call order.
void gfxInitDefault() {}
void gfxExit() {}

bool C3D_Init(size_t) {
    return true;
}
void C3D_Fini() {}

// False tells the caller to skip the frame: once the device has stopped, no drawing state is
// touched.
bool C3D_FrameBegin(u8) {
    Device& device = Device::get();
    if (device.stopped()) {
        return false;
    }
    device.draw.beginFrame();
    return true;
}

bool C3D_FrameDrawOn(C3D_RenderTarget* target) {
    Device& device = Device::get();
    if (device.stopped() || target == nullptr) {
        return false;
    }
    device.draw.drawOn(target);
    return true;
}

void C3D_FrameEnd(u8) {
    Device& device = Device::get();
    // An end without an open frame is ignored, so a caller whose begin returned false may still
    // call this.
    if (device.stopped() || !device.draw.inFrame()) {
        return;
    }
    device.endFrame();
}

void C3D_RenderTargetDelete(C3D_RenderTarget* target) {
    if (target == nullptr) {
        return;
    }
    // The drawing state must let go of the target while the pointer is still valid; deleting first
    // would leave it holding freed memory.
    Device::get().draw.forget(target);
    delete target;
}

bool C2D_Init(size_t maxObjects) {
    Device::get().draw.setMaxObjects(maxObjects);
    return true;
}
void C2D_Fini() {}
void C2D_Prepare() {}
void C2D_Flush() {}
void C2D_SceneSize(u32, u32, bool) {}

// The caller owns the new target and gives it back through C3D_RenderTargetDelete.
C3D_RenderTarget* C2D_CreateScreenTarget(gfxScreen_t screen, gfx3dSide_t) {
    auto* target = new C3D_RenderTarget{};
    target->screen = screen;
    // Width is the screen's short side and height its long one: GFX_BOTTOM gives 240 by 320, any
    // other value 240 by 400.
    target->frameBuf.width = 240;
    target->frameBuf.height = screen == GFX_BOTTOM ? 320 : 400;
    target->linked = true;
    return target;
}

void C2D_TargetClear(C3D_RenderTarget* target, u32 color) {
    Device& device = Device::get();
    if (!device.stopped()) {
        device.draw.clear(target, color);
    }
}

// Only the first colour is used, so a rectangle given four different ones comes out flat.
bool C2D_DrawRectangle(float x, float y, float z, float w, float h, u32 clr0, u32, u32, u32) {
    Device& device = Device::get();
    return !device.stopped() && device.draw.rect(x, y, z, w, h, clr0);
}
