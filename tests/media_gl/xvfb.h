#pragma once
// Every OpenGL test process starts its own X server (Xvfb on a display it
// picks itself) and never uses an existing DISPLAY.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "../platform/testutil.h"

namespace zf::testgl {

class XvfbEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // One server per test process, however many files register this.
        std::unique_ptr<test::XServer>& server = Server();
        if (!server) server = std::make_unique<test::XServer>();
        if (server->display().empty()) FAIL() << "no X server could be started";
        setenv("DISPLAY", server->display().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);  // a real X window, never the dummy or a terminal driver
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    void TearDown() override { Server().reset(); }

private:
    static std::unique_ptr<test::XServer>& Server() {
        static std::unique_ptr<test::XServer> server;
        return server;
    }
};

}  // namespace zf::testgl
