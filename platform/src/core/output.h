// OutputFile: how the host writes its files (preferences, recorded input, screenshots, draw
// and sound logs): into a temporary of its own beside the file, renamed over it once complete.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

class OutputFile {
public:
    OutputFile() = default;
    // An output not committed is removed, and the file is as it was.
    ~OutputFile();
    OutputFile(OutputFile const&) = delete;
    OutputFile& operator=(OutputFile const&) = delete;

    // Creates the temporary "<path>.<pid>.tmp" (another number after it when that is taken):
    // new, a regular file, never through a symlink, so that nothing under either name can make
    // it block or write elsewhere. False, with the reason in error(), when it cannot. A live
    // output (a log read while it grows, kept up to the last line by a crash) is renamed over
    // the file at once instead of at commit.
    bool open(std::string const& path, bool live = false);
    bool isOpen() const { return fd >= 0; }
    // Appends the bytes; false (and every later write and commit false) when the system did not
    // take them all.
    bool write(char const* data, size_t size);
    bool write(std::string const& text) { return write(text.data(), text.size()); }
    // Flushes the temporary to the storage and renames it over the file (a FIFO or a symlink
    // there is replaced, not opened). False, with the temporary removed, when a step failed.
    bool commit();

    // The system's reason for the first failure.
    std::string const& error() const { return reason; }

    // The whole file at once: open, write, commit.
    static bool writeWhole(std::string const& path, char const* data, size_t size,
                           std::string& error);

private:
    void fail();

    std::string target;
    std::string temporary;
    std::string reason;
    int fd = -1;
    bool renamed = false;
    bool failed = false;
};

} // namespace platform
