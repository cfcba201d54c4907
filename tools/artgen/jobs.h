// The list of pictures the generator writes.
#pragma once

#include "canvas.h"

#include <functional>
#include <string>
#include <vector>

namespace art {

struct Job {
    std::string path;   // relative to the graphics folder
    int w = 0, h = 0;
    bool jpg = false;
    std::string group;  // section of the contact sheet
    std::function<void(Image&)> draw;
};

using Jobs = std::vector<Job>;

void AddSpriteJobs(Jobs& jobs);
// levels: the folder of the level files, whose lamps light the backgrounds.
void AddRoomJobs(Jobs& jobs, const std::string& levels);
void AddMenuJobs(Jobs& jobs);

}  // namespace art
