// Level objects: one picture, or frames name1.png, name2.png, ... of one size.
#pragma once

#include "canvas.h"

#include <string>
#include <vector>

namespace art {

struct RoomObject {
    std::string name;
    int w, h;
    int frames;  // 0: a still picture name.png
};

const std::vector<RoomObject>& RoomObjects();
void DrawRoomObject(Image& img, const std::string& name, int frame, int frames);
struct Light {
    double x, y;
};
void DrawBackground(Image& img, int level, const std::vector<Light>& lights);
const char* BackgroundName(int level);

}  // namespace art
