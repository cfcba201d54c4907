#pragma once
// Small helpers for tests that work on real files.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace zf::test {

// A fresh folder under the system's temporary folder, removed at the end.
class TempDir {
public:
    TempDir() {
        std::string tmpl = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                           "/zftest.XXXXXX";
        char* made = mkdtemp(tmpl.data());
        path_ = made ? std::string(made) + "/" : std::string();
    }
    ~TempDir() {
        if (!path_.empty()) std::system(("rm -rf '" + path_ + "'").c_str());
    }
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + name; }

private:
    std::string path_;
};

inline void WriteFile(const std::string& name, const std::string& text) {
    std::ofstream(name, std::ios::binary) << text;
}

inline std::string ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// While alive, no file of this process may grow beyond Limit bytes: writes
// past it fail (EFBIG) instead of raising SIGXFSZ. Works for root as well.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit) {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit r = old_;
        r.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &r);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

// A child process of the test: whatever way the test ends (a failed
// assertion, an exception, a time-out that kills the test), the child goes
// with it. Start it with Fork().
class ChildProcess {
public:
    ChildProcess() = default;
    explicit ChildProcess(pid_t pid) : pid_(pid) {}
    ~ChildProcess() { Kill(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // fork(), with the child killed when the test process dies (also when it
    // died before the child could ask for that).
    static pid_t Fork() {
        const pid_t parent = getpid();
        const pid_t pid = fork();
        if (pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent) _exit(125);
        }
        return pid;
    }

    pid_t pid() const { return pid_; }
    bool running() const { return pid_ > 0; }
    void reset(pid_t pid) {
        Kill();
        pid_ = pid;
    }
    // Waits up to Seconds for the child to end; true with its wait status,
    // false when it is still running.
    bool Wait(double seconds, int& status) {
        if (pid_ <= 0) return false;
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        do {
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (std::chrono::steady_clock::now() < end);
        return false;
    }
    void Kill() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
};

// An Xvfb (1280 x 1024, 24 bits) on a display number it picks itself, ready
// when the constructor returns and stopped with the object (or with the test
// process). display() is empty when the server could not start.
class XServer {
public:
    XServer() {
        // Servers of parallel tests start at the same moment: one that does
        // not come up is replaced by a new one.
        for (int attempt = 0; attempt < 5 && display_.empty(); ++attempt) Start();
    }
    ~XServer() { Stop(); }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    const std::string& display() const { return display_; }

private:
    void Start() {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = ChildProcess::Fork();
        if (pid_ < 0) {
            close(fds[0]);
            close(fds[1]);
            return;
        }
        if (pid_ == 0) {
            close(fds[0]);
            if (!freopen("/dev/null", "w", stderr)) _exit(126);
            const std::string fd = std::to_string(fds[1]);
            // -noreset: a screenshot or xdotool that disconnects must not
            // reset the server under the game
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
                   "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // The server writes the number and then a line end, in two writes;
        // closing the pipe before the line end has come kills the server.
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) pid_ = -1;  // it gave up
        if (number.empty() || pid_ < 0) {
            Stop();
            return;
        }
        display_ = ":" + number;
    }
    void Stop() {
        if (pid_ > 0) {
            // asked first, so that it removes its lock file and socket
            kill(pid_, SIGTERM);
            ChildProcess server(pid_);
            int status = 0;
            server.Wait(10, status);  // else killed as it goes
        }
        pid_ = -1;
        display_.clear();
    }

    pid_t pid_ = -1;
    std::string display_;
};

}  // namespace zf::test
