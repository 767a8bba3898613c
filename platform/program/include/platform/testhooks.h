// Hooks into the device layer for in-process tests and benchmarks: a headless set-up of
// their own, the next scan's input, what the last frame drew, the window's pointer. Only
// tests and benchmarks include this.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/c2d.h"
#include "platform/types.h"

namespace host {

// ---- hooks for in-process tests (headless only) ----

// Headless set-up with the given folders and no script; virtual clock at 0, osGetTime
// at clockMs, local time in UTC; aptMainLoop stays true. May be called again to start over.
void initForTest(std::string const& sdmc, std::string const& romfs, u64 clockMs = 0);
// As initForTest, but each frame's lists are drawn onto the canvas at its end, repainting
// what changed, as the window does, and keeping no log of the sounds started (for benchmarks
// of whole frames).
void initForBenchmark(std::string const& sdmc, std::string const& romfs);
// What hidScanInput latches from the next scan on (until the next call): held buttons
// and an optional touch (KEY_TOUCH is added while touched).
void setNextScan(u32 held, bool touched = false, u16 x = 0, u16 y = 0);
// Queues an answer for a software keyboard (answers are used in order); `cancel` closes
// it without text. With none queued the keyboard is cancelled.
void pushKeyboardAnswer(std::string const& text, bool cancel = false);

// PNG of both screens (400x480, as --screenshot writes it) as they stand after the most
// recently ended frame. False when it cannot be written.
bool writeScreenshot(std::string const& path);

// The draw log lines of the most recently ended frame, in render order.
std::vector<std::string> lastFrameLog();
// Frames ended so far.
long framesEnded();
// The sound log's lines so far ("<frame> <channel> <name>"), in-process runs.
std::vector<std::string> soundsStarted();

// Reads of this device path (devReadFile) wait until releaseFileReads(), like storage
// that stalls.
void holdFileReads(std::string const& devicePath);
void releaseFileReads();

// ---- hooks for in-process tests of the window ----

// Called on the game's thread at the start of every input scan (before the scan reads
// any input) with the scan's number from 1, and at each poll of the window's keypad
// (with the number of the scan before it); an empty function removes it.
void setScanHook(std::function<void(long scan)> hook);
// Asks the run to end, as closing the window does.
void requestQuit();
// The keyboard and controller players' pointer: its bottom-screen position; true while
// it shows.
bool pointerAt(u16& x, u16& y);

// ---- the layer's font and text buffers, for tests of what the game draws ----

// Whether the system font can draw the code point (a font glyph or a button icon).
bool fontHasGlyph(u32 codepoint);
// Glyphs parsed into the buffer so far.
size_t glyphsIn(C2D_TextBuf buf);

} // namespace host
