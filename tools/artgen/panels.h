#pragma once
// Where our menu and game pictures put the places that the game draws its
// texts and widgets on: the screens of the wall monitors and the brackets of
// the menu backgrounds, the caption wells of the buttons, the readouts of the
// score board and the game panel. Boxes are in the pixels of each picture at
// its drawn size (the backgrounds are 1024 x 768, the design space; the game
// scales every picture to the screen as it loads it).
//
// The generator draws the pictures from these boxes, and the layout test
// checks that every widget and text of a screen lies inside the box it
// belongs to, so the two cannot drift apart.
namespace art::panels {

struct Box {
    int x, y, w, h;
    constexpr int Right() const { return x + w; }
    constexpr int Bottom() const { return y + h; }
};

// A wall monitor is given by its picture area (the info images fill it); its
// dark glass reaches Glass pixels further on every side, and its metal frame
// Frame pixels.
inline constexpr int MonitorGlass = 6;
inline constexpr int MonitorFrame = 26;
constexpr Box GlassOf(Box monitor) {
    return {monitor.x - MonitorGlass, monitor.y - MonitorGlass, monitor.w + 2 * MonitorGlass,
            monitor.h + 2 * MonitorGlass};
}
constexpr Box FrameOf(Box monitor) {
    return {monitor.x - MonitorFrame, monitor.y - MonitorFrame, monitor.w + 2 * MonitorFrame,
            monitor.h + 2 * MonitorFrame};
}

// menu.jpg, the backdrop of the main menu, the settings screen, the
// single-player set-up and the server browser. The info images are drawn at
// the monitor's top-left corner (296, 232) and are as large as its picture.
inline constexpr Box MenuMonitor{296, 232, 432, 322};
// The vent brackets that carry the side buttons: left, right, bottom middle,
// bottom right (the power gauge).
inline constexpr Box MenuBrackets[4] = {
    {28, 292, 252, 220}, {762, 298, 222, 180}, {392, 604, 240, 164}, {706, 592, 232, 156}};

// menu2.jpg, the backdrop of the lobby: the monitor of players and levels,
// the chat monitor, and the brackets (bottom middle, left, right).
inline constexpr Box LobbyMonitor{300, 236, 440, 300};
inline constexpr Box ChatMonitor{48, 556, 372, 186};
inline constexpr Box LobbyBrackets[3] = {{426, 640, 184, 128}, {28, 290, 252, 230}, {762, 298, 222, 180}};

// An image button: its folder below menu/buttons/, the size of its frames and
// the well its caption sits in.
struct ButtonPlate {
    const char* folder;
    int w, h;
    Box well;
};
// A caption well centred on the point (cx, cy) of the plate.
constexpr Box WellAt(int cx, int cy, int w) { return {cx - w / 2, cy - 15, w, 30}; }

inline constexpr ButtonPlate Plates[] = {
    {"settings", 190, 170, WellAt(95 + 10, 85 + 40, 160)},
    {"credits", 180, 110, WellAt(50, 55 - 9, 90)},
    {"quit", 144, 110, WellAt(72, 55 - 15, 120)},
    {"keys", 140, 36, {1, 1, 140 - 5, 36 - 5}},  // the whole key face
    {"ok", 160, 150, WellAt(80 - 10, 75 + 50, 130)},
    {"cancel", 170, 150, WellAt(85, 75 + 50, 140)},
    {"create", 224, 96, WellAt(112, 48 - 20, 180)},
    {"join", 200, 150, WellAt(100, 75 + 50, 160)},
    {"play", 180, 130, WellAt(90, 65 + 10, 150)},
    {"kick", 150, 100, WellAt(75 - 5, 50 + 30, 130)},
};

constexpr const ButtonPlate* PlateOf(const char* folder) {
    for (const ButtonPlate& p : Plates) {
        const char* a = p.folder;
        const char* b = folder;
        while (*a && *a == *b) ++a, ++b;
        if (*a == *b) return &p;
    }
    return nullptr;
}

// The main menu's double button (menu/buttons/sm/): its size and the wells
// of the left and the right caption, centred where the button draws them (a
// quarter point 10 px toward the middle, moved by the menu's offsets -40
// and 5).
inline constexpr int DoubleW = 320, DoubleH = 116;
inline constexpr Box DoubleWells[2] = {WellAt(80 + 10 - 40, 58, 92), WellAt(240 - 10 + 5, 58, 92)};

// rooms/scoreboard.png (600 x 400): the readout screen the table is drawn on.
inline constexpr int ScoreBoardW = 600, ScoreBoardH = 400;
inline constexpr Box ScoreBoardScreen{24, 34, ScoreBoardW - 52, ScoreBoardH - 72};

// rooms/gamepanel.png (1024 x 80): five sections, each with a readout.
inline constexpr int PanelW = 1024, PanelH = 80;
constexpr Box PanelReadout(int section) { return {section * PanelW / 5 + 12, 16, PanelW / 5 - 24, PanelH - 24}; }

}  // namespace art::panels
