// Frames and render targets. The device's GPU library is not here: a frame is the lists of
// 2D drawing commands the layer collects per target and renders at its end.
#pragma once

#include <cstddef>

#include "platform/gfx.h"
#include "platform/types.h"

// A screen's render target. The frame buffer is stored as the device has it: rotated,
// so frameBuf.width is the screen's height (240) and linked swaps them back.
struct C3D_RenderTarget {
    struct {
        u16 width;
        u16 height;
    } frameBuf;
    bool linked;
    gfxScreen_t screen;
};

constexpr u8 C3D_FRAME_SYNCDRAW = 1 << 0;

// On the device these start and stop the GPU library with a command buffer of cmdBufSize
// bytes; here there is none to start: C3D_Init always succeeds, both keep the call order.
bool C3D_Init(size_t cmdBufSize);
void C3D_Fini();

// Begins a frame: every target's command list starts empty. False once the host has shut
// down. The flags are the device's (C3D_FRAME_SYNCDRAW waits there for the GPU to finish
// the previous frame); here every frame is done at its end, so nothing waits on them.
bool C3D_FrameBegin(u8 flags);
// Selects the target that following 2D drawing goes to.
bool C3D_FrameDrawOn(C3D_RenderTarget* target);
// Ends the frame: each target's command list is ordered by depth and rendered, the
// window is presented and paced to 60 Hz (headless: no waiting; the virtual clock
// advances by one frame).
void C3D_FrameEnd(u8 flags);

void C3D_RenderTargetDelete(C3D_RenderTarget* target);
