// The weapon table and the level files load cleanly and name only pictures
// that exist; every level is playable by five fighters.
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "images.h"
#include "platform/osfiles.h"
#include "platform/xmlconfig.h"

namespace fs = std::filesystem;

namespace {

// ZF_GAME_DIR is a string literal supplied by the build, so the tests read the game's real data
// from whatever directory they are started in.
const std::string kGame = std::string(ZF_GAME_DIR) + "/";
const std::string kGfx = kGame + "data/gfx/";

// Loads a file the way the game does and fails on anything the store would
// have to report.
struct Loaded {
    // The same file is held twice: store is the game's own reader, and doc is the plain XML, which
    // lets a test tell a missing attribute from one that holds a default.
    std::unique_ptr<zf::TXMLConfig> store;
    pugi::xml_document doc;
    std::vector<std::string> logged;
};

// Returns nothing and fills a parameter instead, because the ASSERT macros of GoogleTest can only
// be used in functions returning void.
void Load(const std::string& path, Loaded& out) {
    auto saved = zf::PlatformLogProc;
    // The hook is replaced while the store is built, so a message it logs lands in the list and
    // fails the check below instead of passing unnoticed.
    zf::PlatformLogProc = [&](int, const std::string& text) { out.logged.push_back(text); };
    ASSERT_NO_THROW(out.store = std::make_unique<zf::TXMLConfig>(path)) << path;
    zf::PlatformLogProc = saved;
    EXPECT_TRUE(out.logged.empty()) << path << ": " << (out.logged.empty() ? "" : out.logged.front());
    pugi::xml_parse_result r = out.doc.load_file(path.c_str());
    ASSERT_TRUE(r) << path << ": " << r.description();
    ASSERT_STREQ(out.doc.document_element().name(), "CONFIG") << path;
}

// False for a missing attribute as well as for text that is no number, so one check covers both.
bool IsInt(const pugi::xml_attribute& a) {
    int32_t v;
    return a && zf::ParseDecimal(a.value(), v);
}
// Missing and malformed values both give the default. Callers use this by passing a default that
// their own check rejects.
int Int(const pugi::xml_node& n, const char* name, int def) {
    pugi::xml_attribute a = n.attribute(name);
    int32_t v;
    return a && zf::ParseDecimal(a.value(), v) ? v : def;
}
// Only these exact spellings pass; "true" or "1" does not.
bool IsBool(const pugi::xml_attribute& a) {
    return a && (std::string(a.value()) == "True" || std::string(a.value()) == "False");
}
bool Bool(const pugi::xml_node& n, const char* name, bool def) {
    pugi::xml_attribute a = n.attribute(name);
    if (!a) return def;
    return std::string(a.value()) == "True";
}

// Edges that merely touch are no hit: a box from 0 with width 10 and one starting at 10 fail the
// test 10 < 10.
struct Box {
    int x, y, w, h;
    bool Hits(const Box& o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
};

}  // namespace

// Numbers are checked for presence first and for range afterwards, so a failure names the weapon
// and the key at fault.
TEST(DataFile, WeaponTableIsCompleteAndPlaysDifferently) {
    Loaded data;
    Load(kGame + "data/data.xml", data);
    pugi::xml_node root = data.doc.document_element();
    const char* intKeys[] = {"BulletCount", "Cadency", "JumpCount", "ReloadTime", "RandomAspect", "BulletsPerShot",
                             "BulletSpeed", "NormalDeath", "HopCount", "BrutalDeath", "Frags"};
    const char* offsets[] = {"PlayerXOffHL", "PlayerYOffHL", "PlayerXOffHR", "PlayerYOffHR",
                             "PlayerXOffVU", "PlayerYOffVU", "PlayerXOffVD", "PlayerYOffVD"};
    std::set<std::string> styles;
    int beams = 0;
    for (int n = 1; n <= 5; ++n) {
        std::string name = "Weapon" + std::to_string(n);
        pugi::xml_node w = root.child(name.c_str());
        ASSERT_TRUE(w) << name;
        std::string bullet = w.attribute("Name").value();
        EXPECT_TRUE(fs::exists(kGfx + "player/effects/" + bullet)) << name << " names " << bullet;
        for (const char* k : intKeys) EXPECT_TRUE(IsInt(w.attribute(k))) << name << "/" << k;
        for (const char* k : offsets) EXPECT_TRUE(IsInt(w.attribute(k))) << name << "/" << k;
        EXPECT_TRUE(IsBool(w.attribute("Automat"))) << name;
        std::string type = w.attribute("Type").value();
        EXPECT_TRUE(type == "Bullet" || type == "Beam") << name << "/Type " << type;
        // The comparison adds 1 or 0, which counts the beam weapons for the check after the loop.
        beams += type == "Beam";
        for (const char* k : {"NormalDeath", "BrutalDeath"}) {
            int d = Int(w, k, 0);
            EXPECT_GE(d, 1) << name << "/" << k;
            EXPECT_LE(d, 5) << name << "/" << k;
        }
        // The two defaults lie just outside the range, -1 below and 256 above, so a missing value
        // fails here as well. The weapon keeps these four in a uint8_t, where 256 would turn into
        // 0.
        for (const char* k : {"BulletCount", "BulletsPerShot", "HopCount", "Frags"}) {
            EXPECT_GE(Int(w, k, -1), 0);
            EXPECT_LE(Int(w, k, 256), 255) << name << "/" << k << " is kept in a byte";
        }
        // Zero fits a byte but makes a useless weapon: no rounds, no bullets per shot or no
        // movement. The default 0 fails here too.
        EXPECT_GE(Int(w, "BulletCount", 0), 1) << name;
        EXPECT_GE(Int(w, "BulletsPerShot", 0), 1) << name;
        EXPECT_GT(Int(w, "BulletSpeed", 0), 0) << name;
        // Joins what makes a weapon feel different into one text, such as "120/1/6/True/Bullet".
        // Damage, range and ammunition are left out, so weapons that differ only in those count as
        // alike.
        styles.insert(std::to_string(Int(w, "Cadency", 0)) + "/" + std::to_string(Int(w, "BulletsPerShot", 0)) + "/" +
                      std::to_string(Int(w, "BulletSpeed", 0)) + "/" + w.attribute("Automat").value() + "/" + type);
    }
    // A set drops duplicates, so fewer than five entries means that two weapons share a text.
    EXPECT_EQ(styles.size(), 5u) << "two weapons fire alike";
    EXPECT_EQ(beams, 1);
    // the pistol never runs dry for good: it reloads
    EXPECT_GT(data.store->GetValue("Weapon1/ReloadTime", 0), 0);
    EXPECT_EQ(data.store->GetValue("Weapon1/Type", ""), "Bullet");
}

// Each of the five deaths needs both ways, and each way needs four moves and a hold. The ways are
// the two sides of the figure and the moves its four facings.
TEST(DataFile, DeathAnimationTable) {
    Loaded data;
    Load(kGame + "data/data.xml", data);
    pugi::xml_node root = data.doc.document_element();
    for (int d = 1; d <= 5; ++d) {
        std::string name = "Death" + std::to_string(d);
        pugi::xml_node death = root.child(name.c_str());
        ASSERT_TRUE(death) << name;
        EXPECT_TRUE(IsBool(death.attribute("OneWay"))) << name;
        for (int w = 1; w <= 2; ++w) {
            pugi::xml_node way = death.child(("Way" + std::to_string(w)).c_str());
            ASSERT_TRUE(way) << name << " Way" << w;
            for (int k = 1; k <= 4; ++k) {
                pugi::xml_node mv = way.child("Shifts").child(("Move" + std::to_string(k)).c_str());
                EXPECT_TRUE(IsInt(mv.attribute("X")) && IsInt(mv.attribute("Y"))) << name << " Way" << w << " Move" << k;
                // The default 0 cannot hide a missing shift, because the line above has already
                // required both numbers.
                EXPECT_LE(std::abs(Int(mv, "X", 0)), 50);
                EXPECT_LE(std::abs(Int(mv, "Y", 0)), 50);
            }
            pugi::xml_node hold = way.child("Hold");
            EXPECT_TRUE(IsInt(hold.attribute("Frame")) && IsInt(hold.attribute("Time"))) << name;
            int frame = Int(hold, "Frame", 0);
            // 0 is accepted beside the frames 2 to 6, while 1 is refused.
            EXPECT_TRUE(frame == 0 || (frame >= 2 && frame <= 6)) << name << ": holds a frame that does not exist";
            EXPECT_LE(Int(hold, "Time", 0), 20) << name;
        }
    }
}

// The parameter is the level number, so every level is reported as a test of its own.
class Levels : public ::testing::TestWithParam<int> {};

TEST_P(Levels, LoadsCleanlyAndIsPlayable) {
    std::string file = kGame + "level" + std::to_string(GetParam()) + ".xml";
    ASSERT_TRUE(fs::exists(file)) << file;
    Loaded lv;
    Load(file, lv);
    pugi::xml_node root = lv.doc.document_element();
    pugi::xml_node settings = root.child("Settings");
    EXPECT_FALSE(std::string(settings.attribute("Name").value()).empty());
    int w = 0, h = 0;
    std::string bg = settings.attribute("Background").value();
    ASSERT_TRUE(PictureSize(kGfx + "rooms/" + bg, w, h)) << bg;
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 768);

    // The default -1 fails the next check, so a level without a count stops here and the loop
    // below has a sound limit.
    int count = Int(settings, "ObjectCount", -1);
    ASSERT_GE(count, 1);
    ASSERT_LE(count, 255);
    pugi::xml_node objects = root.child("Objects");
    // Objects are looked up by tag from O0 to O(count - 1). Together with the lookup in the loop,
    // the equal number rules out both gaps and leftovers.
    EXPECT_EQ(std::distance(objects.children().begin(), objects.children().end()), count)
        << "objects beyond the count are never loaded";

    std::set<int> planes;
    int blocking = 0, open = 0, selfRunning = 0, triggered = 0;
    std::vector<Box> solid, pads;
    for (int i = 0; i < count; ++i) {
        std::string tag = "O" + std::to_string(i);
        pugi::xml_node o = objects.child(tag.c_str());
        ASSERT_TRUE(o) << file << " " << tag;
        // These attributes are optional, so only those present are checked. The reads further down
        // supply the defaults.
        for (const char* k : {"Type", "X", "Y", "Plane", "OfsX", "OfsY", "ShiftX", "ShiftY", "Alpha", "AnimStyle"})
            if (o.attribute(k)) EXPECT_TRUE(IsInt(o.attribute(k))) << tag << "/" << k;
        for (const char* k : {"Animated", "Blocks", "Random", "NoBlockOnLastAnim", "GoBelowOnLastAnim", "RepeatAnim"})
            if (o.attribute(k)) EXPECT_TRUE(IsBool(o.attribute(k))) << tag << "/" << k;
        std::string image = o.attribute("Image").value();
        // An object blocks unless it says otherwise.
        bool blocks = Bool(o, "Blocks", true);
        int plane = Int(o, "Plane", 0);
        int x = Int(o, "X", 0), y = Int(o, "Y", 0);
        bool tele = Int(o, "Type", 0) == 1;
        int iw = 0, ih = 0;
        // NIL stands for an object without a picture. It has no file to check and counts as plane
        // -1 whatever its Plane says.
        if (image == "NIL") {
            plane = -1;
        } else if (Bool(o, "Animated", false) && !tele) {
            ASSERT_GE(image.size(), 6u);
            // The character before ".png" must be the frame number. For "torch1.png" that is index
            // 5, and cutting off the last five characters leaves "torch", to which the loop adds
            // 1, 2 and so on until a file is missing. The minimum length of 6 keeps at least one
            // character of the name.
            ASSERT_EQ(image[image.size() - 5], '1') << tag << ": an animation names its first frame";
            std::string base = image.substr(0, image.size() - 5);
            int frames = 0;
            while (fs::exists(kGfx + "rooms/" + base + std::to_string(frames + 1) + ".png")) ++frames;
            EXPECT_GE(frames, 2) << tag << " " << image;
            ASSERT_TRUE(PictureSize(kGfx + "rooms/" + image, iw, ih));
            // Frames must share the size of the first, or the picture would change size while it
            // plays.
            for (int f = 2; f <= frames; ++f) {
                int fw = 0, fh = 0;
                ASSERT_TRUE(PictureSize(kGfx + "rooms/" + base + std::to_string(f) + ".png", fw, fh));
                EXPECT_EQ(fw, iw) << base << f;
                EXPECT_EQ(fh, ih) << base << f;
            }
            int style = Int(o, "AnimStyle", 0);
            EXPECT_GE(style, 0);
            EXPECT_LE(style, 4);
            (style == 0 ? selfRunning : triggered)++;
        } else {
            ASSERT_TRUE(PictureSize(kGfx + "rooms/" + image, iw, ih)) << tag << " " << image;
        }
        planes.insert(plane);
        blocks ? ++blocking : ++open;
        // The meaning of OfsX and OfsY depends on the picture. With X 100, OfsX 10 and ShiftX 40 a
        // picture gets a box from 110, 40 wide; without a picture, X 100 and OfsX 40 give a box
        // from 100, 40 wide.
        Box box = image == "NIL" ? Box{x, y, Int(o, "OfsX", 0), Int(o, "OfsY", 0)}
                                 : Box{x + Int(o, "OfsX", 0), y + Int(o, "OfsY", 0), Int(o, "ShiftX", 0),
                                       Int(o, "ShiftY", 0)};
        // The limits keep a whole figure of 100 x 100 on the 1024 x 768 screen, so x may reach 924
        // and y 668.
        if (tele) {
            // a player is placed at the pad's corner; a corner at 0 counts as no place
            EXPECT_GE(x, 20) << tag;
            EXPECT_GE(y, 20) << tag;
            EXPECT_LE(x + 100, 1024) << tag;
            EXPECT_LE(y + 100, 768) << tag;
            EXPECT_FALSE(blocks) << tag << ": a pad is walked onto";
            EXPECT_TRUE(plane == -1 || plane == 0) << tag << ": only the back and middle planes are touched";
            EXPECT_FALSE(Bool(o, "Random", false)) << tag;
            EXPECT_GT(box.w, 0);
            EXPECT_GT(box.h, 0);
            pads.push_back(box);
        } else if (blocks && box.w > 0 && box.h > 0 && !Bool(o, "Random", false) && plane >= -1 && plane <= 0) {
            // Only obstacles that are certain to count are collected: an empty box, a random
            // object or one on plane 1 is left out of the checks below.
            solid.push_back(box);
        }
    }
    // Each count is 0 or 1 because planes is a set, so the sum is 3 only if all three occur.
    EXPECT_EQ(planes.count(-1) + planes.count(0) + planes.count(1), 3u) << file << " uses all three planes";
    EXPECT_GT(blocking, 0);
    EXPECT_GT(open, 0);
    EXPECT_GT(selfRunning, 0) << file << ": no animation that runs by itself";
    EXPECT_GT(triggered, 0) << file << ": no animation that players or bullets set off";
    EXPECT_GE(pads.size(), 2u) << file << ": a teleport needs another to lead to";
    // Compared after the loop, since a pad and the obstacle on it may come in either order in the
    // file.
    for (const Box& p : pads)
        for (const Box& s : solid) EXPECT_FALSE(p.Hits(s)) << file << ": something solid stands on a teleport";
    // five fighters (hit box 45 x 50 at 30, 30 of a 100 x 100 figure) find
    // places that overlap neither the walls nor each other
    std::vector<Box> taken = solid;
    int placed = 0;
    // Takes the first free places row by row on a grid of 24 pixels. Finding five proves there is
    // room; a tight level could fail although a cleverer arrangement exists.
    for (int y = 1; y <= 669 && placed < 5; y += 24)
        for (int x = 1; x <= 925 && placed < 5; x += 24) {
            Box body{x + 30, y + 30, 45, 50};
            Box figure{x, y, 100, 100};
            // The small hit box is tested but the whole figure is stored, so later fighters keep
            // clear of the full 100 x 100 of earlier ones. Against walls only the hit box counts.
            if (std::none_of(taken.begin(), taken.end(), [&](const Box& b) { return b.Hits(body); })) {
                taken.push_back(figure);
                ++placed;
            }
        }
    EXPECT_EQ(placed, 5) << file;
}

// The end of the range is exclusive, so this covers levels 1 to 8. A ninth level needs a larger
// end to be tested here.
INSTANTIATE_TEST_SUITE_P(AllLevels, Levels, ::testing::Range(1, 9));

TEST(LevelFiles, NamesAndLayoutsDiffer) {
    std::set<std::string> names, backgrounds, layouts;
    int levels = 0;
    for (int n = 1; n <= 25; ++n) {
        std::string file = kGame + "level" + std::to_string(n) + ".xml";
        // Missing numbers are skipped, so this test also takes in levels beyond 8 without being
        // changed.
        if (!fs::exists(file)) continue;
        ++levels;
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file(file.c_str()));
        pugi::xml_node s = doc.document_element().child("Settings");
        names.insert(s.attribute("Name").value());
        backgrounds.insert(s.attribute("Background").value());
        // Pictures and positions in file order make up the layout. Levels that differ only in
        // other attributes, such as Plane or Blocks, count as the same.
        std::string layout;
        for (pugi::xml_node o : doc.document_element().child("Objects").children())
            layout += std::string(o.attribute("Image").value()) + o.attribute("X").value() + "," +
                      o.attribute("Y").value() + ";";
        layouts.insert(layout);
    }
    // Without this minimum the comparisons below would pass with no level found at all, as every
    // size would be 0.
    EXPECT_GE(levels, 8);
    EXPECT_EQ(names.size(), size_t(levels));
    EXPECT_EQ(backgrounds.size(), size_t(levels));
    EXPECT_EQ(layouts.size(), size_t(levels));
}
