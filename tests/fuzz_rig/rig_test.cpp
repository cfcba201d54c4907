// What the fuzz targets share must hold while libFuzzer's timer interrupts
// them, and whichever way libFuzzer leaves (after a crash or an interrupt it
// leaves with _Exit).
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <signal.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "../../fuzz/fuzz_input.h"
#include "../../fuzz/peer_socket.h"

namespace {

using zf::fuzz::PeerSocket;

TEST(FuzzRig, AConnectThatASignalInterruptsGoesOn) {
    // A listener whose backlog one waiting connection fills: the next
    // handshake is dropped and tried again a second later, once a helper
    // has taken the first; meanwhile a timer interrupts every 20 ms.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(fd, 0), 0);
    ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n), 0);
    const uint16_t port = ntohs(a.sin_port);
    PeerSocket first, second;
    ASSERT_TRUE(first.Connect(port));

    // The helper never takes the signal: it goes to the connecting thread.
    sigset_t alarm, old;
    sigemptyset(&alarm);
    sigaddset(&alarm, SIGALRM);
    pthread_sigmask(SIG_BLOCK, &alarm, &old);
    std::thread taker([fd] {
        usleep(100000);
        const int taken = ::accept(fd, nullptr, nullptr);
        if (taken >= 0) ::close(taken);
    });
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    struct sigaction tick {}, before {};
    tick.sa_handler = [](int) {};
    sigemptyset(&tick.sa_mask);
    tick.sa_flags = 0;  // no SA_RESTART: a blocking call ends with EINTR
    sigaction(SIGALRM, &tick, &before);
    const itimerval every{{0, 20000}, {0, 20000}};
    setitimer(ITIMER_REAL, &every, nullptr);

    const bool connected = second.Connect(port);
    const int why = errno;

    const itimerval off{};
    setitimer(ITIMER_REAL, &off, nullptr);
    sigaction(SIGALRM, &before, nullptr);
    taker.join();
    ::close(fd);
    EXPECT_TRUE(connected) << std::strerror(why);
}

TEST(FuzzRig, AHeadlessRunLeavesNoFolderWhenItEndsWithUnderscoreExit) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const std::string dir = zf::fuzz::SetUpHeadless();
        const ssize_t ignored = write(fds[1], dir.data(), dir.size());
        (void)ignored;
        _exit(0);  // as libFuzzer leaves after a crash, a time-out or an interrupt
    }
    close(fds[1]);
    char buffer[512];
    const ssize_t got = read(fds[0], buffer, sizeof buffer);
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_GT(got, 0);
    const std::filesystem::path folder = std::filesystem::path(std::string(buffer, static_cast<size_t>(got))).parent_path().parent_path();
    ASSERT_NE(folder.filename().string().find("zf-fuzz-"), std::string::npos) << folder;
    for (int i = 0; i < 300 && std::filesystem::exists(folder); ++i) usleep(10000);
    EXPECT_FALSE(std::filesystem::exists(folder)) << folder;
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

}  // namespace
