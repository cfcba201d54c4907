// Runs zf_playgame as a process on the dummy drivers: its usage, and the
// trace of world steps it writes with --steps and --trace.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../platform/testutil.h"

namespace zf {
namespace {

using test::ReadFile;
using test::TempDir;

struct Result {
    int exitCode = -1;  // -1: killed, or did not end in time
    std::string out, err;
};

// Runs the tool with args, a configuration folder and HOME of its own in home.
Result RunTool(const TempDir& home, const std::vector<std::string>& args) {
    const std::string outFile = home / "stdout.txt", errFile = home / "stderr.txt";
    test::ChildProcess child;
    const pid_t pid = test::ChildProcess::Fork();
    if (pid == 0) {
        setenv("HOME", home.path().c_str(), 1);
        setenv("TMPDIR", home.path().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (!freopen(outFile.c_str(), "w", stdout) || !freopen(errFile.c_str(), "w", stderr)) _exit(126);
        std::vector<char*> argv{const_cast<char*>(ZF_PLAYGAME)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(ZF_PLAYGAME, argv.data());
        _exit(127);
    }
    child.reset(pid);
    Result r;
    int status = 0;
    // Generous: the whole suite runs in parallel on a loaded machine.
    if (child.Wait(120, status) && WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
    r.out = ReadFile(outFile);
    r.err = ReadFile(errFile);
    return r;
}

TEST(PlayGame, HelpIsAnAnswerAndAWrongOptionAnError) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        bool usageOnStdout;
    };
    const Case cases[] = {
        {{"--help"}, 0, true},
        {{"-h"}, 0, true},
        {{"--bogus"}, 2, false},
        {{"--steps", "ten"}, 2, false},
        {{"--trace", "t.txt"}, 2, false},  // a trace needs steps
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        TempDir home;
        const Result r = RunTool(home, c.args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        const std::string& usage = c.usageOnStdout ? r.out : r.err;
        const std::string& other = c.usageOnStdout ? r.err : r.out;
        EXPECT_EQ(usage.rfind("usage: zf_playgame", 0), 0u) << usage;
        EXPECT_NE(usage.find("--trace FILE"), std::string::npos);
        EXPECT_EQ(other, "");
    }
}

struct TraceLine {
    long step, player, x, y, onField, walking;
};

// The lines of a trace; a line that is not six integers fails the test.
std::vector<TraceLine> ParseTrace(const std::string& text) {
    std::vector<TraceLine> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        TraceLine t{};
        std::string rest;
        const bool six = static_cast<bool>(fields >> t.step >> t.player >> t.x >> t.y >> t.onField >> t.walking);
        EXPECT_TRUE(six && !(fields >> rest)) << "not STEP PLAYER X Y ONFIELD WALKING: " << line;
        lines.push_back(t);
    }
    return lines;
}

TEST(PlayGame, StepsWriteATraceThatTheSeedDecides) {
    constexpr long kSteps = 40;
    constexpr long kPlayers = 5;
    TempDir home;
    const auto runWithSeed = [&](const std::string& seed, const std::string& name) {
        const Result r = RunTool(home, {"--level", "1", "--people", "0", "--computers", "5", "--seed", seed,
                                    "--config-dir", home / "config", "--steps", std::to_string(kSteps),
                                    "--trace", home / name});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return ReadFile(home / name);
    };
    const std::string first = runWithSeed("4242", "first.txt");
    const std::vector<TraceLine> lines = ParseTrace(first);
    ASSERT_EQ(lines.size(), static_cast<size_t>(kSteps * kPlayers));
    std::set<std::pair<long, long>> places;
    for (size_t i = 0; i < lines.size(); ++i) {
        const TraceLine& t = lines[i];
        EXPECT_EQ(t.step, static_cast<long>(i) / kPlayers + 1) << "line " << i;
        EXPECT_EQ(t.player, static_cast<long>(i) % kPlayers) << "line " << i;
        EXPECT_TRUE(t.onField == 0 || t.onField == 1) << "line " << i;
        EXPECT_TRUE(t.walking == 0 || t.walking == 1) << "line " << i;
        EXPECT_TRUE(t.x >= 0 && t.x < 1024 && t.y >= 0 && t.y < 768) << "line " << i;
        places.insert({t.x, t.y});
    }
    // The computer players walk about: far more places than players.
    EXPECT_GT(places.size(), static_cast<size_t>(4 * kPlayers));
    EXPECT_EQ(runWithSeed("4242", "again.txt"), first) << "the same seed gave another trace";
    EXPECT_NE(runWithSeed("77", "other.txt"), first) << "another seed gave the same trace";
}

}  // namespace
}  // namespace zf
