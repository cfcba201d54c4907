#pragma once
// The shell and media of the program, started once per test process on the
// dummy drivers with a configuration folder of its own, removed at the end.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "tools/playgame/playrig.h"

namespace zf::testrig {

class RigEnvironment : public ::testing::Environment {
public:
    // dirTemplate: the configuration folder for mkdtemp, ending in XXXXXX.
    explicit RigEnvironment(std::string dirTemplate) : dir_(std::move(dirTemplate)) {}
    void SetUp() override {
        // Headless whatever the test runner passes on.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        ASSERT_NE(mkdtemp(dir_.data()), nullptr);
        playrig::TRigOptions o;
        o.GameDir = ZF_GAME_DIR;
        o.ConfigDir = dir_;
        ASSERT_TRUE(playrig::StartRig(o));
    }
    void TearDown() override { playrig::StopTempRig(dir_); }

private:
    std::string dir_;
};

}  // namespace zf::testrig
