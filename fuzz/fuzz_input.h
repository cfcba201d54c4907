#pragma once
// What the fuzz targets share: a reader that turns the fuzzer's bytes into
// choices, numbers and texts, and the set-up of a headless run (SDL's dummy
// drivers, a private configuration folder).
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace zf::fuzz {

// Takes values off the front of the input; past its end every read gives 0 or
// an empty text, so a target never reads beyond the bytes it was given.
class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool Empty() const { return pos_ >= size_; }
    size_t Left() const { return size_ - pos_; }

    uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    // A number in 0..n-1 (0 when n is 0).
    uint32_t Below(uint32_t n) {
        if (n == 0) return 0;
        uint32_t v = Byte();
        if (n > 256) v = (v << 8) | Byte();
        return v % n;
    }
    int32_t Int32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = (v << 8) | Byte();
        return static_cast<int32_t>(v);
    }
    // A text of up to MaxLength bytes, its length taken from the input.
    std::string Text(size_t maxLength = 64) {
        size_t n = Below(static_cast<uint32_t>(maxLength + 1));
        if (n > Left()) n = Left();
        std::string s(reinterpret_cast<const char*>(data_ + pos_), n);
        pos_ += n;
        return s;
    }
    // The bytes up to the next Separator (taken off too), or all that is left.
    std::string Until(char separator) {
        std::string s;
        while (pos_ < size_ && data_[pos_] != static_cast<uint8_t>(separator))
            s.push_back(static_cast<char>(data_[pos_++]));
        if (pos_ < size_) ++pos_;
        return s;
    }
    std::string Rest() {
        std::string s(reinterpret_cast<const char*>(data_ + pos_), Left());
        pos_ = size_;
        return s;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

// A failed check of a target: reported like a crash, so libFuzzer keeps the input.
[[noreturn]] inline void Fail(const char* what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

// The folder is removed once this process has ended, however it ends: libFuzzer
// leaves with _Exit after a crash, a time-out or an interrupt, which skips
// every atexit handler. A small shell of its own session waits on a pipe that
// only this process holds open; the pipe closes when the process is gone.
inline void RemoveWhenGone(const std::string& folder) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) Fail("cannot make the clean-up pipe");
    const char* argv[] = {"sh", "-c", "read _; rm -rf -- \"$0\"", folder.c_str(), nullptr};
    const pid_t child = fork();
    if (child < 0) Fail("cannot start the clean-up");
    if (child == 0) {
        // Only what is safe between fork and exec in a process with threads.
        setsid();  // an interrupt from the terminal does not reach it
        const int none = open("/dev/null", O_RDWR);
        if (dup2(fds[0], 0) < 0 || none < 0 || dup2(none, 1) < 0 || dup2(none, 2) < 0) _exit(1);
        execv("/bin/sh", const_cast<char* const*>(argv));
        _exit(1);
    }
    close(fds[0]);  // the write end stays open here, closed on exec in children
}

// SDL's dummy drivers and a fresh configuration folder of this run, so a
// target never opens a window, plays a sound or touches the user's files.
// Returns the configuration folder (ending in "/").
inline std::string SetUpHeadless() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // Memory-backed when there is /dev/shm: the store writes flush to disk.
    char tmpl[] = "/dev/shm/zf-fuzz-XXXXXX";
    if (!std::filesystem::is_directory("/dev/shm")) std::snprintf(tmpl, sizeof tmpl, "/tmp/zf-fuzz-XXXXXX");
    const char* dir = mkdtemp(tmpl);
    if (!dir) Fail("cannot make a temporary folder");
    static std::string made;
    made = dir;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(made, ignored);
    });
    RemoveWhenGone(made);
    setenv("HOME", dir, 1);
    setenv("XDG_CONFIG_HOME", dir, 1);
    return std::string(dir) + "/zorbinfray/";
}

}  // namespace zf::fuzz
