// The sound channels: each call goes to the device's mixer; starting and stopping the
// service goes to the backend, which owns the output device.
#include "platform/ndsp.h"

#include "core/device.h"

using platform::Device;

Result ndspInit() {
    Device& d = Device::get();
    if (d.stopped()) {
        return NDSP_RESULT_NO_OUTPUT;
    }
    d.backend().closeAudio();
    d.audio.resetAll();
    const platform::AudioOutput out = d.backend().openAudio(d.audio);
    d.audioLive = out != platform::AudioOutput::None;
    return out == platform::AudioOutput::Heard ? 0 : NDSP_RESULT_NO_OUTPUT;
}

void ndspExit() {
    Device& d = Device::get();
    d.backend().closeAudio();
    d.audioLive = false;
    d.audio.resetAll();
}

void ndspChnReset(int id) {
    Device::get().audio.reset(id);
}

void ndspChnSetFormat(int id, u16 format) {
    Device::get().audio.setFormat(id, format);
}

void ndspChnSetRate(int id, float rate) {
    Device::get().audio.setRate(id, rate);
}

void ndspChnWaveBufAdd(int id, ndspWaveBuf* buf) {
    Device& d = Device::get();
    if (buf == nullptr || id < 0 || id >= NDSP_CHANNEL_COUNT) {
        return;
    }
    if (d.audio.add(id, buf)) {
        d.soundStarted(id, buf->name != nullptr ? buf->name : "");
    }
}

void ndspChnWaveBufClear(int id) {
    Device::get().audio.clear(id);
}
