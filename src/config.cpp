// Config: the persisted settings. Placeholder until the settings file is read and written.
#include "config.h"

#include "platform/fs.h"

Config::Config() {
    romfsMount(nullptr);
}

Config::~Config() {
    romfsUnmount(nullptr);
}

void Config::save() {}
