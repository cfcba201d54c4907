#pragma once
// The start of the video with its log and configuration in a fresh folder; the
// blitter it leaves behind goes again after each test.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "media/blitter.h"
#include "platform/xmlconfig.h"
#include "shell/config.h"
#include "testimages.h"

namespace zf::testimg {

class StartFixture : public ::testing::Test {
protected:
    void Start(int32_t w, int32_t h) {
        ResX = w;
        ResY = h;
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
        ConfigDir = dir.str();
        StartLog();
        Config = std::make_unique<TXMLConfig>();
    }
    void TearDown() override {
        if (Blitter) Blitter->FreeGraphic(Screen);
        Screen = nullptr;
        FreeCurrentBlitter();
        SDL_Quit();
        Config.reset();
        LogFile.clear();
    }
    std::string LogText() { return ReadText(LogFile); }
    TempDir dir;
};

}  // namespace zf::testimg
