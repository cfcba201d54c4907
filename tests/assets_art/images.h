// Reading the generated pictures back for the checks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;  // unpremultiplied, row-major
    const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * w + x) * 4]; }
};

bool ReadPng(const std::string& path, Picture& out);
bool JpegSize(const std::string& path, int& w, int& h);
// Size of any picture the game loads (PNG or JPEG by extension); false when unreadable.
bool PictureSize(const std::string& path, int& w, int& h);
