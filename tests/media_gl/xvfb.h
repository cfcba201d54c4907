#pragma once
// Every OpenGL test process starts its own X server (Xvfb on a display it
// picks itself) and never uses an existing DISPLAY.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include <cstdlib>
#include <string>

namespace zf::testgl {

class XvfbEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // Several test processes start servers at the same time: a server that
        // does not answer is replaced by a new one.
        for (int attempt = 0; attempt < 5; ++attempt) {
            const std::string display = Start();
            if (!display.empty() && Answers(display)) {
                setenv("DISPLAY", (":" + display).c_str(), 1);
                unsetenv("SDL_VIDEODRIVER");  // a real X window, not the dummy driver
                setenv("SDL_AUDIODRIVER", "dummy", 1);
                return;
            }
            Stop();
        }
        FAIL() << "no X server could be started";
    }
    void TearDown() override { Stop(); }

private:
    std::string Start() {
        int fds[2];
        if (pipe(fds) != 0) return "";
        pid_ = fork();
        if (pid_ < 0) return "";
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);  // never outlive the test
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset",
                   "+extension", "GLX", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        return number;
    }
    // True once the server accepts a connection on its socket.
    bool Answers(const std::string& display) {
        for (int i = 0; i < 100; ++i) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return false;
            }
            const int s = socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            std::snprintf(addr.sun_path, sizeof addr.sun_path, "/tmp/.X11-unix/X%s", display.c_str());
            const bool ok = connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
            close(s);
            if (ok) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    void Stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
        pid_ = -1;
    }
    pid_t pid_ = -1;
};

}  // namespace zf::testgl
